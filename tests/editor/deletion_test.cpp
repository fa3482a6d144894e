// The deletion keys on the text store: what a word deletion leaves of the
// soft line ends around the word.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/textdoc.h"
#include "text/store.h"

namespace {

// Ctrl-T on a word that stands alone on its line, as narrow margins or a
// long word leave it: the line goes, and with it one of the two soft line
// ends that would otherwise stand together as an empty line (a window that
// then walks through the document cannot get past it).
TEST(WordDeletion, AWordThatWasAllItsLineLeavesOneLineEnd) {
    textdoc::load("aaa \nbbb \nccc\r\n");
    ASSERT_EQ(textdoc::char_at(textdoc::cell_pos(5)), 'b');
    ASSERT_EQ(textdoc::char_at(textdoc::cell_pos(10)), 'c');
    text::marks[text::edit_pos] = textdoc::cell_pos(5);
    text::marks[text::next_line] = textdoc::cell_pos(10);
    editor::del_right(1);
    EXPECT_EQ(textdoc::text(), "aaa \nccc\r\n\x1a");
    EXPECT_EQ(textdoc::char_at(text::marks[text::edit_pos]), 'c');
    // Within a line the line end after the word stays.
    textdoc::load("aaa \nx bbb \nccc\r\n");
    text::marks[text::edit_pos] = textdoc::cell_pos(7);
    text::marks[text::next_line] = textdoc::cell_pos(12);
    editor::del_right(1);
    EXPECT_EQ(textdoc::text(), "aaa \nx \nccc\r\n\x1a");
    EXPECT_EQ(textdoc::char_at(text::marks[text::edit_pos]), 'c');
}

} // namespace
