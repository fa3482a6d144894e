// The text store: sizing, reading and stepping, the four ways an insertion
// finds room, overwriting, deleting, the full store and compaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "editor/compaction.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "text/store_fixture.h"

using namespace store_test;
using text::Pos;

namespace {

// Position of data byte i (0 = offset 04h) of block b.
Pos at(Pos b, unsigned i) {
    return Pos(b + text::block_first + i);
}

// Index among non-free bytes of the first non-free byte at or after p.
int cell_index(Pos p) {
    while (platform::data_seg[p] == 0)
        text::next_byte(p);
    return byte_index(p);
}

std::string show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 0)
            out += '.';
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "<%02X>", c);
            out += buf;
        } else
            out += char(c);
    }
    return out;
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fresh_store());
        clear_screen_mem();
    }
};

// Keys for text_comp: none until `after` polls have happened, then `key`.
int polls_left = -1;
int key_byte = 0;
int feed_key() {
    if (polls_left < 0) return -1;
    if (polls_left > 0) {
        --polls_left;
        return -1;
    }
    polls_left = -1;
    return key_with_snapshot(key_byte);
}

struct KeyFeed {
    KeyFeed(int after, int key) {
        polls_left = after;
        key_byte = key;
        term::backend.kbd_source = feed_key;
        term::key_state.pending_key = 0;
    }
    ~KeyFeed() {
        polls_left = -1;
        term::backend.kbd_source = nullptr;
    }
};

} // namespace

// ---------------------------------------------------------------- sizing

struct SizeCase {
    const char* name;
    uint16_t heap;
    uint16_t ok;
    uint16_t blocks; // blocks that exist after null_buf
    const char* message;
};

