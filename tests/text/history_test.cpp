// The undo history's life in the store: a load starts it again unless the
// load is kept as one step, and a long run of changes stays inside its bound
// (the heap measured, not only the history's own count).
#include <gtest/gtest.h>

#include <malloc.h>

#include <random>
#include <string>

#include "text/history.h"
#include "text/store_fixture.h"

using text::Pos;

namespace {

// The chain's non-free bytes, end bytes and all.
std::string chain_text() {
    std::string out;
    for (Pos b : store_test::chain())
        for (unsigned o = text::block_first; o <= text::block_last; ++o)
            if (const uint8_t c = platform::data_seg[b + o]) out += char(c);
    return out;
}

void type(const std::string& s) {
    text::Cursor c{text::marks[text::edit_pos]};
    for (char ch : s)
        ASSERT_TRUE(text::insert_cell(c, 0, uint8_t(ch)));
}

} // namespace

TEST(History, ALoadStartsItAgainUnlessKeptAsOneStep) {
    ASSERT_TRUE(store_test::fresh_store());
    store_test::load_text("first text\r\n");
    type("typed ");
    text::history_seal();
    const std::string before_reload = chain_text();
    ASSERT_EQ(before_reload, "typed first text\r\n\x1a\x1a\x1a");

    // The checked document comes back: one step, and the one before stays.
    text::history_keep_next_load();
    text::set_buf();
    text::null_buf();
    store_test::load_text("typed first text, checked\r\n");
    text::free_byte(text::store.text_base); // the loader's own change after it
    text::history_seal();
    const std::string reloaded = chain_text();
    Pos cursor = 0;
    ASSERT_EQ(text::history_undo(cursor), 1);
    EXPECT_EQ(chain_text(), before_reload);
    ASSERT_EQ(text::history_undo(cursor), 1);
    EXPECT_EQ(chain_text(), "first text\r\n\x1a\x1a\x1a");
    EXPECT_EQ(text::history_undo(cursor), 0);
    ASSERT_EQ(text::history_redo(cursor), 1);
    ASSERT_EQ(text::history_redo(cursor), 1);
    EXPECT_EQ(chain_text(), reloaded);

    // Any other load is a new document: nothing to undo.
    text::set_buf();
    text::null_buf();
    store_test::load_text("another\r\n");
    EXPECT_EQ(text::history_undo(cursor), 0);
    EXPECT_EQ(text::history_redo(cursor), 0);
    EXPECT_EQ(chain_text(), "another\r\n\x1a\x1a\x1a");
    EXPECT_EQ(text::history_dropped(), 0);
}

TEST(History, AMillionKeysStayInsideTheBound) {
    ASSERT_TRUE(store_test::fresh_store());
    std::string doc;
    for (int i = 0; i < 80; ++i)
        doc += "a line of text to edit\r\n";
    store_test::load_text(doc);
    const size_t heap_before = mallinfo2().uordblks;
    size_t heap_most = heap_before;
    uint32_t most = 0;
    std::mt19937 rng(7);
    text::Cursor c{text::store.text_base};
    for (int key = 0; key < 1000000; ++key) {
        const unsigned r = rng() % 100;
        // Every key a command, as the editor seals around each.
        const text::HistoryStep step;
        if (r < 60) {
            c.pos = text::marks[text::edit_pos];
            if (text::insert_cell(c, 0, uint8_t('a' + r % 26))) {
            }
        } else if (r < 85) {
            c.pos = text::marks[text::edit_pos];
            if (text::get_char(c) != text::ch_end) text::delete_cell(c);
            text::marks[text::edit_pos] = c.pos;
        } else {
            // A move: somewhere else in the text.
            c.pos = text::store.text_base;
            for (unsigned n = rng() % 1500; n-- > 0 && text::get_char(c) != text::ch_end;)
                text::next_char(c);
            text::marks[text::edit_pos] = c.pos;
        }
        if (key % 1000 == 0) {
            most = std::max(most, text::history_bytes());
            heap_most = std::max(heap_most, size_t(mallinfo2().uordblks));
        }
    }
    EXPECT_LE(most, text::history_max_bytes);
    EXPECT_GT(most, text::history_max_bytes / 2) << "the run never came near the bound";
    // The heap in use grew by the history and a little more, whatever the
    // number of keys (a sanitizer's allocator reports no figures).
    RecordProperty("heap_growth_bytes", std::to_string(heap_most - heap_before));
    RecordProperty("history_bytes_most", std::to_string(most));
    if (heap_before) {
        EXPECT_LE(heap_most - heap_before, size_t(text::history_max_bytes) * 5 / 4);
    }
    EXPECT_EQ(text::history_dropped(), 1);
    // What is left undoes to a text the store holds soundly, then says no.
    Pos cursor = 0;
    uint32_t undone = 0;
    while (text::history_undo(cursor))
        ++undone;
    EXPECT_GT(undone, 1000u);
    EXPECT_EQ(store_test::check_chain(), "");
    EXPECT_EQ(text::history_undo(cursor), 0);
}
