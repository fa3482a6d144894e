// The line layout over real text stores: each case is a small document, a
// ruler, the lines it lays out into (as cell text) and the text store bytes
// afterwards.
#include <gtest/gtest.h>

#include "support/rulers.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/settings.h"
#include "editor/layout.h"
#include "editor/ruler.h"
#include "support/textdoc.h"
#include "text/store.h"
#include "text/store_fixture.h"

namespace {

using editor::Cell;
using editor::Ruler;

using test::ruler;

// Cells as text: fill ".", tab ">", hard return "<", end byte "$", format
// marker "^", the syllable hyphen "=".
std::string cells_text(const Cell* cells) {
    std::string s;
    for (unsigned i = 0; i <= editor::cells_max; ++i) {
        const Cell c = cells[i];
        if (c.attr == 0xFF && c.ch == 0xFF) return s;
        if (c.attr == 0x08 && c.ch == '-')
            s += '=';
        else if (c.ch == editor::ch_fill)
            s += '.';
        else if (c.ch == text::ch_tab)
            s += '>';
        else if (c.ch == text::ch_cr)
            s += '<';
        else if (c.ch == text::ch_end)
            s += '$';
        else if (c.ch == text::ch_format)
            s += '^';
        else
            s += char(c.ch);
    }
    return s + "(no end cell)";
}

// Lays out the whole document from doc_start as editing lines with r.
std::vector<std::string> layout_all(const Ruler& r) {
    editor::rulers.cur_ruler = r;
    std::vector<std::string> lines;
    text::marks[text::line_pos] = text::marks[text::doc_start];
    for (int guard = 0; guard < 50; ++guard) {
        editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
        lines.push_back(cells_text(editor::edit_cells));
        if (editor::edit_cells[editor::cell_count - 1].ch == text::ch_end) break;
        text::marks[text::line_pos] = text::marks[text::next_line];
    }
    return lines;
}

struct FlowCase {
    const char* name;
    std::string doc;
    Ruler ruler;
    std::vector<std::string> lines;
    std::string after; // the document text afterwards
};
// A failing case is named by its name alone.
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class Flow : public testing::TestWithParam<FlowCase> {};

TEST_P(Flow, LinesAndText) {
    const FlowCase& c = GetParam();
    textdoc::load(c.doc);
    EXPECT_EQ(layout_all(c.ruler), c.lines);
    EXPECT_EQ(textdoc::text(), c.after);
    // A second layout changes nothing: the soft line ends are already true.
    EXPECT_EQ(layout_all(c.ruler), c.lines);
    EXPECT_EQ(textdoc::text(), c.after);
}

const std::string dots15(15, '.');
const std::string dots10(10, '.');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layout, Flow, testing::Values(
    FlowCase{"WrapMidWord", "hello world\r", ruler(0, 126, 9),
             {"hello ", "world<", "$"}, "hello \nworld\r\n\x1a"},
    FlowCase{"TrailingBlanksStay", "ab cd     ef\r", ruler(0, 126, 5),
             {"ab cd     ", "ef<", "$"}, "ab cd     \nef\r\n\x1a"},
    FlowCase{"LongWordCutAtMargin", "abcdefghijklmno\r", ruler(0, 126, 9),
             {"abcdefghij", "klmno<", "$"}, "abcdefghij\nklmno\r\n\x1a"},
    // A break right after the left margin would leave an empty line: cut instead.
    FlowCase{"BreakAtLeftMarginCuts", " bcdefghijkl\r", ruler(0, 126, 9),
             {" bcdefghij", "kl<", "$"}, " bcdefghij\nkl\r\n\x1a"},
    FlowCase{"OneLetterThenLongWordWraps", "a bcdefghijkl\r", ruler(0, 126, 9),
             {"a ", "bcdefghijk", "l<", "$"}, "a \nbcdefghijk\nl\r\n\x1a"},
    FlowCase{"HyphenIsABreak", "abc-defgh\r", ruler(0, 126, 6),
             {"abc-", "defgh<", "$"}, "abc-\ndefgh\r\n\x1a"},
    FlowCase{"ParagraphBeginning15", "x\raaaa bbbb cccc dddd\r", ruler(10, 15, 30),
             {dots15 + "x<", dots15 + "aaaa bbbb cccc ", dots10 + "dddd<", dots15 + "$"},
             "x\r\naaaa bbbb cccc \ndddd\r\n\x1a"},
    // The document's first line begins a paragraph too.
    FlowCase{"FirstLineBeginsAParagraph", "aaaa\r", ruler(10, 15, 30),
             {dots15 + "aaaa<", dots15 + "$"}, "aaaa\r\n\x1a"},
    FlowCase{"ParagraphBeginningNone", "x\raaaa bbbb cccc dddd\r", ruler(10, 126, 30),
             {dots10 + "x<", dots10 + "aaaa bbbb cccc dddd<", dots10 + "$"},
             "x\r\naaaa bbbb cccc dddd\r\n\x1a"},
    FlowCase{"TabToNextStop", "abc\tdef\r", ruler(0, 126, 60, {8, 16}),
             {"abc>....def<", "$"}, "abc\tdef\r\n\x1a"},
    FlowCase{"TabsInTurn", "a\tb\tc\r", ruler(0, 126, 60, {8, 16}),
             {"a>......b>......c<", "$"}, "a\tb\tc\r\n\x1a"},
    FlowCase{"TabStopAtRightMarginUnused", "abcdefghi\tz\r", ruler(0, 126, 30, {8, 30}),
             {"abcdefghi>z<", "$"}, "abcdefghi\tz\r\n\x1a"},
    // A tab left of the left margin with no stop beyond it goes to the margin.
    FlowCase{"HangingIndentTab", "\tx\r", ruler(10, 5, 30),
             {".....>....x<", ".....$"}, "\tx\r\n\x1a"},
    FlowCase{"SyllableDivision", "ab de\x90" "fgh\x90ijk\r", ruler(0, 126, 9),
             {"ab defgh=", "ijk<", "$"}, "ab de\x90" "fgh\n\x90ijk\r\n\x1a"},
    // A mark right after a blank divides nothing: the line just ends there.
    FlowCase{"SyllableAfterBlank", "abcd \x90" "efghij\r", ruler(0, 126, 7),
             {"abcd ", "efghij<", "$"}, "abcd \n\x90" "efghij\r\n\x1a"},
    FlowCase{"SyllableAfterHyphen", "abc-\x90" "defgh\r", ruler(0, 126, 6),
             {"abc-", "defgh<", "$"}, "abc-\n\x90" "defgh\r\n\x1a"},
    FlowCase{"CentredSevenLetters", "\x0b" "CExample\r", ruler(0, 126, 69),
             {"^C" + std::string(29, '.') + "Example<", "$"}, "\x0b" "CExample\r\n\x1a"},
    FlowCase{"CentredWithinMargins", "\x0b" "cab\r", ruler(10, 126, 19),
             {"^c" + std::string(12, '.') + "ab<", dots10 + "$"}, "\x0b" "cab\r\n\x1a"},
    FlowCase{"CentringLineWithTab", "\x0b" "Ca\tb\r", ruler(5, 126, 69, {20}),
             {".....^Ca>" + std::string(11, '.') + "b<", ".....$"}, "\x0b" "Ca\tb\r\n\x1a"},
    FlowCase{"CentringLineTooLong", "\x0b" "Cabcd\r", ruler(2, 126, 5),
             {"..^Cab", "..cd<", "..$"}, "\x0b" "Cab\ncd\r\n\x1a"},
    FlowCase{"ContinuationStatement", "\x0b" "CD:x\r", ruler(5, 126, 69),
             {"^CD:x<", ".....$"}, "\x0b" "CD:x\r\n\x1a"},
    // Other format lines start at column 0 and wrap at the ruler's right margin.
    FlowCase{"FormatLineAtColumn0", "\x0b" "PN 1 2 3 45\rnx\r", ruler(5, 8, 10),
             {"^PN 1 2 3 ", ".....45<", "........nx<", "........$"},
             "\x0b" "PN 1 2 3 \n45\r\nnx\r\n\x1a"},
    // A ruler line runs to column 126 whatever the ruler, and is cut, not wrapped.
    FlowCase{"RulerLineCutAt126", "\x0bL" + std::string(120, '-') + "TTTTTTTT\r",
             ruler(0, 126, 60),
             {"^L" + std::string(120, '-') + "TTTTT", "TTT<", "$"},
             "\x0bL" + std::string(120, '-') + "TTTTT\nTTT\r\n\x1a"},
    FlowCase{"LimitOf136Cells", std::string(140, 'x') + "\r", ruler(0, 126, 200),
             {std::string(136, 'x'), "xxxx<", "$"}, std::string(136, 'x') + "\nxxxx\r\n\x1a"},
    // A right margin left of the left margin: each line still takes one
    // character (and the blanks after it), so the layout moves on.
    FlowCase{"RightMarginLeftOfLeft", "ab cd\r", ruler(10, 126, 2),
             {dots10 + "a", dots10 + "b ", dots10 + "c", dots10 + "d<", dots10 + "$"},
             "a\nb \nc\nd\r\n\x1a"},
    FlowCase{"RightMarginAtLeft", "ab\r", ruler(10, 126, 10),
             {dots10 + "a", dots10 + "b<", dots10 + "$"}, "a\nb\r\n\x1a"},
    // A paragraph beginning right of the right margin: its line takes one character.
    FlowCase{"ParagraphBeginningRightOfRightMargin", "abc\r", ruler(1, 9, 7),
             {std::string(9, '.') + "a", ".bc<", std::string(9, '.') + "$"},
             "a\nbc\r\n\x1a"},
    // A left margin beyond the 136 cells: the fill leaves room for one character.
    FlowCase{"LeftMarginBeyondTheCells", "ab\r", ruler(200, 126, 250),
             {std::string(135, '.') + "a", std::string(135, '.') + "b", std::string(135, '.') + "<",
              std::string(135, '.') + "$"},
             "a\nb\n\r\n\x1a"},
    FlowCase{"OldSoftBreaksRemoved", "ab\ncd\n\nef\r", ruler(0, 126, 60),
             {"abcdef<", "$"}, "abcdef\r\n\x1a"},
    FlowCase{"EmptyDocument", "", ruler(0, 126, 60), {"$"}, "\x1a"}),
    [](const testing::TestParamInfo<FlowCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(Layout, EndByteGetsAnLfBehindIt) {
    textdoc::load("ab");
    layout_all(ruler(0, 126, 60));
    EXPECT_EQ(textdoc::raw(), "\nab\x1a\n\x1a\x1a");
    layout_all(ruler(0, 126, 60));
    EXPECT_EQ(textdoc::raw(), "\nab\x1a\n\x1a\x1a");
    EXPECT_EQ(textdoc::char_at(text::marks[text::next_line]), text::ch_end);
}

// A mark on free bytes reads the cell after them. When the layout stores the
// line end in front of that cell, the mark stays with the cell, also when
// the free run before it spans whole blocks (as a cut leaves it until the
// store is compacted).
TEST(Layout, AMarkOnALongFreeRunKeepsItsCellWhenTheLineEndGoesIn) {
    ASSERT_TRUE(store_test::fresh_store());
    const auto b = store_test::craft({"\nab", "", "", "...cd\r\x1a\x1a\x1a"});
    const text::Pos c = text::Pos(b[3] + text::block_first + 3);
    text::marks[text::save_pos] = text::Pos(b[1] + text::block_first + 10);
    editor::work.pos = text::marks[text::save_pos];
    ASSERT_EQ(text::get_char(editor::work), 'c');
    text::marks[text::line_pos] = c;
    editor::rulers.cur_ruler = ruler(0, 126, 60);
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "cd<");
    EXPECT_EQ(store_test::raw_text(), "\nab\ncd\r\n");
    editor::work.pos = text::marks[text::save_pos];
    EXPECT_EQ(text::get_char(editor::work), 'c');
}

// Free bytes and block ends inside a line change nothing of its layout: the
// same text, split at every place (a free run up to the end of block 0, the
// rest after free bytes in block 1), gives the same lines, cursor columns
// and soft line end, with the cursor on each character in turn.
TEST(Layout, ALineReadsTheSameAcrossFreeBytesAndBlockEnds) {
    const std::string text = "ab cd efgh ijk";
    const std::vector<std::string> lines = {"ab cd efgh ", "ijk<", "$"};
    const unsigned first_line = 11; // characters on the first line
    for (unsigned split = 1; split < text.size(); ++split)
        for (unsigned tail : {0u, 1u, 7u, 8u, 9u}) { // characters at the end of block 0
            const unsigned cut = std::min<unsigned>(split + tail, unsigned(text.size()));
            for (unsigned cursor = 0; cursor < text.size(); ++cursor) {
                SCOPED_TRACE("split " + std::to_string(split) + ", tail " + std::to_string(tail) +
                             ", cursor " + std::to_string(cursor));
                ASSERT_TRUE(store_test::fresh_store());
                const auto b = store_test::craft(
                    {"\n" + text.substr(0, split) + "|.|" + text.substr(split, cut - split),
                     "..." + text.substr(cut) + "\r\x1a\x1a\x1a"});
                text::marks[text::doc_start] = text::Pos(b[0] + text::block_first + 1);
                text::marks[text::edit_pos] = textdoc::cell_pos(cursor);
                ASSERT_EQ(textdoc::char_at(text::marks[text::edit_pos]), uint8_t(text[cursor]));
                editor::rulers.cur_ruler = ruler(0, 126, 9);
                text::marks[text::line_pos] = text::marks[text::doc_start];
                for (unsigned line = 0; line < 2; ++line) {
                    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
                    EXPECT_EQ(cells_text(editor::edit_cells), lines[line]);
                    const bool here = (cursor < first_line) == (line == 0);
                    EXPECT_EQ(editor::cursor_col,
                              here ? cursor - (line ? first_line : 0) : editor::col_none);
                    text::marks[text::line_pos] = text::marks[text::next_line];
                }
                EXPECT_EQ(store_test::raw_text(), "\nab cd efgh \nijk\r\n");
                EXPECT_EQ(textdoc::char_at(text::marks[text::edit_pos]), uint8_t(text[cursor]));
            }
        }
}

TEST(Layout, WordsFlowBackAfterADeletion) {
    textdoc::load("ab cd ef gh ij\r");
    const Ruler r = ruler(0, 126, 9);
    EXPECT_EQ(layout_all(r), (std::vector<std::string>{"ab cd ef ", "gh ij<", "$"}));
    EXPECT_EQ(textdoc::text(), "ab cd ef \ngh ij\r\n\x1a");
    editor::work.pos = textdoc::cell_pos(3);
    for (int i = 0; i < 3; ++i)
        text::delete_cell(editor::work); // "cd "
    EXPECT_EQ(layout_all(r), (std::vector<std::string>{"ab ef gh ", "ij<", "$"}));
    EXPECT_EQ(textdoc::text(), "ab ef gh \nij\r\n\x1a");
}

TEST(Layout, TypingPastTheMarginMovesTheWord) {
    textdoc::load("abc defg\r");
    const Ruler r = ruler(0, 126, 7);
    EXPECT_EQ(layout_all(r), (std::vector<std::string>{"abc defg<", "$"}));
    editor::work.pos = textdoc::cell_pos(8); // before the CR
    text::insert_byte(editor::work, 'h');
    EXPECT_EQ(layout_all(r), (std::vector<std::string>{"abc ", "defgh<", "$"}));
    EXPECT_EQ(textdoc::text(), "abc \ndefgh\r\n\x1a");
}

TEST(Layout, CursorColumnOnlyOnItsLine) {
    textdoc::load("hello world\r");
    text::marks[text::edit_pos] = textdoc::cell_pos(8); // the "r"
    editor::rulers.cur_ruler = ruler(0, 126, 9);
    text::marks[text::line_pos] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(editor::cursor_col, editor::col_none);
    EXPECT_EQ(editor::first_break, 5u);
    text::marks[text::line_pos] = text::marks[text::next_line];
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(editor::cursor_col, 2u);
    EXPECT_EQ(editor::first_break, 0u);
    EXPECT_EQ(editor::cell_count, 6u);
}

TEST(Layout, CursorOnTheOverflowingCharacterIsOnTheNextLine) {
    textdoc::load("abcdefghijkl\r");
    text::marks[text::edit_pos] = textdoc::cell_pos(10); // first cell past the margin
    editor::rulers.cur_ruler = ruler(0, 126, 9);
    text::marks[text::line_pos] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(editor::cell_count, 10u);
    EXPECT_EQ(editor::cursor_col, editor::col_none);
    EXPECT_EQ(text::marks[text::next_line], text::marks[text::edit_pos]);
}

TEST(Layout, ColumnModePlacesTheCursor) {
    struct Row {
        uint16_t column;
        uint16_t cursor;
        char ch;
    };
    for (const Row& row : {Row{0, 0, 'a'}, Row{2, 2, 'c'}, Row{3, 3, '\t'}, Row{5, 8, 'd'},
                           Row{10, 10, 'f'}, Row{40, 11, '\r'}}) {
        textdoc::load("abc\tdef\r");
        editor::rulers.cur_ruler = ruler(0, 126, 60, {8});
        text::marks[text::line_pos] = text::marks[text::doc_start];
        editor::layout_line(editor::lay_column, core::settings.win_bottom, row.column);
        EXPECT_EQ(editor::cursor_col, row.cursor) << "column " << row.column;
        EXPECT_EQ(textdoc::char_at(text::marks[text::edit_pos]), uint8_t(row.ch))
            << "column " << row.column;
    }
}

TEST(Layout, ColumnBeyondAWrappedLineTakesItsLastCharacter) {
    textdoc::load("ab cd efgh\r");
    editor::rulers.cur_ruler = ruler(0, 126, 7);
    text::marks[text::line_pos] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_column, core::settings.win_bottom, 7);
    EXPECT_EQ(cells_text(editor::edit_cells), "ab cd ");
    EXPECT_EQ(editor::cursor_col, 5u);
    EXPECT_EQ(text::marks[text::edit_pos], textdoc::cell_pos(5));
}

