/*
 * Holds one Hunspell object for the whole process and answers every check and suggestion from it.
 * The words of the user's file are fed into that same object, so a lookup needs no second list.
 * open_dictionary has to run before load_special and add_special: without a speller these still
 * read or write the file, but their words reach no dictionary. Opening again replaces the object,
 * so the special words must then be loaded again.
 */
#include "spell/dictionary.h"

#include "platform/dos_files.h"

#include <hunspell.hxx>
#include <memory>

namespace spell {

namespace {

std::unique_ptr<Hunspell> speller;

// One byte outside 20h-7Eh, such as any byte of an accented letter in UTF-8, rejects the whole
// string; an empty string is rejected too.
bool printable(const std::string& s) {
    for (char sc : s) {
        const auto c = static_cast<unsigned char>(sc);
        if (c < 0x20 || c > 0x7E) return false;
    }
    return !s.empty();
}

// Takes one line of the special dictionary: surrounding blanks and a CR cut.
void take_line(std::string line, int& count) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos) return;
    line.erase(0, lead);
    if (speller) speller->add(line);
    // Counts words taken from the file, even when no speller is open to receive them.
    ++count;
}

} // namespace

// The files were found by platform::find_dictionary; hunspell reads them.
int open_dictionary(const std::string& aff, const std::string& dic) {
    speller = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    return 1;
}

void close_dictionary() {
    speller.reset();
}

int load_special(const char* name) {
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    int count = 0;
    std::string line;
    char buf[4096];
    int n;
    // line is kept across reads, so a word cut by the end of a 4096-byte block is joined again.
    while ((n = platform::dos_read(h, buf, sizeof buf)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                take_line(line, count);
                line.clear();
            } else {
                line += buf[i];
            }
        }
    }
    // The last line may lack its LF; after a final LF line is empty and take_line drops it
    // uncounted.
    take_line(line, count);
    platform::dos_close(h);
    return count;
}

int add_special(const char* name, const std::string& word) {
    if (speller) speller->add(word);
    int h = platform::dos_open(name, platform::dos_read_write);
    // Only a missing file is created; any other open error ends with 0, the word already being in
    // the speller.
    if (h == -platform::dos_file_not_found) h = platform::dos_create_new(name);
    if (h < 0) return 0;
    std::string line;
    // A last line without its line end gets one first.
    if (platform::dos_seek(h, -1, platform::dos_seek_end) >= 0) {
        char last = '\n';
        // A file ending in "foo" thus gets "\nbar\n" for bar, not "foobar".
        if (platform::dos_read(h, &last, 1) == 1 && last != '\n') line.push_back('\n');
    }
    line.append(word);
    line.push_back('\n');
    platform::dos_seek(h, 0, platform::dos_seek_end);
    bool ok = platform::dos_write(h, line.data(), uint16_t(line.size())) == int(line.size());
    // The close stands first so that the handle is released even after a failed write.
    ok = platform::dos_close(h) == 0 && ok;
    return ok ? 1 : 0;
}

bool known_word(const std::string& word) {
    return speller && speller->spell(word);
}

std::vector<std::string> suggestions(const std::string& word, std::size_t max) {
    std::vector<std::string> out;
    if (!speller) return out;
    for (const std::string& s : speller->suggest(word)) {
        // max limits the suggestions kept, so those dropped as unprintable use up no place.
        if (out.size() >= max) break;
        if (printable(s)) out.push_back(s);
    }
    return out;
}

} // namespace spell
