// Loads arbitrary bytes as a document file, saves it and loads it again
// (the same document must come back), then edits, compacts and saves again.
// Input: byte 0 = number of 3-byte edit steps that follow; the rest is the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "docs/docfile.h"
#include "editor/compaction.h"
#include "platform/dos_files.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "tests/text/store_fixture.h"
#include "ui/store_messages.h"

using text::Pos;

namespace {

char work_dir[] = "/dev/shm/qe_doc_fuzz_XXXXXX";

// The fuzzer's files go with it when the run ends (a crash keeps them).
void remove_work_dir() {
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
}

// The cursor the text is walked and edited with.
text::Cursor work;

int keys_after = -1; // compaction: polls before a key comes; -1: Return at once; -2: none

int fuzz_key() {
    if (keys_after == -2) return -1;
    if (keys_after < 0) return '\r';
    if (keys_after-- > 0) return -1;
    return 'k';
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "doc_fuzz: %s\n", what);
        std::abort();
    }
}

// The store's chain must stay sound; what is wrong with it is printed.
void check_store(const char* when) {
    const std::string why = store_test::check_chain();
    if (!why.empty()) {
        std::fprintf(stderr, "doc_fuzz: unsound store %s: %s\n", when, why.c_str());
        std::abort();
    }
}

struct Cell {
    uint8_t attr, ch;
    bool operator==(const Cell&) const = default;
};

// The cells from `from` to the end byte, read from the raw bytes (an
// attribute byte and the next non-free byte form a cell).
std::vector<Cell> cells(Pos from) {
    std::vector<Cell> out;
    Pos p = from;
    auto step = [](Pos& q) {
        Pos n = q;
        text::next_byte(n);
        bool moved = n != q;
        q = n;
        return moved;
    };
    for (int guard = 0; guard < 70000; ++guard) {
        uint8_t c = text::byte_at(p);
        if (c == text::ch_end) break;
        if (c == 0) {
            if (!step(p)) break;
            continue;
        }
        Cell cell{0, c};
        if (c & text::attr_flag) {
            cell.attr = c;
            if (!step(p)) break;
            while (text::byte_at(p) == 0)
                if (!step(p)) break;
            cell.ch = text::byte_at(p);
            if (cell.ch == text::ch_end) {
                out.push_back(cell);
                break;
            }
        }
        out.push_back(cell);
        if (!step(p)) break;
    }
    return out;
}

std::vector<Cell> cells() {
    return cells(text::marks[text::doc_start]);
}

// The cells of a file as a load reads them: the bytes before its first 1Ah,
// free bytes left out; an attribute byte at the end stands alone.
std::vector<Cell> file_cells(const std::string& file) {
    std::vector<Cell> out;
    const std::string kept = file.substr(0, file.find(char(text::ch_end)));
    for (size_t i = 0; i < kept.size(); ++i) {
        const uint8_t c = uint8_t(kept[i]);
        if (c == 0) continue;
        Cell cell{0, c};
        if (c & text::attr_flag) {
            cell.attr = c;
            size_t next = kept.find_first_not_of('\0', i + 1);
            cell.ch = next == std::string::npos ? text::ch_end : uint8_t(kept[next]);
            i = next == std::string::npos ? kept.size() : next;
        }
        out.push_back(cell);
    }
    return out;
}

// Cells without the line ends, which a load may delete, and without an
// attribute byte that stands alone at the end, which it may free.
std::vector<Cell> without_line_ends(std::vector<Cell> all) {
    std::erase_if(all, [](const Cell& c) { return c.ch == text::ch_lf || c.ch == text::ch_end; });
    return all;
}

// What a save and a load make of the cells from text_base: the save drops
// a first bare LF unless a format line follows it; the load takes a first
// bare LF for the leading LF, and keeps no LF directly behind another (or
// behind that leading LF).
std::vector<Cell> saved_and_loaded(std::vector<Cell> all) {
    const Cell lf{0, text::ch_lf}, format{0, text::ch_format};
    if (!all.empty() && all[0] == lf && !(all.size() > 1 && all[1] == format))
        all.erase(all.begin());
    std::vector<Cell> out;
    uint8_t prev = text::ch_end;
    size_t i = 0;
    if (!all.empty() && all[0] == lf) {
        prev = text::ch_lf;
        i = 1;
    }
    for (; i < all.size(); ++i) {
        if (all[i].ch == text::ch_lf && prev == text::ch_lf) continue;
        out.push_back(all[i]);
        prev = all[i].ch;
    }
    return out;
}

