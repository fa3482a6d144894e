// Document files between disk and the text store, and the naming services
// of the file commands. The 512-byte transfer buffer comes from the near
// heap for one call and is freed on every way out; a saved file is always
// complete: platform/file_save puts the new text in place only once it is
// on disk.
#include "docs/docfile.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/trace.h"
#include "docs/import.h"
#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "platform/near_heap.h"
#include "platform/rescue.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "ui/message.h"
#include "ui/store_messages.h"

namespace docs {

using text::Pos;

namespace {

uint8_t* const seg = platform::data_seg;

// Moves p over free bytes, stopping at end; false when the chain ends in them.
bool over_gaps(Pos& p, Pos end) {
    while (seg[p] == text::ch_free && p != end) {
        Pos n = p;
        text::next_byte(n);
        if (n == p) return false;
        p = n;
    }
    return true;
}

// Writes the text from the cell at from up to the cell at end (not written;
// to_end: no bound) or the first 1Ah; an empty text is written as the byte 1Ah.
uint16_t write_text(Pos buf, Pos from, Pos end) {
    if (end == to_end) end = 0; // 0 is never a position of the store
    Pos p = from;
    bool finished = !over_gaps(p, end);
    // A leading LF is left out unless a format line follows it.
    if (!finished && seg[p] == text::ch_lf && p != end) {
        Pos n = p;
        text::next_byte(n);
        if (n != p && over_gaps(n, end) && seg[n] != text::ch_format) p = n;
    }
    uint32_t total = 0;
    for (;;) {
        uint16_t len = 0;
        while (!finished && len < transfer_size) {
            if (!over_gaps(p, end) || p == end || seg[p] == text::ch_end) {
                finished = true;
                break;
            }
            seg[buf + len++] = seg[p];
            Pos n = p;
            text::next_byte(n);
            if (n == p) finished = true; // the chain ended without an end byte
            p = n;
        }
        if (total == 0 && len == 0) {
            seg[buf] = text::ch_end;
            len = 1;
        }
        core::trace("Write-File#6");
        if (len && !platform::save_put(seg + buf, len)) return 0;
        total += len;
        if (finished) return 1;
    }
}

// 1 when the n bytes are all 1Ah (the padding of old text files).
bool only_end_bytes(const uint8_t* p, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        if (p[i] != text::ch_end) return false;
    return true;
}

// Reads the rest of the file through scratch (block_text bytes): 1 when
// nothing but 1Ah bytes are left.
bool rest_is_end_bytes(int h, uint8_t* scratch) {
    for (;;) {
        const int n = platform::dos_read(h, scratch, text::block_text);
        if (n <= 0) return true;
        if (!only_end_bytes(scratch, unsigned(n))) return false;
    }
}

// The file as it was when loaded or last saved under its name. Written by
// note_on_disk only (after read_doc's load and docs/save.cpp's save);
// changed_on_disk compares the file with it.
struct disk_rec {
    char name[name_size] = "";
    platform::file_stamp stamp;
};
disk_rec on_disk;

} // namespace

void fresh_store() {
    import_done();
    ui::make_store();
    text::null_buf();
    const text::Pos start = text::marks[text::doc_start];
    for (uint8_t m = 0; m < text::mark_count; ++m)
        text::marks[m] = start;
    text::text_changed = 0;
}

uint16_t read_doc(const char* name) {
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    // The file is read a block at a time, each block filled from one read.
    text::Fill fill = text::fill_start();
    uint8_t data[text::block_text];
    for (;;) {
        int n = platform::dos_read(h, data, text::block_text);
        if (n < 0) {
            ui::prompt("ERROR Reading FIle.");
            platform::dos_close(h);
            text::fill_cut(fill);
            return 0;
        }
        // The document ends at the first 1Ah; nothing behind it is kept.
        const void* stop = std::memchr(data, text::ch_end, unsigned(n));
        bool more = false;
        if (stop) {
            const int at = int(static_cast<const uint8_t*>(stop) - data);
            // The text goes in before data serves for reading the rest.
            text::fill_put(fill, data, uint16_t(at));
            more = !only_end_bytes(data + at, unsigned(n - at)) || !rest_is_end_bytes(h, data);
            n = at;
        } else {
            text::fill_put(fill, data, uint16_t(n));
        }
        if (stop || n < int(text::block_text)) {
            text::fill_end(fill);
            platform::dos_close(h);
            note_on_disk(name);
            if (more) {
                ui::prompt("Text after the end mark is not loaded!");
                term::attention_tone();
                term::wait_key();
            }
            return 1;
        }
        if (!text::fill_next(fill)) {
            platform::dos_close(h);
            text::fill_cut(fill);
            ui::prompt("Document too large!");
            term::attention_tone();
            term::wait_key();
            return 0;
        }
    }
}

uint16_t insert_file(const char* name, text::Cursor& at) {
    Pos buf = platform::near_alloc(transfer_size);
    if (!buf) {
        no_memory();
        return 0;
    }
    std::memset(seg + buf, 0, transfer_size);
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) {
        platform::near_free(buf);
        return 0;
    }
    uint16_t result = 1;
    bool after_attr = false;
    for (bool done = false; !done;) {
        int n = platform::dos_read(h, seg + buf, transfer_size);
        if (n < 0) {
            ui::prompt("ERROR Reading FIle.");
            result = 0;
            break;
        }
        if (n == 0) break;
        for (int i = 0; i < n; ++i) {
            uint8_t b = seg[buf + i];
            if (b == text::ch_end) {
                done = true;
                break;
            }
            if (b == text::ch_free) continue; // a gap: nothing to insert
            if (!ui::report(text::insert_byte(at, b))) {
                // The store is full; an attribute byte without its character
                // would take over the cell at the cursor, so it goes too.
                if (after_attr) {
                    Pos a = at.pos;
                    for (;;) {
                        Pos q = a;
                        text::prev_byte(q);
                        if (q == a) break;
                        a = q;
                        if (seg[a] != text::ch_free) break;
                    }
                    if (seg[a] & text::attr_flag) {
                        text::free_byte(a);
                        text::move_marks(a, at.pos);
                    }
                }
                result = 0;
                done = true;
                break;
            }
            after_attr = b & text::attr_flag;
            // Text put in at the start of the document or of the editing
            // line becomes part of it.
            const Pos cursor = at.pos;
            for (text::Mark m : {text::doc_start, text::line_pos}) {
                if (text::marks[m] != cursor) continue;
                at.pos = text::marks[m];
                text::prev_char(at);
                text::marks[m] = at.pos;
                at.pos = cursor;
            }
        }
    }
    platform::dos_close(h);
    platform::near_free(buf);
    return result;
}

