// A document as the checker holds it: the file's bytes, unchanged except for
// the words it replaces. Bytes mean what they mean in the document format:
// 80h-FFh is the attribute byte of the character after it, 0Ah a line end
// (soft, or hard after 0Dh), 0Bh at a line start a format or ruler line
// (which is never checked), 1Dh a hard space, 1Ah the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace spell {

struct Document {
    std::vector<uint8_t> bytes;
    bool changed = false; // a word was replaced since the file was read
};

// A word of the text: bytes [begin, end) hold its characters with their
// attribute bytes and any soft line end inside it (a word the layout divided);
// text is its letters (and inner apostrophes) as plain characters.
struct Word {
    std::size_t begin = 0, end = 0;
    std::string text;
};

// Reads the document file (a DOS name). 1 done; 0 when it cannot be opened or
// read (nothing is kept then).
int read_document(const char* name, Document& doc);

// What write_document did.
constexpr int write_failed = 0;    // no file could be made or renamed beside it
constexpr int write_done = 1;      // the document holds the bytes
constexpr int write_full = 2;      // the disk had no room for them
constexpr int write_read_only = 3; // the document is read-only

// Writes the bytes to a new file beside the document, commits it and renames
// it over the document, so the document is either the old or the whole new
// file; on every failure it is as it was and nothing is left beside it. A
// temporary file that a killed checker left in the slot taken is removed.
int write_document(const char* name, const Document& doc);

// The first word that begins at or after from in a text line (format lines
// are passed over), up to the end byte 1Ah or the end of the bytes. Words with
// a digit are not offered. false when there is none.
bool next_word(const Document& doc, std::size_t from, Word& word);

// Replaces the word's characters with those of with (printable characters,
// not empty): each new character takes the attribute byte of the character of
// the word at the same place (the last one's beyond its length), without the
// syllable mark; a soft line end inside the word follows the new text.
// Returns the index just after the new text.
std::size_t replace_word(Document& doc, const Word& word, const std::string& with);

// The line that holds byte index at: [begin, end) up to its line end (0Ah, not
// included), or to the end of the text.
void line_around(const Document& doc, std::size_t at, std::size_t& begin, std::size_t& end);

} // namespace spell
