// The text window painter: glyphs and classes of cells in screen memory, the
// page-start marker, the continued editing line over the ruler scale, the
// ANSI way read back through a terminal emulator (only changed cells sent, a
// waiting key stops it), the repaint after an edit and the extended rows.
#include <string>
#include <vector>

#include "editor/cursor.h"
#include "editor/window_fixture.h"

namespace {

using namespace wintest;

class Render : public WindowTest {};

TEST_F(Render, GlyphTable) {
    struct GlyphCase {
        uint8_t ch;
        uint16_t ansi, plain;
        uint8_t glyph;
    };
    settings.glyph_space = 0xFA;
    settings.glyph_tab = 0x1A;
    settings.glyph_return = 0x14;
    settings.glyph_end = 0x11;
    const GlyphCase cases[] = {
        {0x02, 0, 0, ' '},  {0x09, 0, 0, 0x1A}, {0x0B, 0, 0, 0x9F}, {0x0B, 0, 1, 'F'},
        {0xC3, 0, 0, 0x9F}, {0xC3, 1, 1, 'F'},  {0x0D, 0, 0, 0x14}, {0x1A, 0, 0, 0x11},
        {0x1D, 0, 0, 0x1D}, {0x1D, 0, 1, 0x1D}, {0x1D, 1, 0, 0xF7}, {0x1D, 1, 1, '~'},
        {0x20, 0, 0, 0xFA}, {0x2D, 0, 0, '-'},  {'a', 1, 1, 'a'},   {0x7F, 0, 0, 0x7F},
    };
    for (const GlyphCase& c : cases) {
        settings.ansi_mode = c.ansi;
        settings.plain_chars = c.plain;
        EXPECT_EQ(term::glyph_of(c.ch), c.glyph)
            << "character " << int(c.ch) << " ansi " << c.ansi << " plain " << c.plain;
    }
}

TEST_F(Render, CellsTakeTheirGlyphsAndClasses) {
    set_params(0, 126, 69, {8});
    open(std::string("a\tb c-d\x1d") + "\x81u\x88"
                                       "b\x90s\r\n");
    const int row = settings.win_bottom;
    EXPECT_EQ(row_text(row), "a>      b.c-d\x1d"
                             "ubs<");
    EXPECT_EQ(cell_attr(0, row), mono_normal);
    EXPECT_EQ(cell_attr(14, row), mono_under);
    EXPECT_EQ(cell_attr(15, row), mono_bright);
    EXPECT_EQ(cell_attr(16, row), mono_reverse) << "other attributes take the default class";
    EXPECT_EQ(cell_attr(17, row), mono_normal);
    EXPECT_EQ(cell_attr(18, row), mono_normal) << "blanks after the line";
}

TEST_F(Render, SpecialCharactersOffShowBlanks) {
    settings.glyph_space = settings.glyph_tab = settings.glyph_return = settings.glyph_end = ' ';
    set_params(0, 126, 69, {8});
    open("a b\tc\r\n");
    EXPECT_EQ(row_text(settings.win_bottom), "a b     c");
    editor::up_window();
    EXPECT_EQ(row_text(settings.win_bottom), "");
}

TEST_F(Render, FormatLinesShowTheMarkerReversedAndHideTheirStamps) {
    open(paragraphs({"a",
                     "\x0b"
                     "AP",
                     "\x0b"
                     "SL 4",
                     "\x0b"
                     "-L--R"}));
    for (int i = 0; i < 4; ++i)
        editor::up_window();
    // The window moved past all three: the stamps and the ruler stash are in
    // the attribute bytes of the text now.
    EXPECT_EQ(textdoc::attr_at(textdoc::cell_pos(4)), 0x80 | 1);
    EXPECT_EQ(textdoc::attr_at(textdoc::cell_pos(10)), 0x80 | 1);
    for (int r = 1; r <= 3; ++r) {
        const int row = settings.win_bottom - 4 + r;
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(cell_char(0, row), 'F');
        EXPECT_EQ(cell_attr(0, row), mono_reverse);
    }
    const int ap = settings.win_bottom - 3, sl = settings.win_bottom - 2;
    EXPECT_EQ(row_text(ap), "FAP<");
    EXPECT_EQ(cell_attr(1, ap), mono_normal);
    EXPECT_EQ(cell_attr(2, ap), mono_normal);
    EXPECT_EQ(row_text(sl), "FSL.4<");
    EXPECT_EQ(cell_attr(1, sl), mono_normal);
    EXPECT_EQ(cell_attr(2, sl), mono_normal);

    settings.plain_chars = 0;
    editor::dn_window();
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_line(settings.win_bottom, 0);
    EXPECT_EQ(cell_char(0, settings.win_bottom), 0x9F);
}

// Column 0 of the editing line marks the first line of a page when the
// line starts with a blank.
TEST_F(Render, PageStartMarker) {
    set_params(5, 126, 60, {});
    open(paragraphs({"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                     "eleven", "twelve"}));
    const int bottom = settings.win_bottom;
    EXPECT_EQ(cell_char(0, bottom), 0x1A);
    EXPECT_EQ(cell_attr(0, bottom), mono_bright_blink);
    EXPECT_EQ(row_text(bottom), "\x1a    one<");

    editor::up_window();
    EXPECT_EQ(cell_char(0, settings.win_penult), ' ') << "the marker does not travel up";
    EXPECT_EQ(cell_attr(0, settings.win_penult), mono_normal);
    EXPECT_EQ(cell_char(0, bottom), ' ');

    for (int i = 0; i < 9; ++i)
        editor::up_window();
    EXPECT_EQ(editor::win.cur_line, 1);
    EXPECT_EQ(row_text(bottom), "\x1a    eleven<");
    editor::dn_window();
    EXPECT_EQ(row_text(bottom), "     ten<");
    editor::dn_window();
    editor::up_window();
    editor::up_window();
    EXPECT_EQ(row_text(bottom), "\x1a    eleven<") << "coming back down onto the page start";

    editor::win.page_mode = 0;
    editor::layout_line(editor::lay_row, bottom, 0);
    editor::paint_line(bottom, 0);
    EXPECT_EQ(row_text(bottom), "     eleven<");

    // A line that starts with a character in column 0 shows no marker.
    SetUp();
    open("text\r\n");
    EXPECT_EQ(row_text(settings.win_bottom), "text<");
}

TEST_F(Render, ContinuedEditingLineCoversTheRulerScale) {
    set_params(0, 126, 120, {});
    const std::string long_line(100, 'w');
    open(paragraphs({"short", long_line, "end"}));
    editor::draw_ruler();
    const std::string scale = row_text(settings.win_bottom + 2);
    ASSERT_EQ(scale.substr(0, 12), "F.........1.");

    editor::up_window();
    const int bottom = settings.win_bottom;
    EXPECT_EQ(row_text(bottom), std::string(80, 'w'));
    EXPECT_EQ(row_text(bottom + 2), std::string(20, 'w') + "<");
    EXPECT_EQ(editor::render.ruler_hidden, 1);

    editor::up_window(); // a short line: the ruler comes back
    EXPECT_EQ(row_text(bottom), "end<");
    EXPECT_EQ(row_text(bottom + 2), scale);
    EXPECT_EQ(editor::render.ruler_hidden, 0);
    EXPECT_EQ(row_text(settings.win_penult), std::string(80, 'w'))
        << "other rows are cut at the right edge";

    editor::dn_window(); // back onto the long line
    EXPECT_EQ(row_text(bottom + 2), std::string(20, 'w') + "<");
    editor::dn_window();
    EXPECT_EQ(row_text(bottom), "short<");
    EXPECT_EQ(row_text(bottom + 2), scale);
}

TEST_F(Render, WideLineOnAnotherRowLeavesTheNextRowAlone) {
    set_params(0, 126, 120, {});
    open(paragraphs({std::string(100, 'w'), "next"}), 105);
    editor::layout_line(editor::lay_row, settings.win_penult, 0);
    editor::paint_line(settings.win_penult, 0);
    EXPECT_EQ(row_text(settings.win_penult), std::string(80, 'w'));
    EXPECT_EQ(row_text(settings.win_bottom), "next<");
}

TEST_F(Render, AfterEditMovesTheFirstWordUpWithTheCursor) {
    set_params(0, 126, 9, {});
    open("aaaa bbb xc dd\r\n", 9);
    ASSERT_EQ(editing_line(), "xc dd\r");
    EXPECT_EQ(editor::first_break, 2);
    editor::show_column(editor::cursor_col);
    editor::work.pos = marks[text::edit_pos];
    text::delete_cell(editor::work);
    editor::after_edit();
    EXPECT_EQ(textdoc::plain(), "aaaa bbb c \ndd\r\n\x1a");
    EXPECT_EQ(editing_line(), "aaaa bbb c ");
    EXPECT_EQ(editor::cursor_col, 9);
    EXPECT_EQ(row_text(settings.win_bottom), "aaaa.bbb.c.");
    EXPECT_EQ(row_text(settings.win_penult), "");
}

TEST_F(Render, AfterEditFollowsAWordThatWrapsDown) {
    set_params(0, 126, 9, {});
    open("aaaa bbb\r\n", 8);
    for (char c : std::string("ccc")) {
        editor::work.pos = marks[text::edit_pos];
        text::insert_cell(editor::work, 0, uint8_t(c));
    }
    editor::show_column(editor::cursor_col);
    editor::work.pos = marks[text::edit_pos];
    editor::after_edit();
    EXPECT_EQ(editing_line(), "bbbccc\r");
    EXPECT_EQ(row_text(settings.win_penult), "aaaa.");
    EXPECT_EQ(row_text(settings.win_bottom), "bbbccc<");
    EXPECT_EQ(editor::cursor_col, 6);
}

TEST_F(Render, ExtendedRowsShowTheNextLinesAndGiveWayToTheRulerAtTheEnd) {
    open(paragraphs({"l1", "l2", "l3", "l4"}));
    editor::render.ext_mode = 1;
    editor::paint_rest();
    const int b = settings.text_bottom;
    EXPECT_EQ(row_text(b + 1), "l2<");
    EXPECT_EQ(row_text(b + 2), "l3<");
    EXPECT_EQ(row_text(b + 3), "l4<");

    editor::ext_suspend();
    EXPECT_EQ(editor::render.ext_mode, 0);
    EXPECT_EQ(editor::render.ext_saved, 1);
    EXPECT_EQ(row_text(b + 2).substr(0, 3), "F..") << "the ruler scale is back";
    editor::ext_resume();
    EXPECT_EQ(editor::render.ext_mode, 1);
    EXPECT_EQ(row_text(b + 2), "l3<");

    editor::up_window();
    editor::up_window();
    editor::up_window(); // the editing line is l4: the text ends at once
    marks[text::edit_pos] = marks[text::line_pos];
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_rest();
    EXPECT_EQ(editor::render.ext_mode, 1);
    EXPECT_EQ(row_text(b + 1).substr(0, 5), "\x12----") << "the rule with the column marker";
    EXPECT_EQ(row_text(b + 2).substr(0, 3), "F..");
    EXPECT_EQ(row_text(settings.win_bottom), "l4<");

    editor::render.ext_mode = 0;
    editor::ext_suspend();
    EXPECT_EQ(editor::render.ext_saved, 0);
}

class RenderAnsi : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        want_ansi = true;
    }
    // As at the start of the program: the screen cleared (so the program
    // knows what the terminal shows), then the editing line painted.
    static void shown_on_cleared_screen(uint16_t row) {
        term::clear_screen();
        editor::layout_line(editor::lay_row, row, 0);
        editor::paint_line(row, 0);
    }
};

TEST_F(RenderAnsi, TerminalShowsTheLineAndTheShadowMatches) {
    set_params(5, 126, 69, {});
    open("pl\x81u\x88"
         "b\r\n");
    test::VtermScreen vt;
    feed(vt);
    const int row = settings.win_bottom;
    EXPECT_EQ(vt.row_text(row), ">    pl"
                                "ub<");
    EXPECT_TRUE(vt.cell(row, 0).bold) << "the page-start marker";
    EXPECT_TRUE(vt.cell(row, 7).underline);
    EXPECT_TRUE(vt.cell(row, 8).bold);
    EXPECT_FALSE(vt.cell(row, 6).bold);
    EXPECT_EQ(shadow_row(row), ">    plub<");
}

TEST_F(RenderAnsi, UnchangedRepaintSendsOnlyAttributedCells) {
    open("plain\x88"
         "b\r\n");
    test::VtermScreen vt;
    feed(vt);
    editor::paint_line(settings.win_bottom, 0);
    term::ansi_flush();
    // At most one positioning and the bold cell; nothing for the plain ones.
    EXPECT_EQ(ansi_out.find("plain"), std::string::npos) << ansi_out;
    EXPECT_NE(ansi_out.find('b'), std::string::npos);
    EXPECT_LE(ansi_out.size(), std::string("\x1b[22;06H\x1b[1mb").size()) << ansi_out;
    const size_t quiet = ansi_out.size();
    feed(vt);
    EXPECT_TRUE(vt.cell(settings.win_bottom, 5).bold);

    editor::render.full_redraw = 1;
    editor::paint_line(settings.win_bottom, 0);
    term::ansi_flush();
    EXPECT_NE(ansi_out.find("plain"), std::string::npos) << "a full redraw sends every cell";
    EXPECT_GT(ansi_out.size(), quiet);
    EXPECT_EQ(editor::render.full_redraw, 0);
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom), "plainb<");
}

