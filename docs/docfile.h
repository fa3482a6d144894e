// Document files: plain byte images of the text store (no header, no
// trailer; an empty document is the single byte 1Ah), loaded into and saved
// from it, with one backup generation NAME.BAK and the in-use marker
// NAME.$$$. Names are path-sized fields (core::path_size, NUL included); a
// derived name keeps the whole name before its extension.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "text/store.h"

namespace docs {

constexpr unsigned name_size = core::path_size;  // a name field, NUL included
constexpr unsigned derived_size = name_size + 8; // ext_name's output: a name and an extension
constexpr unsigned short_name_size = 30;         // the callers' name fields still of 30 bytes
constexpr text::Pos to_end = 0xFFFF;             // write_doc: up to the end of the document
constexpr uint16_t transfer_size = 512;          // the heap buffer of insert_file and write_doc

// A fresh, empty store (set_buf, null_buf) with every mark at
// its start and nothing changed: where a document is made or loaded.
void fresh_store();

// Loads the file into the text store just made and emptied (set_buf,
// null_buf), from text_base, 252 bytes a block. 1 when the whole document
// came in; 0 with no message when it cannot be opened, 0 after "ERROR
// Reading FIle." or "Document too large!" (the store then ends after what
// was read). The document ends at the file's first 1Ah; when other bytes
// follow it, "Text after the end mark is not loaded!" is shown and a
// key awaited, so that a save is not mistaken for keeping them.
uint16_t read_doc(const char* name);

// Inserts the file's bytes before the cell at `at`, up to its first
// 1Ah; text put in at doc_start (or line_pos) becomes part of that line.
// 1 when the file was read to its end; 0 when it cannot be opened (no
// message), cannot be read, the store is full, or no buffer is free.
uint16_t insert_file(const char* name, text::Cursor& at);

// Writes the text from the cell at from up to the cell at `end` (not written) or up
// to the end of the document (to_end), keeping the previous file as
// NAME.BAK. The file keeps its mode, group and owner, its links and its
// hard links; NAME and NAME.BAK change only once the new text is safely on
// disk: on any failure both stay as they were. 1 on success.
uint16_t write_doc(const char* name, text::Pos from, text::Pos end);

// out (derived_size bytes) = the directory part of name as it is, then its
// last part cut before its first '.' (leading dots belong to it), followed
// by ext (".BAK", ".$$$").
void ext_name(const char* name, char* out, const char* ext);

// The name as it fits in cells columns (at most 60): itself, or "..." and
// its end, which tells documents apart. out holds cells + 1 bytes.
void fitted_name(const char* name, unsigned cells, char* out);

// The document name for an imported file's name: ext_name with ".DOC", its
// last part in capitals (notes.txt: NOTES.DOC). out holds derived_size bytes.
void document_name(const char* name, char* out);

// "@FILE": replaces the name (a buffer of size bytes) with the one FILE holds
// in double quotes (at most size - 1 characters). 1 when a name was read,
// else 0 and name unchanged.
uint16_t resolve_name(char* name, unsigned size = short_name_size);

// Resolves an @-name in the buffer (of size bytes), then 1 when the file can
// be opened for reading.
uint16_t file_exists(char* name, unsigned size = short_name_size);

// Creates NAME.$$$ atomically, holding "PID HOST" of this copy: 1 when this
// call made it. A marker left by a process of this host that has ended is
// taken over, with a message. 0 with "File currently in use..." (and who
// holds it, when the marker says) when it exists; 0 with a message saying
// why when it cannot be made.
uint16_t lock_doc(const char* name);
// Removes NAME.$$$, but only a marker that this copy made: another copy's
// marker of the same document stays.
void unlock_doc(const char* name);
// 1 when the two names have one in-use marker (letter case does not matter).
uint16_t same_marker(const char* a, const char* b);

// 1 when the document name was loaded (or last saved) and the file has
// been changed or replaced by another program since.
uint16_t changed_on_disk(const char* name);
// Remembers the file as it is now, as the document loaded under that name.
void note_on_disk(const char* name);

// Beep, "No memory available -- Function not performed!", wait for a key.
void no_memory();

// After a load: a doubled LF at the buffer start loses its second byte;
// doc_start is the first byte, or the one after a leading LF (free bytes skipped).
void set_doc_start();
// After a load: every LF that follows another LF (the leading LF included)
// is deleted, each with "Deleting extra new-line character!". Returns how
// many went.
uint16_t del_extra_nl();

} // namespace docs
