// Scanning never changes a byte; replace_word changes only the bytes of the
// one word it is given, so everything else of the file stays byte for byte.
#include "spell/document.h"

#include "platform/dos_files.h"
#include "platform/file_save.h"

#include <cstdio>
#include <cstring>

namespace spell {

namespace {

constexpr uint8_t ch_free = 0x00;
constexpr uint8_t ch_lf = 0x0A;
constexpr uint8_t ch_format = 0x0B;
constexpr uint8_t ch_cr = 0x0D;
constexpr uint8_t ch_end = 0x1A;
constexpr uint8_t attr_flag = 0x80;
constexpr uint8_t syllable_bit = 0x10;

bool is_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// A cell from i: its attribute byte (0 none; the last of several counts), its
// character (none past the end), and the index after it.
struct Cell {
    uint8_t attr = 0;
    int ch = -1;
    std::size_t next = 0;
};

Cell cell_at(const Document& doc, std::size_t i, std::size_t end) {
    Cell c;
    while (i < end && (doc.bytes[i] >= attr_flag || doc.bytes[i] == ch_free)) {
        if (doc.bytes[i] >= attr_flag) c.attr = doc.bytes[i];
        ++i;
    }
    if (i < end) {
        c.ch = doc.bytes[i];
        ++i;
    }
    c.next = i;
    return c;
}

// The index after the format line that starts at i: after its hard return,
// soft line ends inside the statement included.
std::size_t skip_format_line(const Document& doc, std::size_t i, std::size_t end) {
    while (i < end && doc.bytes[i] != ch_cr && doc.bytes[i] != ch_end)
        ++i;
    return i < end && doc.bytes[i] == ch_cr ? i + 1 : i;
}

// Scans the token that starts with the letter or digit cell at i. Returns
// the index after its last letter or digit; has_digit tells whether one was
// a digit.
std::size_t token_end(const Document& doc, std::size_t i, std::size_t end, bool& has_digit,
                      std::string& text) {
    has_digit = false;
    text.clear();
    bool apostrophe = false; // one not yet followed by a letter
    std::size_t last = i;
    while (i < end) {
        Cell c = cell_at(doc, i, end);
        if (c.ch < 0) break;
        uint8_t ch = uint8_t(c.ch);
        if (is_letter(ch) || is_digit(ch)) {
            has_digit = has_digit || is_digit(ch);
            if (apostrophe) text.push_back('\'');
            apostrophe = false;
            text.push_back(char(ch));
            last = c.next;
        } else if (ch == '\'' && !apostrophe) {
            apostrophe = true;
        } else if (ch == ch_lf && !apostrophe) {
            // A soft line end inside a word: the layout divided it.
            Cell after = cell_at(doc, c.next, end);
            if (after.ch < 0 || !is_letter(uint8_t(after.ch))) break;
        } else {
            break;
        }
        i = c.next;
    }
    return last;
}

// A temporary file $$SPELnn.TMP beside the document, and $$SPELnn.OWN, which
// names its writer ("PID HOST") while the temporary file may exist: the owner
// file is made first and removed last, so a temporary file of a writer that
// was killed is known by its owner file and removed by the next writer of
// that slot.
struct Slot {
    std::string temp, owner;
};

constexpr int slot_count = 100;
// DOS error 27h, insufficient disk space: the owner file could not take its tag.
constexpr int no_room = -0x27;

// The owner file's tag, or "" when it cannot be read.
std::string owner_of(const std::string& owner) {
    int h = platform::dos_open(owner.c_str(), platform::dos_read_only);
    if (h < 0) return "";
    char tag[128] = {};
    const int n = platform::dos_read(h, tag, sizeof tag - 1);
    platform::dos_close(h);
    return n > 0 ? std::string(tag, std::size_t(n)) : "";
}

// Claims slot n of dir: its owner file made and the temporary file created.
// A handle of the new temporary file; -dos_file_exists when the slot is taken
// (by a living writer, or by a temporary file nobody owns); no_room when the
// disk is full; another negative DOS error when nothing can be created there.
int claim_slot(const std::string& dir, int n, Slot& slot) {
    char base[16];
    std::snprintf(base, sizeof base, "$$SPEL%02d.", n);
    slot.temp = dir + base + "TMP";
    slot.owner = dir + base + "OWN";
    bool stale = false;
    int h = platform::dos_create_new(slot.owner.c_str());
    if (h == -platform::dos_file_exists) {
        const std::string tag = owner_of(slot.owner);
        if (tag.empty() || !platform::owner_gone(tag.c_str())) return h;
        // Its writer has ended: the slot is taken over, and once held, the
        // temporary file it left goes.
        if (!platform::take_over_marker(slot.owner.c_str(), tag.c_str()))
            return -platform::dos_file_exists;
        stale = true;
        h = platform::dos_create_new(slot.owner.c_str());
    }
    if (h < 0) return h;
    char tag[128];
    platform::owner_tag(tag, sizeof tag);
    const int len = int(std::strlen(tag));
    const int put = platform::dos_write(h, tag, uint16_t(len));
    if (platform::dos_close(h) != 0 || put != len) {
        platform::dos_delete(slot.owner.c_str());
        return put >= 0 && put < len ? no_room : -platform::dos_access_denied;
    }
    if (stale) platform::dos_delete(slot.temp.c_str());
    h = platform::dos_create_new(slot.temp.c_str());
    if (h < 0) platform::dos_delete(slot.owner.c_str());
    return h;
}

} // namespace

int read_document(const char* name, Document& doc) {
    doc.bytes.clear();
    doc.changed = false;
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    uint8_t buf[32768];
    int n;
    while ((n = platform::dos_read(h, buf, sizeof buf)) > 0)
        doc.bytes.insert(doc.bytes.end(), buf, buf + n);
    platform::dos_close(h);
    if (n < 0) doc.bytes.clear();
    return n < 0 ? 0 : 1;
}

int write_document(const char* name, const Document& doc) {
    // The rename would replace a file its owner made read-only.
    const int attr = platform::dos_get_attr(name);
    if (attr >= 0 && (attr & platform::dos_attr_read_only)) return write_read_only;
    std::string dir = name;
    std::size_t cut = dir.find_last_of("\\/:");
    dir.resize(cut == std::string::npos ? 0 : cut + 1);
    Slot slot;
    int h = -1;
    for (int n = 0; n < slot_count && h < 0; ++n) {
        h = claim_slot(dir, n, slot);
        if (h < 0 && h != -platform::dos_file_exists) break;
    }
    if (h < 0) return h == no_room ? write_full : write_failed;
    bool ok = true, full = false;
    for (std::size_t at = 0; ok && at < doc.bytes.size();) {
        std::size_t left = doc.bytes.size() - at;
        uint16_t chunk = uint16_t(left > 32768 ? 32768 : left);
        const int put = platform::dos_write(h, doc.bytes.data() + at, chunk);
        ok = put == chunk;
        full = put >= 0 && put < chunk; // a short write: no room left
        at += chunk;
    }
    ok = ok && platform::dos_commit(h) == 0;
    ok = platform::dos_close(h) == 0 && ok;
    ok = ok && platform::dos_replace(slot.temp.c_str(), name) == 0;
    if (!ok) platform::dos_delete(slot.temp.c_str());
    platform::dos_delete(slot.owner.c_str());
    if (ok) return write_done;
    return full ? write_full : write_failed;
}

// The end byte stops every scan where it stands, so no scan looks for it first.
bool next_word(const Document& doc, std::size_t from, Word& word) {
    const std::size_t end = doc.bytes.size();
    bool line_start = from == 0;
    std::size_t i = from;
    while (i < end) {
        Cell c = cell_at(doc, i, end);
        if (c.ch < 0 || c.ch == ch_end) break;
        uint8_t ch = uint8_t(c.ch);
        if (line_start && ch == ch_format) {
            i = skip_format_line(doc, c.next, end);
            line_start = false;
            continue;
        }
        line_start = ch == ch_lf;
        if (!is_letter(ch) && !is_digit(ch)) {
            i = c.next;
            continue;
        }
        bool has_digit;
        std::size_t after = token_end(doc, i, end, has_digit, word.text);
        if (!has_digit) {
            word.begin = i;
            word.end = after;
            return true;
        }
        i = after;
    }
    return false;
}

std::size_t replace_word(Document& doc, const Word& word, const std::string& with) {
    std::vector<uint8_t> attrs; // one a character of the word, 0 for none
    bool soft_end = false;
    for (std::size_t i = word.begin; i < word.end;) {
        Cell c = cell_at(doc, i, word.end);
        if (c.ch < 0) break;
        if (c.ch == ch_lf)
            soft_end = true;
        else
            attrs.push_back(c.attr);
        i = c.next;
    }
    std::vector<uint8_t> out;
    for (std::size_t j = 0; j < with.size(); ++j) {
        uint8_t a = attrs.empty() ? 0 : attrs[j < attrs.size() ? j : attrs.size() - 1];
        if (a & syllable_bit) {
            a = uint8_t(a & ~syllable_bit);
            if (a == attr_flag) a = 0;
        }
        if (a) out.push_back(a);
        out.push_back(uint8_t(with[j]));
    }
    if (soft_end) out.push_back(ch_lf);
    doc.bytes.erase(doc.bytes.begin() + std::ptrdiff_t(word.begin),
                    doc.bytes.begin() + std::ptrdiff_t(word.end));
    doc.bytes.insert(doc.bytes.begin() + std::ptrdiff_t(word.begin), out.begin(), out.end());
    doc.changed = true;
    return word.begin + out.size();
}

void line_around(const Document& doc, std::size_t at, std::size_t& begin, std::size_t& end) {
    if (at > doc.bytes.size()) at = doc.bytes.size();
    begin = at;
    while (begin > 0 && doc.bytes[begin - 1] != ch_lf)
        --begin;
    end = at;
    while (end < doc.bytes.size() && doc.bytes[end] != ch_lf && doc.bytes[end] != ch_end)
        ++end;
}

} // namespace spell