TEST_F(RenderAnsi, ChangedCellsOnlyAndBlanksAfterAShorterLine) {
    open("abcdef\r\n");
    test::VtermScreen vt;
    feed(vt);
    editor::work.pos = textdoc::cell_pos(2);
    editor::work.ch = 'X';
    editor::work.attr = 0;
    text::put_cell(editor::work);
    editor::work.pos = textdoc::cell_pos(4);
    text::delete_cell(editor::work);
    text::delete_cell(editor::work);
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_line(settings.win_bottom, 0);
    term::ansi_flush();
    EXPECT_EQ(ansi_out.find("ab"), std::string::npos) << ansi_out;
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom), "abXd<");
    EXPECT_EQ(shadow_row(settings.win_bottom), "abXd<");
}

// Text that moved sideways on the editing line is shifted on the terminal
// with insert or delete character; only the new cells are written. The
// terminal's cursor is put on the changed cell first, the pen made plain.
TEST_F(RenderAnsi, TextMovedSidewaysIsShiftedOnTheTerminal) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* shown;
        const char* bytes;
    };
    const Case cases[] = {
        {"a character typed mid-line",
         [] {
             editor::work.pos = textdoc::cell_pos(4);
             text::insert_cell(editor::work, 0, 'X');
         },
         "the.Xquick.brown.fox<", "\x1b[@X"},
        {"three characters typed at once",
         [] {
             editor::work.pos = textdoc::cell_pos(4);
             text::insert_cell(editor::work, 0, 'X');
             text::insert_cell(editor::work, 0, 'Y');
             text::insert_cell(editor::work, 0, 'Z');
         },
         "the.XYZquick.brown.fox<", "\x1b[3@XYZ"},
        {"a character deleted mid-line",
         [] {
             editor::work.pos = textdoc::cell_pos(4);
             text::delete_cell(editor::work);
         },
         "the.uick.brown.fox<", "\x1b[P"},
        {"a character replaced: nothing moves",
         [] {
             editor::work.pos = textdoc::cell_pos(4);
             editor::work.ch = 'Q';
             editor::work.attr = 0;
             text::put_cell(editor::work);
         },
         "the.Quick.brown.fox<", "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        want_ansi = true;
        open("the quick brown fox\r\n");
        test::VtermScreen vt;
        const uint16_t row = settings.win_bottom;
        shown_on_cleared_screen(row);
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(0, row);
        term::put_char('t'); // the pen plain, the cursor at column 1
        term::move_cursor(4, row);
        feed(vt);
        c.edit();
        editor::layout_line(editor::lay_row, row, 0);
        editor::paint_line(row, 0);
        term::ansi_flush();
        EXPECT_EQ(ansi_out, c.bytes);
        feed(vt);
        EXPECT_EQ(vt.row_text(row), c.shown);
        EXPECT_EQ(shadow_row(row), c.shown);
        TearDown();
        shadow_on = false;
    }
}