TEST(Layout, ModesTakeTheirLineRulerAndCells) {
    const core::Settings& s = core::settings;
    textdoc::load("one two\rthree four\rfive six\r");
    text::marks[text::top_line] = textdoc::cell_pos(0);
    text::marks[text::pen_line] = textdoc::cell_pos(8);
    text::marks[text::line_pos] = textdoc::cell_pos(19);
    editor::rulers.top_ruler = ruler(1, 126, 60);
    editor::rulers.pen_ruler = ruler(2, 126, 60);
    editor::rulers.cur_ruler = ruler(3, 126, 60);
    editor::rulers.print_ruler = ruler(4, 126, 60);

    editor::layout_line(editor::lay_row, s.win_top, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), ".one two<");
    EXPECT_EQ(text::marks[text::lay_pos], text::marks[text::top_line]);
    EXPECT_EQ(text::marks[text::next_line], text::marks[text::pen_line]);
    editor::layout_line(editor::lay_row, s.win_penult, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "..three four<");
    editor::layout_line(editor::lay_row, s.win_bottom, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "...five six<");

    // Print mode fills line_cells only and leaves the cursor column alone.
    editor::cursor_col = 77;
    editor::layout_line(editor::lay_print, 0, 0);
    EXPECT_EQ(cells_text(editor::line_cells), "....five six<");
    EXPECT_EQ(cells_text(editor::edit_cells), "...five six<");
    EXPECT_EQ(editor::cursor_col, 77u);

    // Mode 3 starts at work.pos and takes the top ruler.
    editor::work.pos = textdoc::cell_pos(8);
    editor::layout_line(editor::lay_work, s.win_top, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), ".three four<");
    EXPECT_EQ(editor::work.pos, text::marks[text::next_line]);
    EXPECT_EQ(textdoc::char_at(editor::work.pos), 'f');
}