TEST(StoreSize, HeapProbeGivesBlocks) {
    const SizeCase cases[] = {
        {"probe 40000", 40004, 1, 133, nullptr},
        {"default heap", platform::heap_default_size, 1, 232, nullptr},
        {"probe 6200: block 0 only", 6248, 1, 1, nullptr},
        {"probe 6100: no block fits", 6148, 0, 0, "Text buffer too small!"},
        {"probe 4900", 5004, 0, 0, "Text buffer too small!"},
        {"probe 900", 1000, 0, 0, "Text buffer too small!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_screen_mem();
        EXPECT_EQ(fresh_store(c.heap), c.ok);
        EXPECT_EQ(text::store_ready(), c.ok);
        if (c.message) {
            EXPECT_TRUE(shown(c.message)) << screen_text();
        }
        if (!c.ok) {
            EXPECT_EQ(text::alloc_block(), 0);
            continue;
        }
        EXPECT_EQ(text::store.text_base & 0xFF, 4);
        EXPECT_GT(text::store.text_base, text::store.text_buf);
        EXPECT_EQ(text::store.blocks_max, c.blocks - 1);
        EXPECT_EQ(text::store.blocks_used, 1);
        // Every block can be had once, each one inside the allocation.
        unsigned got = 1;
        while (Pos b = text::alloc_block()) {
            EXPECT_EQ(b & 0xFF, 0);
            EXPECT_LE(uint32_t(b) + 256, uint32_t(text::store.text_buf) + (c.blocks + 1) * 256u);
            ++got;
        }
        EXPECT_EQ(got, c.blocks);
        EXPECT_EQ(uint32_t(got) * text::block_text, c.blocks * 252u);
    }
}

TEST(StoreSize, SetBufReplacesTheStoreAndNullBufEmptiesIt) {
    ASSERT_TRUE(fresh_store());
    uint16_t largest = platform::near_largest();
    store_test::work.pos = text::marks[text::doc_start];
    for (int i = 0; i < 600; ++i)
        text::insert_cell(store_test::work, 0, 'a');
    ASSERT_GT(text::store.blocks_used, 1);
    ASSERT_TRUE(ui::make_store());
    // The old allocation went back to the heap before the probe.
    EXPECT_EQ(platform::near_largest(), largest);
    text::null_buf();
    EXPECT_EQ(raw_text(), "\n");
    EXPECT_EQ(check_chain(), "");
    // null_buf alone empties a used store as well.
    store_test::work.pos = text::marks[text::doc_start];
    for (int i = 0; i < 600; ++i)
        text::insert_cell(store_test::work, 0, 'b');
    text::null_buf();
    EXPECT_EQ(raw_text(), "\n");
    EXPECT_EQ(text::store.blocks_used, 1);
    EXPECT_EQ(text::store.blocks_max, 231);
    EXPECT_EQ(check_chain(), "");
}

TEST(StoreSize, NoStoreMeansNoChanges) {
    EXPECT_EQ(fresh_store(1000), 0);
    uint8_t before[256];
    std::memcpy(before, platform::data_seg, sizeof before);
    store_test::work.pos = 0x20;
    text::null_buf();
    EXPECT_EQ(ui::report(text::insert_byte(store_test::work, 'x')), 0);
    text::delete_cell(store_test::work);
    store_test::work.ch = 'y';
    text::put_cell(store_test::work);
    EXPECT_EQ(editor::comp_pass(), 1);
    const uint8_t* changed =
        std::mismatch(before, before + sizeof before, platform::data_seg).first;
    EXPECT_EQ(changed - before, std::ptrdiff_t(sizeof before)) << "the first byte that changed";
}

// ---------------------------------------------------------------- reading

TEST_F(Store, FreshStoreReads) {
    const Pos base = text::store.text_base;
    EXPECT_EQ(text::marks[text::doc_start], base + 1);
    EXPECT_EQ(text::byte_at(base), text::ch_lf);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(text::byte_at(Pos(base + i)), text::ch_end);
    store_test::work.pos = text::marks[text::doc_start];
    EXPECT_EQ(text::get_char(store_test::work), text::ch_end);
    EXPECT_EQ(text::prev_char(store_test::work), text::ch_lf);
    EXPECT_EQ(store_test::work.pos, base);
    store_test::work.ch = 'q';
    text::prev_char(store_test::work); // at text_base: nothing, not even a read
    EXPECT_EQ(store_test::work.pos, base);
    EXPECT_EQ(store_test::work.ch, 'q');
    EXPECT_EQ(check_chain(), "");
}

// A cell whose attribute byte ends block 0 and whose character lies behind
// free bytes in block 1 reads, steps and deletes as one cell.
TEST_F(Store, CellSplitByFreeBytesAcrossBlocks) {
    auto b = craft({"\nab|x|\x88", "..c.d\x1a\x1a\x1a"});
    const Pos attr = at(b[0], 251);
    // From the cell before it, next_char lands on the attribute byte.
    store_test::work.pos = at(b[0], 250);
    EXPECT_EQ(text::next_char(store_test::work), 'c');
    EXPECT_EQ(store_test::work.pos, attr);
    EXPECT_EQ(store_test::work.attr, 0x88);
    // next_char steps over the whole cell.
    EXPECT_EQ(text::next_char(store_test::work), 'd');
    EXPECT_EQ(store_test::work.attr, 0);
    EXPECT_EQ(store_test::work.pos, at(b[1], 4));
    // prev_char from the following cell lands on the attribute byte again.
    EXPECT_EQ(text::prev_char(store_test::work), 'c');
    EXPECT_EQ(store_test::work.pos, attr);
    EXPECT_EQ(store_test::work.attr, 0x88);
    EXPECT_EQ(text::prev_char(store_test::work), 'x');
    EXPECT_EQ(store_test::work.pos, at(b[0], 250));
    // Deleting it frees both bytes; marks on it move to 'd'.
    text::marks[text::save_pos] = attr;
    store_test::work.pos = attr;
    text::delete_cell(store_test::work);
    EXPECT_EQ(store_test::work.pos, at(b[1], 4));
    EXPECT_EQ(text::marks[text::save_pos], at(b[1], 4));
    EXPECT_EQ(text::byte_at(attr), 0);
    EXPECT_EQ(text::byte_at(at(b[1], 2)), 0);
    EXPECT_EQ(raw_text(), "\nab" + std::string(248, 'x') + "d");
}

TEST_F(Store, PrevCharStopsAtDocStartOverFreeBytes) {
    auto b = craft({"\n...ab\x1a\x1a\x1a"});
    text::marks[text::doc_start] = at(b[0], 4);
    // From doc_start the step goes back over the gap to text_base.
    store_test::work.pos = at(b[0], 4);
    EXPECT_EQ(text::prev_char(store_test::work), '\n');
    EXPECT_EQ(store_test::work.pos, text::store.text_base);
    // With doc_start on a free byte, only free bytes lie back to it: no move.
    text::marks[text::doc_start] = at(b[0], 2);
    store_test::work.pos = at(b[0], 4);
    store_test::work.ch = '?';
    text::prev_char(store_test::work);
    EXPECT_EQ(store_test::work.pos, at(b[0], 4));
    EXPECT_EQ(store_test::work.ch, '?');
}

TEST_F(Store, NextCharStepsOverEndBytesAndStopsAtTheChainEnd) {
    auto b = craft({"\na\x1a\x1a\x1a"});
    store_test::work.pos = at(b[0], 2);
    EXPECT_EQ(text::next_char(store_test::work), text::ch_end);
    EXPECT_EQ(store_test::work.pos, at(b[0], 3));
    text::next_char(store_test::work);
    EXPECT_EQ(store_test::work.pos, at(b[0], 4));
    // Only free bytes follow the last end byte: next_char stays there.
    EXPECT_EQ(text::next_char(store_test::work), text::ch_end);
    EXPECT_EQ(store_test::work.pos, at(b[0], 4));
}

// The start of the next line: past the first line end read from p (over free
// bytes, attribute bytes and block ends), or the end byte itself.
TEST_F(Store, LineAfterFindsTheNextLineStart) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        unsigned from;         // data index in block 0
        unsigned block, index; // where the next line starts
        uint8_t ch;            // the cell read there
    };
    const Case cases[] = {
        {"a plain line", {"ab\ncd\x1a\x1a\x1a"}, 0, 0, 3, 'c'},
        {"free bytes after the line end", {"ab\n..cd\x1a\x1a\x1a"}, 0, 0, 5, 'c'},
        {"free bytes inside the line", {"a..b.\ncd\x1a\x1a\x1a"}, 0, 0, 6, 'c'},
        {"the line end ends block 0, the line goes on after free bytes",
         {"ab|x|\n", "..cd\x1a\x1a\x1a"},
         0,
         1,
         2,
         'c'},
        {"the line runs over a block end", {"ab|x|y", "z\ncd\x1a\x1a\x1a"}, 0, 1, 2, 'c'},
        {"a line end with an attribute byte", {"ab\x88\ncd\x1a\x1a\x1a"}, 0, 0, 4, 'c'},
        {"an attribute byte before the next line's first character",
         {"ab\n\x88"
          "cd\x1a\x1a\x1a"},
         0,
         0,
         3,
         'c'},
        {"the last line: its end byte", {"ab\x1a\x1a\x1a"}, 0, 0, 2, text::ch_end},
        {"from free bytes before the end byte: where it began",
         {"a...\x1a\x1a\x1a"},
         1,
         0,
         1,
         text::ch_end},
        {"a line end with nothing after it stays on it", {"ab\n"}, 0, 0, 2, text::ch_lf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fresh_store());
        auto b = craft(c.blocks);
        EXPECT_EQ(text::line_after(store_test::work, at(b[0], c.from)), at(b[c.block], c.index));
        EXPECT_EQ(store_test::work.pos, at(b[c.block], c.index));
        EXPECT_EQ(store_test::work.ch, c.ch);
    }
}