// A word typed into pushes the last word of the line onto the next one:
// the row is shifted, and the cells the word leaves are blanked.
TEST_F(RenderAnsi, AWordWrappedAwayLeavesBlanks) {
    // 62 cells, then "wrap" up to the right margin at column 69.
    const std::string words = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff gg ";
    open(words + "wrap\r\n");
    test::VtermScreen vt;
    const uint16_t row = settings.win_bottom;
    shown_on_cleared_screen(row);
    feed(vt);
    ASSERT_EQ(vt.row_text(row),
              "aaaaaaaaa.bbbbbbbbb.ccccccccc.ddddddddd.eeeeeeeee.fffffffff.gg.wrap<");
    editor::work.pos = textdoc::cell_pos(10);
    for (char ch : std::string("zzzz "))
        text::insert_cell(editor::work, 0, uint8_t(ch));
    editor::layout_line(editor::lay_row, row, 0);
    editor::paint_line(row, 0);
    term::ansi_flush();
    // From column 68, where the first paint left the cursor, back to column
    // 10 (the place saved first); five cells inserted there and "zzzz."
    // written; back to column 68 by restoring the place, and the five cells
    // "wrap<" were pushed to blanked.
    EXPECT_EQ(ansi_out, "\0337\x1b[58D\x1b[5@zzzz.\0338     ");
    feed(vt);
    const std::string shown =
        "aaaaaaaaa.zzzz.bbbbbbbbb.ccccccccc.ddddddddd.eeeeeeeee.fffffffff.gg.";
    EXPECT_EQ(vt.row_text(row), shown);
    EXPECT_EQ(shadow_row(row), shown);
}