TEST(Layout, FirstBreakOnlyOnTheEditingRow) {
    textdoc::load("ab cd\r");
    editor::first_break = 99;
    editor::rulers.top_ruler = ruler(0, 126, 60);
    text::marks[text::top_line] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_row, core::settings.win_top, 0);
    EXPECT_EQ(editor::first_break, 99u);
    editor::rulers.cur_ruler = ruler(0, 126, 60);
    text::marks[text::line_pos] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(editor::first_break, 2u);
}

TEST(Layout, LineStartOnAnLfAndMissingLfs) {
    // A line start on an LF moves past it; a line without an LF before it gets one.
    textdoc::load("ab\r\ncd\r");
    text::marks[text::line_pos] = textdoc::cell_pos(2); // the CR: a line start without LF
    editor::rulers.cur_ruler = ruler(0, 126, 60);
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "<");
    EXPECT_EQ(textdoc::text(), "ab\n\r\ncd\r\x1a");

    text::marks[text::line_pos] = textdoc::cell_pos(4); // the LF before "cd"
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "cd<");
    EXPECT_EQ(textdoc::char_at(text::marks[text::lay_pos]), 'c');
}

TEST(Layout, MarksOnFreeBytesLeaveTheInsertedLf) {
    // save_pos designates "d" through the free byte left by a deleted "X";
    // the soft line end stored in that byte must not capture the mark.
    textdoc::load("abc Xdefg\r");
    editor::work.pos = textdoc::cell_pos(4);
    const text::Pos freed = editor::work.pos;
    text::delete_cell(editor::work);
    text::marks[text::save_pos] = freed;
    ASSERT_EQ(textdoc::char_at(freed), 'd');
    EXPECT_EQ(layout_all(ruler(0, 126, 4)), (std::vector<std::string>{"abc ", "defg<", "$"}));
    EXPECT_EQ(textdoc::text(), "abc \ndefg\r\n\x1a");
    EXPECT_EQ(textdoc::char_at(text::marks[text::save_pos]), 'd');
    EXPECT_EQ(textdoc::char_at(text::marks[text::edit_pos]), 'a');
}