uint16_t load(const char* name) {
    keys_after = -1;
    text::set_buf();
    text::null_buf();
    work.pos = text::marks[text::doc_start];
    uint16_t ok = docs::read_doc(name);
    docs::set_doc_start();
    docs::del_extra_nl();
    return ok;
}

uint16_t save(const char* name) {
    return docs::write_doc(name, text::store.text_base, docs::to_end);
}

// Position of the i-th cell from doc_start; the end byte at most.
Pos cell_pos(unsigned i) {
    work.pos = text::marks[text::doc_start];
    for (unsigned k = 0; k < i && text::get_char(work) != text::ch_end; ++k)
        text::next_char(work);
    return work.pos;
}

// One edit the editor could make: insert, overwrite, delete inside the
// document, an interrupted compaction, or a mark (not doc_start) moved.
void edit(uint8_t kind, uint8_t where, uint8_t value) {
    unsigned n = unsigned(cells().size()) + 1;
    Pos p = cell_pos(where % n);
    static const uint8_t chars[] = {
        'a', 'Z', ' ', text::ch_cr, text::ch_lf, text::ch_tab, text::ch_format, text::ch_hard_space,
        '-', '.'};
    uint8_t ch = chars[value % sizeof chars];
    uint8_t attr = (value & 0x80) ? uint8_t(value & 0x7F) | 0x80 : 0;
    work.pos = p;
    switch (kind % 6) {
    case 0:
    case 1:
        // Text typed at the document start becomes part of the document.
        if (text::insert_cell(work, attr, ch) && text::marks[text::doc_start] == work.pos) {
            work.pos = text::marks[text::doc_start];
            text::prev_char(work);
            text::marks[text::doc_start] = work.pos;
        }
        break;
    case 2:
        text::get_char(work);
        work.ch = ch;
        work.attr = attr;
        ui::report(text::put_cell(work));
        break;
    case 3: text::delete_cell(work); break;
    case 4:
        keys_after = value * 3;
        editor::comp_pass();
        keys_after = -1;
        term::key_state.pending_key = 0; // the editor takes the key before its next idle pass
        break;
    case 5: {
        unsigned m = value % text::mark_count;
        text::marks[m == text::doc_start ? text::edit_pos : m] = p;
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check(mkdtemp(work_dir) != nullptr, "no temporary directory");
    check(chdir(work_dir) == 0, "cannot enter the temporary directory");
    std::atexit(remove_work_dir);
    platform::dos_reset_drives();
    term::backend.kbd_source = fuzz_key;
    editor::comp_poll_every = 1; // a key can end a pass at any byte
    // A store of 40 blocks, so that large inputs reach the full-store paths.
    platform::near_heap_init(16000);
    text::store.text_buf = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t steps = data[0] % 16;
    size_t script = 1 + steps * 3;
    if (script > size) return 0;
    std::string file(reinterpret_cast<const char*>(data + script), size - script);
    store_test::clear_screen_mem();
    if (FILE* f = std::fopen("IN.DOC", "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    if (!load("IN.DOC")) return 0; // too large for the store
    check_store("after loading");
    check(without_line_ends(cells(text::store.text_base)) == without_line_ends(file_cells(file)),
          "the loaded document is not the file's text");
    const std::vector<Cell> first = cells();
    check(save("OUT.DOC") == 1, "save failed");
    check(load("OUT.DOC") == 1, "reload failed");
    check(cells() == first, "a saved document loads differently");

    for (size_t i = 0; i < steps; ++i) {
        const uint8_t* s = data + 1 + i * 3;
        std::vector<Cell> before = cells();
        bool compaction = s[0] % 6 == 4;
        edit(s[0], s[1], s[2]);
        check_store("after an edit");
        if (compaction) check(cells() == before, "compaction changed the text");
    }
    keys_after = -2;
    check(editor::comp_pass() == 1, "compaction did not finish");
    keys_after = -1;
    const std::vector<Cell> expected = saved_and_loaded(cells(text::store.text_base));
    if (save("OUT.DOC") == 1 && load("OUT.DOC") == 1)
        check(cells() == expected, "an edited document loads differently");
    return 0;
}