// A key waiting stops what goes to the terminal; the shadow gets what the
// row should show and the window is marked for the next redraw, which then
// brings the terminal up to date.
TEST_F(RenderAnsi, WaitingKeyStopsThePaintAndTheRedrawFinishesIt) {
    open("first\r\nsecond line\r\n");
    test::VtermScreen vt;
    feed(vt);
    editor::up_window(); // scrolled in the shadow only
    show_screen();       // the wait for a key that comes before the idle redraw
    term::redraw_text();
    feed(vt);
    ASSERT_EQ(vt.row_text(settings.win_bottom), "second.line<");
    editor::work.pos = textdoc::cell_pos(7); // the "s" after "first", CR and LF
    editor::work.ch = 'S';
    editor::work.attr = 0;
    text::put_cell(editor::work);
    key_bytes = {'k'};
    key_at = 0;
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_line(settings.win_bottom, 0);
    EXPECT_EQ(term::key_state.pending_key, 'k');
    EXPECT_EQ(editor::render.full_redraw, 0);
    EXPECT_EQ(term::shadow_repaint.pending, 1);
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom), "second.line<") << "nothing was sent";
    EXPECT_EQ(shadow_row(settings.win_bottom), "Second.line<");
    term::key_state.pending_key = 0; // the reader takes the key
    term::redraw_text();
    feed(vt);
    for (int r = settings.win_top; r <= settings.win_bottom + 2; ++r)
        EXPECT_EQ(vt.row_text(r), shadow_row(r)) << "row " << r;
    EXPECT_EQ(vt.row_text(settings.win_bottom), "Second.line<");
}