TEST(Layout, RulerLineStashHiddenOnlyOnTheEditingRow) {
    // Stash attributes on a ruler line: kept on other rows, emptied (80h) on
    // the editing row; the cells are never wrapped at the ruler's margin.
    const std::string doc = "\x0b\x85L\x82-\x83-T\r";
    textdoc::load(doc);
    editor::rulers.top_ruler = ruler(0, 126, 3);
    text::marks[text::top_line] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_row, core::settings.win_top, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "^L--T<");
    EXPECT_EQ(textdoc::text(), doc + "\n\x1a");
    EXPECT_EQ(editor::edit_cells[1].attr, 0x85);

    editor::rulers.cur_ruler = ruler(0, 126, 3);
    text::marks[text::line_pos] = text::marks[text::doc_start];
    editor::layout_line(editor::lay_row, core::settings.win_bottom, 0);
    EXPECT_EQ(cells_text(editor::edit_cells), "^L--T<");
    EXPECT_EQ(textdoc::text(), "\x0b\x80L\x80-\x80-T\r\n\x1a");
    EXPECT_EQ(editor::edit_cells[1].attr, 0x80);
}

TEST(Layout, CharacterTests) {
    for (int ch = 0; ch < 256; ++ch) {
        const bool blank = ch == ' ' || ch == '\t' || ch == '-' || ch == 0x02;
        const bool end = ch == 0x0D || ch == 0x1A;
        EXPECT_EQ(editor::is_blank(uint8_t(ch)), blank ? 1u : 0u) << ch;
        EXPECT_EQ(editor::is_hard_end(uint8_t(ch)), end ? 1u : 0u) << ch;
    }
}

} // namespace