uint16_t write_doc(const char* name, Pos from, Pos end) {
    Pos buf = platform::near_alloc(transfer_size);
    if (!buf) {
        no_memory();
        return 0;
    }
    std::memset(seg + buf, 0, transfer_size);
    char bak[derived_size];
    ext_name(name, bak, ".BAK");
    if (platform::save_begin(name) != 0) {
        ui::prompt("ERROR Writing File!");
        platform::near_free(buf);
        return 0;
    }
    uint16_t ok = write_text(buf, from, end);
    if (ok)
        ok = platform::save_end(bak) == 0;
    else
        platform::save_drop();
    if (!ok) ui::prompt("ERROR Writing FIle!");
    platform::near_free(buf);
    return ok;
}

void ext_name(const char* name, char* out, const char* ext) {
    unsigned dir = 0;
    for (unsigned i = 0; name[i] && i < name_size - 1; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') dir = i + 1;
    unsigned n = 0;
    for (; n < dir; ++n)
        out[n] = name[n];
    // Leading dots belong to the name (".profile"), the first dot after them ends it.
    bool lead = true;
    for (; n < name_size - 1 && name[n]; ++n) {
        if (name[n] != '.') lead = false;
        if (name[n] == '.' && !lead) break;
        out[n] = name[n];
    }
    for (unsigned i = 0; ext[i] && n < derived_size - 1; ++i)
        out[n++] = ext[i];
    out[n] = 0;
}

void document_name(const char* name, char* out) {
    ext_name(name, out, ".DOC");
    unsigned last = 0;
    for (unsigned i = 0; out[i]; ++i)
        if (out[i] == '\\' || out[i] == '/' || out[i] == ':') last = i + 1;
    for (char* p = out + last; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}

void fitted_name(const char* name, unsigned cells, char* out) {
    if (cells > 60) cells = 60;
    const size_t len = std::strlen(name);
    if (len <= cells) {
        std::memcpy(out, name, len + 1);
        return;
    }
    if (cells < 3) {
        std::memcpy(out, name + len - cells, cells + 1);
        return;
    }
    std::memcpy(out, "...", 3);
    std::memcpy(out + 3, name + len - (cells - 3), cells - 3 + 1);
}

uint16_t resolve_name(char* name, unsigned size) {
    if (name[0] != '@' || size < 1) return 0;
    if (size > name_size) size = name_size;
    int h = platform::dos_open(name + 1, platform::dos_read_only);
    if (h < 0) return 0;
    char line[name_size + 1] = {};
    int n = platform::dos_read(h, line, uint16_t(size));
    platform::dos_close(h);
    if (n < 1 || line[0] != '"') return 0;
    char got[name_size] = {};
    unsigned len = 0;
    for (int i = 1; i < n && len < size - 1; ++i) {
        char c = line[i];
        if (c == '"' || c == '\n' || c == '\r' || c == 0 || c == char(text::ch_end)) break;
        got[len++] = c;
    }
    std::memcpy(name, got, len + 1);
    return 1;
}

uint16_t file_exists(char* name, unsigned size) {
    resolve_name(name, size);
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    platform::dos_close(h);
    return 1;
}

namespace {

// The in-use markers this copy made and has not removed yet. A table of its
// own, not part of a record: written by lock_doc and unlock_doc only.
constexpr int max_held = 4;
char held[max_held][derived_size];

bool same_name(const char* a, const char* b) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (; *a && up(*a) == up(*b); ++a, ++b) {
    }
    return up(*a) == up(*b);
}

int held_slot(const char* marker) {
    for (int i = 0; i < max_held; ++i)
        if (held[i][0] && same_name(held[i], marker)) return i;
    return -1;
}

// The marker's content: "PID HOST" of the copy that made it, or "".
void read_marker(const char* marker, char* tag, unsigned size) {
    tag[0] = 0;
    int h = platform::dos_open(marker, platform::dos_read_only);
    if (h < 0) return;
    int n = platform::dos_read(h, tag, uint16_t(size - 1));
    platform::dos_close(h);
    tag[n > 0 ? n : 0] = 0;
}

// Why a marker could not be made, from its DOS error.
const char* lock_failure(int err) {
    switch (-err) {
    case platform::dos_path_not_found: return "CANNOT mark Document in use: no such folder!";
    case platform::dos_too_many_open: return "CANNOT mark Document in use: too many files open!";
    case platform::dos_invalid_drive: return "CANNOT mark Document in use: no such drive!";
    default: return "CANNOT mark Document in use: its folder is write-protected!";
    }
}

} // namespace

uint16_t lock_doc(const char* name) {
    char marker[derived_size];
    ext_name(name, marker, ".$$$");
    char tag[128];
    bool took_over = false;
    for (;;) {
        int h = platform::dos_create_new(marker);
        if (h >= 0) {
            char mine[96];
            platform::owner_tag(mine, sizeof mine);
            const uint16_t len = uint16_t(std::strlen(mine));
            mine[len] = '\n';
            platform::dos_write(h, mine, uint16_t(len + 1));
            platform::dos_close(h);
            break;
        }
        if (h != -platform::dos_file_exists) {
            term::beep();
            ui::prompt(lock_failure(h));
            return 0;
        }
        read_marker(marker, tag, sizeof tag);
        if (took_over || !platform::owner_gone(tag) || !platform::take_over_marker(marker, tag)) {
            term::beep();
            char line[80] = "File currently in use...";
            // Who holds it, when the marker says ("PID HOST") and the line
            // has room: the process alone where the host does not fit.
            const char* space = std::strchr(tag, ' ');
            if (space && tag[0] >= '0' && tag[0] <= '9') {
                char host[24] = {};
                unsigned i = 0;
                for (const char* p = space + 1; *p && *p != '\n' && *p != '\r' && i < 23; ++p)
                    host[i++] = *p;
                const int pid_len = int(space - tag) > 10 ? 10 : int(space - tag);
                std::snprintf(line, sizeof line, "File currently in use... (process %.*s on %s)",
                              pid_len, tag, host);
                if (std::strlen(line) > ui::msg_room())
                    std::snprintf(line, sizeof line, "File currently in use... (process %.*s)",
                                  pid_len, tag);
            }
            ui::prompt(line);
            return 0;
        }
        took_over = true;
    }
    if (took_over) ui::prompt("Stale in-use marker removed.");
    if (held_slot(marker) < 0)
        for (auto& slot : held)
            if (!slot[0]) {
                std::strcpy(slot, marker);
                break;
            }
    platform::rescue_hold(marker);
    return 1;
}

void unlock_doc(const char* name) {
    char marker[derived_size];
    ext_name(name, marker, ".$$$");
    int i = held_slot(marker);
    if (i < 0) return;
    held[i][0] = 0;
    platform::rescue_release(marker);
    platform::dos_delete(marker);
}

uint16_t same_marker(const char* a, const char* b) {
    char ma[derived_size], mb[derived_size];
    ext_name(a, ma, ".$$$");
    ext_name(b, mb, ".$$$");
    return same_name(ma, mb) ? 1 : 0;
}

uint16_t changed_on_disk(const char* name) {
    if (!on_disk.name[0] || !same_name(on_disk.name, name)) return 0;
    platform::file_stamp now;
    if (platform::dos_stamp(name, now) != 0) return 0; // gone: nothing to overwrite
    const platform::file_stamp& was = on_disk.stamp;
    return now.mtime_ns != was.mtime_ns || now.size != was.size || now.ino != was.ino ||
                   now.dev != was.dev
               ? 1
               : 0;
}

void note_on_disk(const char* name) {
    on_disk.name[0] = 0;
    if (platform::dos_stamp(name, on_disk.stamp) != 0) return;
    std::strncpy(on_disk.name, name, name_size - 1);
    on_disk.name[name_size - 1] = 0;
}

void no_memory() {
    term::beep();
    ui::prompt("No memory available -- Function not performed!");
    term::wait_key();
}

namespace {

// The first non-free byte at or after p (p when only free bytes follow).
Pos first_used(Pos p) {
    Pos q = p;
    over_gaps(q, 0);
    return seg[q] == text::ch_free ? p : q;
}

} // namespace

// Free bytes count for nothing here: "the first two bytes" are the first two
// non-free ones, which is also what write_doc sees first.
void set_doc_start() {
    const Pos first = first_used(text::store.text_base);
    Pos second = first;
    text::next_byte(second);
    second = first_used(second);
    const bool lead_lf = seg[first] == text::ch_lf;
    if (lead_lf && second != first && seg[second] == text::ch_lf) {
        text::free_byte(second);
        Pos n = second;
        text::next_byte(n);
        second = first_used(n);
    }
    text::marks[text::doc_start] = lead_lf && second != first ? second : first;
}

// The leading LF counts as the character before the document, so that no
// line end directly follows it: a file's first LF is always taken for the
// leading LF when it is loaded again.
uint16_t del_extra_nl() {
    uint16_t deleted = 0;
    const Pos first = first_used(text::store.text_base);
    text::Cursor cur{text::marks[text::doc_start]};
    uint8_t prev = text::ch_end;
    if (seg[first] == text::ch_lf && first != text::marks[text::doc_start]) prev = text::ch_lf;
    uint8_t c = text::get_char(cur);
    while (c != text::ch_end) {
        if (c == text::ch_lf && prev == text::ch_lf) {
            ui::prompt("Deleting extra new-line character!");
            text::delete_cell(cur);
            ++deleted;
            c = text::get_char(cur);
            continue;
        }
        prev = c;
        Pos here = cur.pos;
        c = text::next_char(cur);
        if (cur.pos == here) break; // no end byte ahead
    }
    return deleted;
}

} // namespace docs