TEST_F(RenderAnsi, ContinuedLineAndTheRulerRowsInAnsiMode) {
    set_params(0, 126, 120, {});
    open(paragraphs({std::string(90, 'q'), "x"}));
    editor::draw_ruler();
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_line(settings.win_bottom, 0);
    test::VtermScreen vt;
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom), std::string(80, 'q'));
    EXPECT_EQ(vt.row_text(settings.win_bottom + 2), std::string(10, 'q') + "<");
    editor::up_window();
    term::redraw_text();
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom), "x<");
    EXPECT_EQ(vt.row_text(settings.win_bottom + 2).substr(0, 12), "F.........1.");
    EXPECT_EQ(shadow_row(settings.win_bottom + 2).substr(0, 12), "F.........1.");
}

} // namespace

namespace {

using namespace wintest;

TEST_F(WindowTest, EditingLineOfExactlyTheScreenWidthLeavesTheRulerScale) {
    set_params(0, 126, 120, {});
    open(paragraphs({std::string(79, 'e'), "x"}));
    const std::string scale = row_text(settings.win_bottom + 2);
    EXPECT_EQ(row_text(settings.win_bottom), std::string(79, 'e') + "<");
    EXPECT_EQ(scale.substr(0, 4), "F...");
    EXPECT_EQ(editor::render.ruler_hidden, 0);
}

} // namespace

// A repaint at an idle moment can come while a command waits for a key in
// the middle of its walk: the repaint walks with its own cursor, and the
// editor's cursor, with the cell it read, is as the command left it.
TEST_F(RenderAnsi, AnIdleRepaintLeavesTheEditorsCursorAlone) {
    open("alpha\rbeta\r\n");
    test::VtermScreen vt;
    feed(vt);
    editor::render.editing = 1;
    editor::render.loop_waiting = 0;
    editor::render.stale_rows = 1;
    // Values no read of the text would leave: a command set them for put_cell.
    const text::Pos at = textdoc::cell_pos(2);
    editor::work = text::Cursor{at, 'Q', 0x88};
    editor::finish_paints();
    term::ansi_flush();
    EXPECT_EQ(editor::render.stale_rows, 0u) << "the editing line was repainted";
    EXPECT_EQ(editor::work.pos, at);
    EXPECT_EQ(editor::work.ch, 'Q');
    EXPECT_EQ(editor::work.attr, 0x88);
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom).substr(0, 5), "alpha");
    editor::render.editing = 0;
}
