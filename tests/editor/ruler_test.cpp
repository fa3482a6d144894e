// Rulers: the reset from the parameters, ruler lines read into a ruler with
// their stash written, the stash read back, and the window's three rulers
// carried past a ruler line, over real text stores.
#include <gtest/gtest.h>

#include "support/rulers.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/params.h"
#include "core/settings.h"
#include "editor/layout.h"
#include "editor/ruler.h"
#include "editor/window.h"
#include "support/textdoc.h"
#include "text/store.h"

namespace editor {

bool operator==(const Ruler& a, const Ruler& b) {
    if (a.left != b.left || a.para != b.para || a.right != b.right) return false;
    for (unsigned i = 0; i < 21; ++i) {
        if (a.tabs[i] != b.tabs[i]) return false;
        if (a.tabs[i] == ruler_tab_end) return true;
    }
    return true;
}

void PrintTo(const Ruler& r, std::ostream* os) {
    *os << "{" << int(r.left) << ", " << int(r.para) << ", " << int(r.right) << ", {";
    for (unsigned i = 0; i < 21 && r.tabs[i] != ruler_tab_end; ++i)
        *os << (i ? ", " : "") << int(r.tabs[i]);
    *os << "}}";
}

} // namespace editor

namespace {

using editor::Ruler;

using test::ruler;

std::vector<uint8_t> columns(uint8_t from, uint8_t to) {
    std::vector<uint8_t> v;
    for (unsigned c = from; c <= to; ++c)
        v.push_back(uint8_t(c));
    return v;
}

void set_params(uint16_t left, uint16_t para, uint16_t right, std::vector<uint8_t> tabs,
                bool ended = true) {
    core::params.left_margin = left;
    core::params.para_begin = para;
    core::params.right_margin = right;
    for (unsigned i = 0; i < 21; ++i)
        core::params.tabs[i] = 0;
    for (unsigned i = 0; i < tabs.size(); ++i)
        core::params.tabs[i] = tabs[i];
    if (ended) core::params.tabs[tabs.size()] = 0xFF;
}

struct ResetCase {
    const char* name;
    uint16_t left, para, right;
    std::vector<uint8_t> tabs;
    Ruler editor_ruler;
    Ruler print;
};
// A failing case is named by its name alone.
void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class Reset : public testing::TestWithParam<ResetCase> {};

TEST_P(Reset, EditorAndPrintRulers) {
    const ResetCase& c = GetParam();
    set_params(c.left, c.para, c.right, c.tabs);
    editor::reset_rulers();
    EXPECT_EQ(editor::rulers.top_ruler, c.editor_ruler);
    EXPECT_EQ(editor::rulers.pen_ruler, c.editor_ruler);
    EXPECT_EQ(editor::rulers.cur_ruler, c.editor_ruler);
    EXPECT_EQ(editor::rulers.print_ruler, c.print);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rulers, Reset, testing::Values(
    ResetCase{"OnScreen", 10, 15, 70, {20, 30}, ruler(10, 15, 70, {20, 30}),
              ruler(10, 15, 70, {20, 30})},
    // Narrower than the screen but right of it: shifted by left - 1.
    ResetCase{"Shifted30To100", 30, 126, 100, {40, 50}, ruler(1, 126, 71, {11, 21}),
              ruler(30, 126, 100, {40, 50})},
    ResetCase{"ShiftedParagraph", 30, 35, 100, {}, ruler(1, 6, 71), ruler(30, 35, 100)},
    // Columns that would fall left of the screen: the paragraph beginning
    // goes to column 0, tabs there are dropped.
    ResetCase{"ShiftedLeftOfScreen", 30, 20, 100, {10, 29, 31}, ruler(1, 0, 71, {0, 2}),
              ruler(30, 20, 100, {10, 29, 31})},
    ResetCase{"WiderThanScreen", 10, 126, 100, {50}, ruler(10, 126, 100, {50}),
              ruler(10, 126, 100, {50})},
    ResetCase{"Right79NotShifted", 5, 126, 79, {}, ruler(5, 126, 79), ruler(5, 126, 79)},
    // Margins entered the wrong way round are kept as they are, not shifted
    // (a shift by the left margin would wrap the right one round to 252).
    ResetCase{"RightLeftOfLeftNotShifted", 90, 126, 85, {95}, ruler(90, 126, 85, {95}),
              ruler(90, 126, 85, {95})}),
    [](const testing::TestParamInfo<ResetCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(Rulers, ResetTakesAtMostTwentyTabs) {
    // A record never edited holds 21 zero bytes: twenty tabs at column 0.
    set_params(0, 126, 60, columns(1, 21), false);
    editor::reset_rulers();
    EXPECT_EQ(editor::rulers.cur_ruler, ruler(0, 126, 60, columns(1, 20)));
    set_params(0, 126, 60, {}, false);
    editor::reset_rulers();
    EXPECT_EQ(editor::rulers.print_ruler, ruler(0, 126, 60, std::vector<uint8_t>(20, 0)));
}

TEST(Rulers, IsRulerLine) {
    struct Row {
        const char* doc;
        uint16_t yes;
    };
    for (const Row& row :
         {Row{"\x0bL---R\r", 1}, Row{"\x0bl-\r", 1}, Row{"\x0bT\r", 1}, Row{"\x0bt--\r", 1},
          Row{"\x0b---\r", 1}, Row{"\x0bL\r", 1}, Row{"\x0bLS 2\r", 0}, Row{"\x0bls\r", 0},
          Row{"\x0bPN\r", 0}, Row{"\x0b\r", 0}, Row{"L---\r", 0}, Row{"\x0b\x85L\x82-\r", 1}}) {
        textdoc::load(row.doc);
        editor::work.pos = textdoc::cell_pos(2);
        const text::Pos before = editor::work.pos;
        EXPECT_EQ(editor::is_ruler_line(text::marks[text::doc_start]), row.yes)
            << testing::PrintToString(std::string(row.doc));
        EXPECT_EQ(editor::work.pos, before);
        EXPECT_EQ(editor::work.ch, textdoc::char_at(before));
    }
}

// The ruler in effect before the ruler lines of the cases below.
const Ruler before = ruler(1, 126, 79, {8, 16});

struct ReadCase {
    const char* name;
    std::string pattern; // after the 0Bh
    std::string corrected;
    Ruler read;
};
// A failing case is named by its name alone.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class Read : public testing::TestWithParam<ReadCase> {};

TEST_P(Read, PatternStashAndRestore) {
    const ReadCase& c = GetParam();
    textdoc::load("\x0b" + c.pattern + "\rtext\r");
    text::marks[text::ruler_pos] = text::marks[text::doc_start];
    const text::Pos text_line = textdoc::cell_pos(unsigned(c.pattern.size()) + 2);
    editor::work.pos = text_line;
    Ruler r = before;
    editor::rulers.changed = 0;
    editor::read_ruler(r);
    EXPECT_EQ(r, c.read);
    EXPECT_EQ(editor::rulers.changed, 1);
    EXPECT_EQ(textdoc::plain(), "\x0b" + c.corrected + "\rtext\r\x1a");
    EXPECT_EQ(textdoc::char_at(editor::work.pos), 't');

    editor::rulers.changed = 0;
    editor::rpmts(r);
    EXPECT_EQ(r, before);
    EXPECT_EQ(editor::rulers.changed, 1);
    EXPECT_EQ(textdoc::char_at(editor::work.pos), 't');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rulers, Read, testing::Values(
    ReadCase{"MarginsParagraphTab", "-----L----P-----T-----R", "-----L----P-----T-----R",
             ruler(6, 11, 23, {17})},
    ReadCase{"LowerCase", "l--t--r-p", "l--t--r-p", ruler(1, 9, 7, {4})},
    // The stash of `before` needs five cells: "-" cells carry the rest.
    ReadCase{"ShortLineGetsDashes", "L", "L---", ruler(1, 126, 79)},
    ReadCase{"NoTabsNoParagraph", "-", "----", ruler(1, 126, 79)},
    ReadCase{"ForeignCharacters", "-L x.R", "-L??" "?R", ruler(2, 126, 6)},
    ReadCase{"TwentyFirstTab", std::string(21, 'T'), std::string(20, 'T') + "?",
             ruler(1, 126, 79, columns(1, 20))},
    ReadCase{"ParagraphBeyond126", std::string(129, '-') + "P", std::string(129, '-') + "P",
             ruler(1, 126, 79)}),
    [](const testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });
// clang-format on

// Stash bytes written by hand from the rules: each value v of the ruler as
// the attribute byte v | 80h of one cell, from the 0Bh cell on.
TEST(Rulers, StashAttributesHoldThePreviousRuler) {
    struct Case {
        const char* line;
        Ruler stashed;
        std::vector<int> attrs; // per cell from the 0Bh; -1: no attribute byte
        const char* plain;
    };
    const Case cases[] = {
        {"\x0b-----L----P-----T-----R\r",
         ruler(10, 126, 70, {20, 30}),
         {0x8A, 0xFE, 0xC6, 0x94, 0x9E, -1},
         "\x0b-----L----P-----T-----R\r"},
        // The ruler of the example line, stashed in a later short ruler line.
        {"\x0bL\r", ruler(6, 11, 23, {17}), {0x86, 0x8B, 0x97, 0x91, -1}, "\x0bL--\r"},
        {"\x0bL-R\r", ruler(1, 126, 127, {}), {0x81, 0xFE, 0xFF, -1}, "\x0bL-R\r"},
    };
    for (const Case& c : cases) {
        textdoc::load(c.line);
        text::marks[text::ruler_pos] = text::marks[text::doc_start];
        Ruler r = c.stashed;
        editor::read_ruler(r);
        EXPECT_EQ(textdoc::plain(), std::string(c.plain) + "\x1a");
        for (unsigned i = 0; i < c.attrs.size(); ++i)
            EXPECT_EQ(int(textdoc::attr_at(textdoc::cell_pos(i))), c.attrs[i] < 0 ? 0 : c.attrs[i])
                << c.line << " cell " << i;
        editor::rpmts(r);
        EXPECT_EQ(r, c.stashed);
    }
}

// A value the seven bits cannot hold: its cell holds 127 and the extension
// after the ending cell gives it as (a - 1) * 127 + (b - 1).
TEST(Rulers, ValuesBeyondSevenBitsGoToTheExtension) {
    textdoc::load("\x0bL-R\r");
    text::marks[text::ruler_pos] = text::marks[text::doc_start];
    Ruler r = ruler(0, 126, 200);
    editor::read_ruler(r);
    // 0 -> 127 (a 1, b 1); 200 -> 127 (a 2, b 74); the ending cell 80h.
    const std::vector<int> expect = {0xFF, 0xFE, 0xFF, 0x80, 0x81, 0x81, 0x82, 0xCA};
    EXPECT_EQ(textdoc::plain(), "\x0bL-R----\r\x1a");
    for (unsigned i = 0; i < expect.size(); ++i)
        EXPECT_EQ(int(textdoc::attr_at(textdoc::cell_pos(i))), expect[i]) << "cell " << i;
    editor::rpmts(r);
    EXPECT_EQ(r, ruler(0, 126, 200));
}

TEST(Rulers, WideRulersAndMarginZeroRestoreExactly) {
    for (const Ruler& wide :
         {ruler(0, 0, 0, {0}), ruler(0, 126, 200, {1, 124, 125, 126, 127, 200, 251, 252, 254}),
          ruler(255, 255, 255), ruler(124, 125, 251, {252})}) {
        textdoc::load("\x0bL-R\r");
        text::marks[text::ruler_pos] = text::marks[text::doc_start];
        Ruler r = wide;
        editor::read_ruler(r);
        EXPECT_EQ(r.left, 1);
        EXPECT_EQ(r.right, 3);
        editor::rpmts(r);
        EXPECT_EQ(r, wide);
    }
}

TEST(Rulers, ShorterStashEndsBeforeAnOlderLongerOne) {
    textdoc::load("\x0bL" + std::string(60, '-') + "R\r");
    text::marks[text::ruler_pos] = text::marks[text::doc_start];
    Ruler r = ruler(0, 126, 79, columns(3, 22));
    editor::read_ruler(r);
    const Ruler narrow = ruler(5, 126, 60);
    r = narrow;
    editor::read_ruler(r);
    editor::rpmts(r);
    EXPECT_EQ(r, narrow);
}

TEST(Rulers, SoftLineEndInsideTheRulerLine) {
    textdoc::load("\x0bL\n--R\r");
    text::marks[text::ruler_pos] = text::marks[text::doc_start];
    Ruler r = before;
    editor::read_ruler(r);
    EXPECT_EQ(r, ruler(1, 126, 4));
    // The LF carries no stash: no attribute byte in front of it.
    const std::string t = textdoc::text();
    const size_t lf = t.find('\n');
    ASSERT_NE(lf, std::string::npos);
    EXPECT_EQ(uint8_t(t[lf - 1]), 'L');
    editor::rpmts(r);
    EXPECT_EQ(r, before);
}

TEST(Rulers, LinesThatAreNotRulerLinesOrHoldNoStash) {
    // Not a ruler line: nothing is read, written or raised.
    textdoc::load("\x0bLS 2\r");
    text::marks[text::ruler_pos] = text::marks[text::doc_start];
    Ruler r = before;
    editor::rulers.changed = 0;
    editor::read_ruler(r);
    editor::rpmts(r);
    EXPECT_EQ(r, before);
    EXPECT_EQ(editor::rulers.changed, 0);
    EXPECT_EQ(textdoc::text(), "\x0bLS 2\r\x1a");
    // A ruler line never stashed: the ruler stays as it is.
    textdoc::load("\x0bL--R\r");
    text::marks[text::ruler_pos] = text::marks[text::doc_start];
    editor::rpmts(r);
    EXPECT_EQ(r, before);
    EXPECT_EQ(editor::rulers.changed, 0);
}

// The window passes a ruler line downwards and comes back: the lines below
// it take its ruler, and the ruler before it comes back exactly.
TEST(Rulers, WindowCarriesRulersPastARulerLine) {
    const core::Settings& s = core::settings;
    textdoc::load("first\r\x0b-----L----P-----T-----R\raaaa bbbb cccc dddd\r");
    // Positions are taken afresh each time: writing a stash moves bytes.
    auto first = [] { return textdoc::cell_pos(0); };
    auto rule = [] { return textdoc::cell_pos(6); };
    auto body = [] { return textdoc::cell_pos(6 + 25); };
    ASSERT_EQ(textdoc::char_at(body()), 'a');
    const Ruler start = ruler(0, 126, 69, {8});
    editor::rulers.top_ruler = editor::rulers.pen_ruler = editor::rulers.cur_ruler = start;

    // Two text rows: "first" above the ruler line on the editing row.
    editor::win.blank_rows = uint16_t(s.win_bottom - s.win_top - 1);
    text::marks[text::pen_line] = first();
    text::marks[text::line_pos] = rule();
    editor::set_all();
    EXPECT_EQ(editor::rulers.cur_ruler, ruler(6, 11, 23, {17}));
    EXPECT_EQ(editor::rulers.pen_ruler, start);
    EXPECT_EQ(editor::rulers.changed, 0);

    // Moved down: the body is laid out with the ruler line's ruler.
    editor::win.blank_rows = uint16_t(s.win_bottom - s.win_top - 2);
    text::marks[text::top_line] = first();
    text::marks[text::pen_line] = rule();
    text::marks[text::line_pos] = body();
    editor::layout_line(editor::lay_row, s.win_bottom, 0);
    EXPECT_EQ(editor::cell_count, 21u);
    EXPECT_EQ(editor::edit_cells[11].ch, 'a');
    text::marks[text::line_pos] = text::marks[text::next_line];
    editor::layout_line(editor::lay_row, s.win_bottom, 0);
    EXPECT_EQ(editor::edit_cells[6].ch, 'c');

    // One more line down and back: the ruler line leaves and re-enters the
    // row above the editing line.
    editor::rulers.pen_ruler = start;
    text::marks[text::line_pos] = body();
    editor::set_all();
    EXPECT_EQ(editor::rulers.pen_ruler, ruler(6, 11, 23, {17}));
    editor::res_all();
    EXPECT_EQ(editor::rulers.pen_ruler, start);

    // Back up onto the ruler line as the editing line.
    editor::win.blank_rows = uint16_t(s.win_bottom - s.win_top - 1);
    text::marks[text::pen_line] = first();
    text::marks[text::line_pos] = rule();
    editor::res_all();
    EXPECT_EQ(editor::rulers.cur_ruler, start);
    EXPECT_EQ(editor::rulers.changed, 0);
}

// Lays out the lines from the one at p to the end of the document with
// cur_ruler as editing lines; each must start after the one before. Returns
// the number of lines, 0 when a line did not move on or there were too many.
unsigned layout_to_end(text::Pos p, unsigned most) {
    const core::Settings& s = core::settings;
    text::marks[text::line_pos] = p;
    for (unsigned n = 1; n <= most; ++n) {
        editor::layout_line(editor::lay_row, s.win_bottom, 0);
        if (editor::edit_cells[editor::cell_count - 1].ch == text::ch_end) return n;
        if (text::marks[text::next_line] == text::marks[text::line_pos]) return 0;
        text::marks[text::line_pos] = text::marks[text::next_line];
    }
    return 0;
}

// A ruler line whose right margin stands left of its left margin: the ruler
// keeps both as read (its stash in a later ruler line holds them exactly),
// and the text below it is still laid out, one character a line.
TEST(Rulers, RightMarginLeftOfLeftMarginStillLaysOut) {
    textdoc::load("\x0b--R-------L\rhello world\r\x0bL--R\rend\r");
    const std::string plain = textdoc::plain();
    const Ruler start = ruler(0, 126, 69);
    Ruler r = start;
    text::marks[text::ruler_pos] = textdoc::cell_pos(0);
    editor::read_ruler(r);
    EXPECT_EQ(r, ruler(11, 126, 3));
    EXPECT_EQ(textdoc::plain(), plain); // the stash changes attribute bytes only

    editor::rulers.cur_ruler = r;
    // "hello " and "world": h e l l o-and-blank w o r l d-and-return, then
    // the ruler line after them (laid out from column 0), "end" one letter a
    // line, and the end byte.
    EXPECT_EQ(layout_to_end(textdoc::cell_pos(13), 40), 10u + 1u + 3u + 1u);
    EXPECT_EQ(textdoc::plain(), "\x0b--R-------L\r\nh\ne\nl\nl\no \nw\no\nr\nl\nd\r\n"
                                "\x0bL--R\r\ne\nn\nd\r\n\x1a");

    // The next ruler line stashes the reversed margins exactly and gives them back.
    const text::Pos second = textdoc::cell_pos(unsigned(textdoc::plain().find('\x0b', 1)));
    ASSERT_EQ(textdoc::char_at(second), 0x0b);
    text::marks[text::ruler_pos] = second;
    Ruler next = r;
    editor::read_ruler(next);
    EXPECT_EQ(next, ruler(1, 126, 4));
    editor::rpmts(next);
    EXPECT_EQ(next, ruler(11, 126, 3));
    text::marks[text::ruler_pos] = textdoc::cell_pos(0);
    editor::rpmts(r);
    EXPECT_EQ(r, start);
}

// Margins entered as parameters the wrong way round: the lines still move on.
TEST(Rulers, ParametersWithRightMarginLeftOfLeftStillLayOut) {
    set_params(10, 126, 2, {});
    editor::reset_rulers();
    EXPECT_EQ(editor::rulers.cur_ruler, ruler(10, 126, 2));
    textdoc::load("ab cd\r");
    EXPECT_EQ(layout_to_end(textdoc::cell_pos(0), 20), 5u);
    EXPECT_EQ(textdoc::text(), "a\nb \nc\nd\r\n\x1a");
    // Beyond the screen and reversed: unshifted, and laid out all the same.
    set_params(100, 126, 90, {});
    editor::reset_rulers();
    EXPECT_EQ(editor::rulers.cur_ruler, ruler(100, 126, 90));
    textdoc::load("xy\r");
    EXPECT_EQ(layout_to_end(textdoc::cell_pos(0), 20), 3u);
}

TEST(Rulers, FullWindowReadsTheTopRow) {
    textdoc::load("\x0bL--R\rtext\r");
    const Ruler start = ruler(0, 126, 69);
    editor::rulers.top_ruler = editor::rulers.pen_ruler = editor::rulers.cur_ruler = start;
    editor::win.blank_rows = 0;
    text::marks[text::top_line] = textdoc::cell_pos(0);
    text::marks[text::pen_line] = textdoc::cell_pos(6);
    text::marks[text::line_pos] = textdoc::cell_pos(6);
    editor::set_all();
    EXPECT_EQ(editor::rulers.top_ruler, ruler(1, 126, 4));
    EXPECT_EQ(editor::rulers.pen_ruler, start);
    EXPECT_EQ(editor::rulers.cur_ruler, start);
    editor::res_all();
    EXPECT_EQ(editor::rulers.top_ruler, start);
}

} // namespace