// ---------------------------------------------------------------- insert_byte

struct InsertCase {
    const char* name;
    std::vector<std::string> before;
    unsigned block, index;         // the cursor
    std::vector<unsigned> mark_at; // data indexes in the cursor's block
    std::vector<std::string> after;
    unsigned want_block, want_index; // work.pos afterwards
};

TEST_F(Store, InsertByteFindsRoom) {
    const std::string E = "\x1a\x1a\x1a";
    const InsertCase cases[] = {
        {"free byte before", {"\nab.cd" + E}, 0, 4, {1, 4, 5}, {"\nabXcd" + E}, 0, 4},
        {"free byte after", {"\nabc.d" + E}, 0, 3, {2, 3, 5}, {"\nabXcd" + E}, 0, 4},
        {"cursor on a lone free byte",
         {"\nab.cd|x|" + E},
         0,
         3,
         {2, 4, 5},
         {"\nabXcd|x|" + E},
         0,
         4},
        {"free run before the cursor",
         {"\na..bcdef|x|" + E},
         0,
         7,
         {4, 5, 6, 7, 8},
         {"\nabcd.Xef|x|" + E},
         0,
         7},
        {"free run after the cursor",
         {"\nabcdef..gh|x|" + E},
         0,
         3,
         {2, 3, 4, 6, 9},
         {"\nabXc.defgh|x|" + E},
         0,
         4},
        {"split inside the block",
         {"\nabc|x|" + E},
         0,
         2,
         {1, 2, 3, 250, 251},
         {"\naXb", "...c|x|" + E},
         0,
         3},
        {"split at the last data byte",
         {"\n|x|Z", E},
         0,
         251,
         {250, 251},
         {"\n|x|X", "Z", E},
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fresh_store());
        auto blocks = craft(c.before);
        const Pos cursor = at(blocks[c.block], c.index);
        const int cursor_cell = cell_index(cursor);
        std::vector<int> before_index;
        for (size_t m = 0; m < c.mark_at.size(); ++m) {
            text::marks[m] = at(blocks[c.block], c.mark_at[m]);
            before_index.push_back(byte_index(text::marks[m]));
        }
        store_test::work.pos = cursor;
        EXPECT_EQ(ui::report(text::insert_byte(store_test::work, 'X')), 1);
        auto now = chain();
        ASSERT_EQ(now.size(), c.after.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(show(block_bytes(now[i])), show(expand(c.after[i]))) << "block " << i;
        EXPECT_EQ(store_test::work.pos, at(now[c.want_block], c.want_index));
        EXPECT_EQ(cell_index(store_test::work.pos), cursor_cell + 1);
        for (size_t m = 0; m < c.mark_at.size(); ++m) {
            int want = before_index[m] + (before_index[m] >= cursor_cell ? 1 : 0);
            EXPECT_EQ(byte_index(text::marks[m]), want) << "mark on index " << c.mark_at[m];
        }
        EXPECT_EQ(check_chain(), "");
    }
}

TEST_F(Store, TypingIntoAnEmptyStoreSplitsBlockZero) {
    // The editor's way: insert before the cursor; a cell typed at the very
    // start steps doc_start back so that it belongs to the document.
    text::marks[text::edit_pos] = text::marks[text::doc_start];
    text::marks[text::top_line] = text::store.text_base;
    std::string typed;
    for (int i = 0; i < 700; ++i) {
        char ch = char('a' + i % 26);
        store_test::work.pos = text::marks[text::edit_pos];
        ASSERT_EQ(ui::report(text::insert_cell(store_test::work, 0, uint8_t(ch))), 1);
        if (text::marks[text::edit_pos] == text::marks[text::doc_start]) {
            store_test::work.pos = text::marks[text::doc_start];
            text::prev_char(store_test::work);
            text::marks[text::doc_start] = store_test::work.pos;
        }
        typed += ch;
        if (i == 0) text::marks[text::line_pos] = text::marks[text::doc_start];
    }
    EXPECT_EQ(raw_text(), "\n" + typed);
    EXPECT_GE(text::store.blocks_used, 3);
    EXPECT_EQ(text::byte_at(text::marks[text::edit_pos]), text::ch_end);
    EXPECT_EQ(byte_index(text::marks[text::doc_start]), 1);
    EXPECT_EQ(byte_index(text::marks[text::line_pos]), 1);
    EXPECT_EQ(text::marks[text::top_line], text::store.text_base);
    EXPECT_EQ(check_chain(), "");
    // Reading forward from doc_start gives the typed text.
    std::string read;
    store_test::work.pos = text::marks[text::doc_start];
    for (uint8_t c = text::get_char(store_test::work); c != text::ch_end;
         c = text::next_char(store_test::work))
        read += char(c);
    EXPECT_EQ(read, typed);
}

TEST(StoreFull, EveryInsertShowsTheMessageAndChangesNothing) {
    ASSERT_TRUE(fresh_store(6248)); // block 0 only
    store_test::work.pos = text::marks[text::doc_start];
    int n = 0;
    while (ui::report(text::insert_cell(store_test::work, 0, 'z')))
        store_test::work.pos = text::marks[text::doc_start], ++n;
    // 252 bytes less the LF and the three end bytes: with no block to split
    // into, the free bytes (the last data byte, where no free run is looked
    // for) are gathered in front of the cell, so every byte is used.
    EXPECT_EQ(n, 248);
    const std::string full = block_bytes(text::block_of(text::store.text_base));
    for (int i = 0; i < 3; ++i) {
        clear_screen_mem();
        store_test::work.pos = text::marks[text::doc_start];
        EXPECT_EQ(ui::report(text::insert_cell(store_test::work, 0, 'q')), 0);
        EXPECT_TRUE(shown("Text buffer full -- please end edit.")) << screen_text();
        EXPECT_EQ(block_bytes(text::block_of(text::store.text_base)), full);
    }
    // An attribute byte placed before the character failed is taken back.
    auto b = craft({"\na.b|x|\x1a\x1a\x1a"});
    const std::string before = block_bytes(b[0]);
    store_test::work.pos = at(b[0], 3);
    EXPECT_EQ(ui::report(text::insert_cell(store_test::work, 0x08, 'Q')), 0);
    EXPECT_EQ(show(block_bytes(b[0])), show(before));
    // Adding an attribute needs a byte as well: the cell stays as it was.
    b = craft({"\nab|x|\x1a\x1a\x1a"});
    const std::string full_block = block_bytes(b[0]);
    store_test::work.pos = at(b[0], 1);
    store_test::work.ch = 'a';
    store_test::work.attr = 0x81;
    text::put_cell(store_test::work);
    EXPECT_EQ(show(block_bytes(b[0])), show(full_block));
    EXPECT_EQ(store_test::work.pos, at(b[0], 1));
    EXPECT_EQ(check_chain(), "");
}

// ---------------------------------------------------------------- put_cell / delete_cell

struct PutCase {
    const char* name;
    std::string before;
    unsigned index;
    uint8_t attr, ch;
    std::string after;
    unsigned want_index; // work.pos afterwards
};

TEST_F(Store, PutCellOverwrites) {
    const std::string E = "\x1a\x1a\x1a";
    const PutCase cases[] = {
        {"plain over plain", "\nab.c" + E, 2, 0, 'Z', "\naZ.c" + E, 2},
        {"plain over attributed: attribute goes", "\na\x88..bc" + E, 2, 0, 'Z', "\naZ...c" + E, 2},
        {"attributed over attributed", "\na\x88..bc" + E, 2, 0x01, 'Z', "\na\x81..Zc" + E, 2},
        {"attributed over plain: attribute added", "\nab.c" + E, 2, 0x08, 'Z', "\na\x88Zc" + E, 3},
        {"end byte untouched", "\nab" + E, 3, 0x08, 'Z', "\nab" + E, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fresh_store());
        auto b = craft({c.before});
        text::marks[text::edit_pos] = at(b[0], c.index);
        store_test::work.pos = at(b[0], c.index);
        store_test::work.attr = c.attr;
        store_test::work.ch = c.ch;
        text::put_cell(store_test::work);
        EXPECT_EQ(show(block_bytes(b[0])), show(expand(c.after)));
        EXPECT_EQ(store_test::work.pos, at(b[0], c.want_index));
        EXPECT_EQ(text::marks[text::edit_pos], at(b[0], c.index));
        EXPECT_EQ(check_chain(), "");
    }
    // After adding an attribute, next_char goes on to the following cell.
    ASSERT_TRUE(fresh_store());
    auto b = craft({"\nabc\x1a\x1a\x1a"});
    store_test::work.pos = at(b[0], 2);
    store_test::work.attr = 0x08;
    store_test::work.ch = 'B';
    text::put_cell(store_test::work);
    EXPECT_EQ(text::next_char(store_test::work), 'c');
    store_test::work.pos = at(b[0], 2);
    EXPECT_EQ(text::get_char(store_test::work), 'B');
    EXPECT_EQ(store_test::work.attr, 0x88);
}

TEST_F(Store, DeleteCell) {
    auto b = craft({"\nab\x81.cd\x1a\x1a\x1a"});
    // Deleting the cell of doc_start moves doc_start to the following cell.
    text::marks[text::doc_start] = at(b[0], 1);
    text::marks[text::edit_pos] = at(b[0], 1);
    store_test::work.pos = at(b[0], 1);
    text::delete_cell(store_test::work);
    EXPECT_EQ(store_test::work.pos, at(b[0], 2));
    EXPECT_EQ(text::marks[text::doc_start], at(b[0], 2));
    EXPECT_EQ(text::marks[text::edit_pos], at(b[0], 2));
    EXPECT_EQ(text::get_char(store_test::work), 'b');
    // An attributed cell goes as a whole; the free bytes are skipped.
    store_test::work.pos = at(b[0], 3);
    text::delete_cell(store_test::work);
    EXPECT_EQ(store_test::work.pos, at(b[0], 6));
    EXPECT_EQ(raw_text(), "\nbd");
    // At the end byte nothing happens.
    store_test::work.pos = at(b[0], 7);
    text::delete_cell(store_test::work);
    EXPECT_EQ(text::byte_at(at(b[0], 7)), text::ch_end);
    EXPECT_EQ(store_test::work.pos, at(b[0], 7));
    EXPECT_EQ(raw_text(), "\nbd");
}

TEST_F(Store, AdjustAndMoveMarks) {
    for (int m = 0; m < text::mark_count; ++m)
        text::marks[m] = Pos(0x1000 + m);
    text::adjust_marks(1, 10, 0x1002, 0x1002); // only the mark equal to lo
    EXPECT_EQ(text::marks[2], 0x100C);
    text::adjust_marks(0, 3, 0x1003, 0x1006); // [lo, hi)
    EXPECT_EQ(text::marks[3], 0x1000);
    EXPECT_EQ(text::marks[5], 0x1002);
    EXPECT_EQ(text::marks[6], 0x1006);
    text::move_marks(0x1000, 0x2000);
    EXPECT_EQ(text::marks[0], 0x2000);
    EXPECT_EQ(text::marks[3], 0x2000);
    EXPECT_EQ(text::marks[1], 0x1001);
}

// ---------------------------------------------------------------- blocks

TEST_F(Store, AllocAndFreeFollowTheMap) {
    Pos first = text::alloc_block();
    EXPECT_EQ(first, text::block_of(text::store.text_base) + 256);
    EXPECT_EQ(text::store.block_map[0], 0xC000);
    Pos second = text::alloc_block();
    EXPECT_EQ(text::store.blocks_used, 3);
    text::free_block(Pos(first + 0x40));
    EXPECT_EQ(text::store.blocks_used, 2);
    EXPECT_EQ(text::store.block_map[0], 0xA000);
    EXPECT_EQ(text::alloc_block(), first); // the lowest free number again
    (void)second;
    // The counters allow a block but the map has none.
    std::memset(text::store.block_map, 0xFF, sizeof text::store.block_map);
    clear_screen_mem();
    bool map_fault = false;
    EXPECT_EQ(text::alloc_block(&map_fault), 0);
    EXPECT_TRUE(map_fault);
    ui::report(text::Insert{text::Insert::done, map_fault});
    EXPECT_TRUE(shown("Text block allocation error -- Please end edit.")) << screen_text();
}

// ---------------------------------------------------------------- compaction

namespace {

// A document of n letters typed at the cursor, then every other stretch of
// 40 deleted, so that free runs and emptied blocks are scattered through it.
std::string fragment(int n) {
    store_test::work.pos = text::marks[text::doc_start];
    std::string doc;
    for (int i = 0; i < n; ++i) {
        text::insert_cell(store_test::work, 0, uint8_t('a' + i % 26));
        doc += char('a' + i % 26);
    }
    store_test::work.pos = text::store.text_base;
    text::next_char(store_test::work);
    text::marks[text::doc_start] = store_test::work.pos;
    std::string kept;
    for (int i = 0; i < n; ++i) {
        if ((i / 40) % 2) {
            text::delete_cell(store_test::work);
        } else {
            kept += doc[i];
            text::next_char(store_test::work);
        }
    }
    return kept;
}

} // namespace

TEST_F(Store, CompleteAndRepeatedCompaction) {
    std::string kept = fragment(5000);
    // A block-long run in the middle: delete 600 characters after 1000.
    store_test::work.pos = text::store.text_base;
    for (int i = 0; i <= 1000; ++i)
        text::next_char(store_test::work);
    text::marks[text::save_pos] = store_test::work.pos;
    for (int i = 0; i < 600; ++i)
        text::delete_cell(store_test::work);
    kept.erase(1000, 600);
    text::marks[text::edit_pos] = store_test::work.pos;
    text::marks[text::doc_start] = Pos(text::store.text_base + 1);
    int edit_index = byte_index(text::marks[text::edit_pos]);
    const uint16_t used = text::store.blocks_used;

    KeyFeed none(-1, 0);
    EXPECT_EQ(editor::comp_pass(), 1);
    EXPECT_EQ(raw_text(), "\n" + kept);
    EXPECT_EQ(byte_index(text::marks[text::edit_pos]), edit_index);
    EXPECT_EQ(byte_index(text::marks[text::save_pos]), edit_index);
    EXPECT_EQ(check_chain(), "");
    // The text is contiguous from text_base.
    {
        Pos p = text::store.text_base;
        for (size_t i = 0; i <= kept.size(); ++i) {
            ASSERT_NE(text::byte_at(p), 0) << "gap at " << i;
            text::next_byte(p);
        }
    }
    // The blocks emptied by the moves go on the second pass.
    EXPECT_EQ(editor::comp_pass(), 1);
    EXPECT_LT(text::store.blocks_used, used);
    // What remains: the text's blocks, the block of the first end byte and
    // the one holding the other end bytes.
    EXPECT_LE(text::store.blocks_used, (kept.size() + 1 + 251) / 252 + 2);
    EXPECT_EQ(raw_text(), "\n" + kept);
    EXPECT_EQ(byte_index(text::marks[text::edit_pos]), edit_index);
    EXPECT_EQ(check_chain(), "");
    // A third pass finds nothing more to do.
    uint16_t after = text::store.blocks_used;
    EXPECT_EQ(editor::comp_pass(), 1);
    EXPECT_EQ(text::store.blocks_used, after);
}

TEST_F(Store, AKeyEndsCompactionAndWaitsInPendingKey) {
    std::string kept = fragment(3000);
    int doc_index = byte_index(text::marks[text::doc_start]);
    editor::comp_poll_every = 1;
    for (int after : {0, 1, 7, 300, 2000}) {
        SCOPED_TRACE(after);
        KeyFeed feed(after, 'k');
        EXPECT_EQ(editor::comp_pass(), 0);
        EXPECT_EQ(term::key_state.pending_key, 'k');
        EXPECT_EQ(raw_text(), "\n" + kept);
        EXPECT_EQ(byte_index(text::marks[text::doc_start]), doc_index);
        EXPECT_EQ(check_chain(), "");
    }
    editor::comp_poll_every = 1024;
}

TEST(StoreMessages, ReleaseFailureAndBrokenChain) {
    // A store whose allocation the heap does not know: the message, a key,
    // and a new store all the same.
    platform::near_heap_init();
    clear_screen_mem();
    text::store.text_buf = 0x1234;
    {
        KeyFeed feed(0, '\r');
        EXPECT_EQ(ui::make_store(), 1);
    }
    EXPECT_TRUE(shown_at_key("Error freeing pointer!")) << screen_at_key;
    text::null_buf();
    EXPECT_EQ(check_chain(), "");

    // A chain that leads back into block 0: compaction refuses to release it.
    auto b = craft({"\nab", "", "", "\x1a\x1a\x1a"});
    text::set_link_next(b[2], b[0]);
    clear_screen_mem();
    KeyFeed feed(3000, 'k');
    editor::comp_poll_every = 1;
    EXPECT_EQ(editor::comp_pass(), 0);
    editor::comp_poll_every = 1024;
    EXPECT_TRUE(shown("Deallocating first blk!") || shown_at_key("Deallocating first blk!"))
        << screen_at_key;
    EXPECT_EQ(text::link_prev(b[0]), 0);
}
