// The status rows: status row, fill gauge and its classes, ruler rows, the
// column marker (also in the continuation and beyond 126), the character
// legend, the page counter, the blinking word, the panels and the Y/N key.
#include <cstring>
#include <string>
#include <vector>

#include "editor/cursor.h"
#include "editor/window_fixture.h"
#include "term/hooks.h"
#include "ui/panel.h"
#include "ui/questions.h"

namespace {

using namespace wintest;

class Status : public WindowTest {};

TEST_F(Status, StatusRowAndRule) {
    // With plain_chars at 0 the rule is drawn with the console's line character 0xCD; with 1,
    // further down, it is made of underscores.
    settings.plain_chars = 0;
    // A non-zero figure goes in first, so the check for 0 below proves that draw_status resets it.
    editor::status.fill_pct = 55;
    editor::draw_status();
    const int top = settings.top_row;
    EXPECT_EQ(editor::status.fill_pct, 0);
    EXPECT_EQ(text_at(0, top, 15), "Doc: [Untitled]");
    EXPECT_EQ(cell_attr(0, top), mono_bright);
    EXPECT_EQ(cell_attr(5, top), mono_normal);
    EXPECT_EQ(text_at(39, top, 5), "Col: ");
    EXPECT_EQ(cell_attr(39, top), mono_bright);
    EXPECT_EQ(row_text(settings.text_top - 1), std::string(80, '\xcd'));

    // "MEMO.DOC" is two characters shorter than "[Untitled]", so comparing the whole row also
    // shows that the end of the old name was wiped.
    core::set_field(settings.doc_name, sizeof settings.doc_name, "MEMO.DOC");
    settings.plain_chars = 1;
    editor::draw_status();
    EXPECT_EQ(row_text(top), "Doc: MEMO.DOC                          Col:");
    EXPECT_EQ(row_text(settings.text_top - 1), std::string(80, '_'));
}

TEST_F(Status, FillGaugeClasses) {
    textdoc::load("");
    EXPECT_EQ(editor::fill_percent(), 1) << "an empty store shows 1 %, never 0 %";
    // 80 of 99 blocks is 80.8 percent; the expected 80 rules out rounding to 81.
    text::store.blocks_used = 80;
    text::store.blocks_max = 99;
    EXPECT_EQ(editor::fill_percent(), 80);
    struct GaugeCase {
        uint16_t pct;
        const char* shown;
        uint8_t attr;
    };
    // The cases sit on both sides of each limit: normal up to 79, reverse from 80, reverse and
    // blinking from 90. Each text fills four cells, so a short figure covers a longer one.
    const GaugeCase cases[] = {
        {1, "1%  ", mono_normal},   {79, "79% ", mono_normal},    {80, "80% ", mono_reverse},
        {89, "89% ", mono_reverse}, {90, "90% ", mono_rev_blink}, {100, "100%", mono_rev_blink},
    };
    const int top = settings.top_row;
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(c.pct);
        // The store still counts 80 of 99 blocks, so the differing figures on the screen can only
        // come from this field.
        editor::status.fill_pct = c.pct;
        editor::show_fill();
        EXPECT_EQ(text_at(35, top, 4), c.shown);
        EXPECT_EQ(cell_attr(35, top), c.attr);
        // The class attribute must not outlast the gauge, or whatever is written next with
        // cur_attr would take it on.
        EXPECT_EQ(settings.cur_attr, mono_normal);
    }
    text::null_buf();
}

TEST_F(Status, NumbersGoToTheScreenOrThePrintEngine) {
    settings.cur_attr = mono_bright;
    // 40321 is above 32767, so it would come out negative if the number were handled as signed
    // 16-bit.
    editor::show_number(10, 3, 40321);
    EXPECT_EQ(text_at(10, 3, 5), "40321");
    EXPECT_EQ(cell_attr(10, 3), mono_bright);
    char digits[editor::number_chars];
    // Column -1 sends the digits to the caller's buffer instead of the screen. The buffer is then
    // read as a C string, so the digits must be zero-terminated.
    editor::show_number(-1, 3, 907, digits);
    const std::string emitted = digits;
    EXPECT_EQ(emitted, "907");
}

TEST_F(Status, RulerRowsShowMarginsTabsAndTheFormatColumn) {
    // The margins 5 and 60 are inclusive: the checks below want columns 5 to 60 normal and the
    // cells just outside, 4 and 61, in reverse. The tabs at 10 and 20 replace the tens digits
    // there, so the first digit left is the 3 at column 30. The tab at 95 would land in column 15
    // of the next row if it were written without a limit.
    editor::rulers.cur_ruler = ruler(5, 126, 60, {10, 20, 95});
    editor::draw_ruler();
    const int rule = settings.win_bottom + 1, scale = settings.win_bottom + 2;
    EXPECT_EQ(row_text(rule), std::string(80, '-'));
    const std::string s = row_text(scale);
    ASSERT_EQ(s.size(), 80u);
    EXPECT_EQ(s.substr(0, 32), "F.........t.........t.........3.");
    EXPECT_EQ(s.substr(70, 10), "7.........");
    EXPECT_EQ(cell_attr(0, scale), mono_reverse);
    EXPECT_EQ(cell_attr(4, scale), mono_reverse);
    EXPECT_EQ(cell_attr(5, scale), mono_normal);
    EXPECT_EQ(cell_attr(60, scale), mono_normal);
    EXPECT_EQ(cell_attr(61, scale), mono_reverse);
    EXPECT_EQ(cell_attr(10, scale), mono_normal);
    EXPECT_EQ(row_text(scale + 1), "") << "a tab beyond the screen is not drawn";

    settings.plain_chars = 0;
    editor::draw_ruler();
    EXPECT_EQ(cell_char(0, scale), 0x9F);
    EXPECT_EQ(cell_char(1, scale), 0xFA);
    EXPECT_EQ(cell_char(10, scale), 0x04);
    EXPECT_EQ(cell_char(3, rule), 0xC4);
}

TEST_F(Status, ColumnMarkerAndCursor) {
    const int rule = settings.win_bottom + 1;
    editor::draw_ruler();
    // The marker goes on the rule, while the cursor goes one row higher, on the editing row, in
    // the same column.
    editor::show_column(12);
    EXPECT_EQ(cell_char(12, rule), 0x12);
    EXPECT_EQ(cell_attr(12, rule), mono_bright);
    EXPECT_EQ(term::video.cursor_col, 12);
    EXPECT_EQ(term::video.cursor_row, settings.win_bottom);

    // In the continuation: marker and cursor at the screen column, class 6.
    editor::show_column(85);
    EXPECT_EQ(cell_char(12, rule), '-') << "the old marker is wiped";
    EXPECT_EQ(cell_char(5, rule), 0x12);
    EXPECT_EQ(cell_attr(5, rule), mono_reverse);
    EXPECT_EQ(term::video.cursor_col, 5);
    // Column 85 is 80 + 5: marker_col holds the screen column and text_col the column in the text.
    // The status row prints marker_col, hence the "5" below.
    EXPECT_EQ(editor::status.marker_col, 5);
    EXPECT_EQ(editor::status.text_col, 85);
    editor::work.ch = 'x';
    editor::show_col_and_char();
    EXPECT_EQ(text_at(44, settings.top_row, 4), "5   ");

    // Above 126: no marker, the cursor stays.
    editor::show_column(130);
    EXPECT_EQ(cell_char(5, rule), '-');
    EXPECT_EQ(row_text(rule), std::string(80, '-'));
    EXPECT_EQ(term::video.cursor_col, 5);
    // marker_col takes 130 although nothing was drawn for it. The next call starts from that value
    // and must still leave a rule with a single marker, which the comparison of the whole row
    // checks.
    EXPECT_EQ(editor::status.marker_col, 130);
    editor::show_column(3);
    EXPECT_EQ(row_text(rule), "---\x12" + std::string(76, '-'));

    // Type-over shows the other marker; toggle_insert redraws it in place.
    editor::toggle_insert();
    EXPECT_EQ(settings.insert_mode, 0);
    EXPECT_EQ(cell_char(3, rule), 0x13);
    editor::toggle_insert();
    EXPECT_EQ(cell_char(3, rule), 0x12);

    // In extended mode the rows below hold text: only the cursor moves.
    editor::render.ext_mode = 1;
    editor::show_column(7);
    EXPECT_EQ(cell_char(3, rule), 0x12);
    EXPECT_EQ(term::video.cursor_col, 7);
}

TEST_F(Status, CharacterLegend) {
    struct LegendCase {
        uint8_t ch;
        const char* legend;
    };
    // Every legend is padded to eight cells, so each one wipes the one before it. 0x1D shows the
    // same legend as a blank, and 0x02, which has none, shows blanks.
    const LegendCase cases[] = {
        {0x09, " <Tab>  "}, {0x0B, "<Format>"}, {0x0D, "<Return>"}, {0x1A, " <End>  "},
        {0x20, "<Space> "}, {0x1D, "<Space> "}, {'q', "q       "},  {0x02, "        "},
    };
    editor::status.marker_col = 123;
    for (const LegendCase& c : cases) {
        editor::work.ch = c.ch;
        editor::show_col_and_char();
        // The cast makes a failure print the code as a number, since several of these are control
        // characters.
        EXPECT_EQ(text_at(48, settings.top_row, 8), c.legend) << int(c.ch);
        EXPECT_EQ(cell_attr(48, settings.top_row), mono_normal);
    }
    EXPECT_EQ(text_at(44, settings.top_row, 4), "123 ");
    editor::status.marker_col = 7;
    editor::show_col_and_char();
    EXPECT_EQ(text_at(44, settings.top_row, 4), "7   ") << "longer old numbers are wiped";
}

TEST_F(Status, PageCounterOnlyInPageMode) {
    editor::win.cur_page = 12;
    editor::win.cur_line = 345;
    editor::show_page_line();
    const int top = settings.top_row;
    EXPECT_EQ(text_at(71, top + 1, 9), "Page Line");
    EXPECT_EQ(cell_attr(71, top + 1), mono_reverse);
    EXPECT_EQ(text_at(71, top + 2, 9), " 12   345");
    EXPECT_EQ(cell_attr(72, top + 2), mono_bright);
    // Shorter numbers over 12 and 345: the page starts at column 72 and the line at column 77, and
    // the digits left over to their right must be blanked.
    editor::win.cur_page = 3;
    editor::win.cur_line = 1;
    editor::show_page_line();
    EXPECT_EQ(text_at(71, top + 2, 9), " 3    1  ");

    // The fixture is set up again to get rid of the heading and figures drawn above; otherwise the
    // blank rows expected below would prove nothing.
    SetUp();
    editor::win.page_mode = 0;
    editor::show_page_line();
    EXPECT_EQ(row_text(top + 1), "");
    EXPECT_EQ(row_text(top + 2), "");
}

TEST_F(Status, BlinkingWord) {
    // Only the first word blinks: "Loading" takes columns 30 to 36, and from the blank at 37 to
    // the last letter at 45 the attribute is normal.
    ui::put_blinking_word(30, 5, "Loading Document");
    EXPECT_EQ(text_at(30, 5, 16), "Loading Document");
    EXPECT_EQ(cell_attr(30, 5), 0x87);
    EXPECT_EQ(cell_attr(36, 5), 0x87);
    EXPECT_EQ(cell_attr(37, 5), mono_normal);
    EXPECT_EQ(cell_attr(45, 5), mono_normal);
}

TEST_F(Status, PanelsKeepTheirFrame) {
    // Every cell gets a letter, so a blank found later was put there by the panel code. Only the
    // even bytes, the characters, are written; the attributes between them stay.
    for (int i = 0; i < 80 * 25; ++i)
        term::video_mem[i * 2] = uint8_t('a' + i % 26);
    ui::clear_panel();
    const int top = settings.top_row;
    // Column 0 must keep its fill letter: with top at 0 this is cell 400, and 400 % 26 is 10, a
    // 'k'. The panel blanks columns 1 to 78 of rows top + 5 to top + 11 and nothing around them.
    EXPECT_EQ(row_text(top + 5).front(), 'a' + (top + 5) * 80 % 26);
    EXPECT_EQ(text_at(1, top + 5, 78), std::string(78, ' '));
    EXPECT_EQ(text_at(1, top + 11, 78), std::string(78, ' '));
    EXPECT_NE(text_at(1, top + 12, 78), std::string(78, ' '));
    EXPECT_NE(text_at(1, top + 4, 78), std::string(78, ' '));
    EXPECT_NE(cell_char(79, top + 8), ' ');
    // The prompt panel is rows top + 1 to top + 3; the rows on either side, top and top + 4, must
    // keep their letters.
    ui::clear_prompt_panel();
    EXPECT_EQ(text_at(1, top + 1, 78), std::string(78, ' '));
    EXPECT_EQ(text_at(1, top + 3, 78), std::string(78, ' '));
    EXPECT_NE(text_at(1, top, 78), std::string(78, ' '));
    EXPECT_NE(text_at(1, top + 4, 78), std::string(78, ' '));
}

int tones = 0;
void count_tone(uint16_t, uint16_t, uint16_t) {
    ++tones;
}

TEST_F(Status, YesNoKey) {
    struct AnswerCase {
        std::vector<int> keys;
        uint16_t answer;
        int beeps;
    };
    // Escape counts as No. Each wrong key beeps once and the wait goes on, so 'x', '1', 'y' gives
    // two beeps and Yes. The -1 entries are passed over without a beep.
    const AnswerCase cases[] = {
        {{'y'}, 1, 0},  {{'Y'}, 1, 0},           {{'n'}, 0, 0},
        {{0x1B}, 0, 0}, {{'x', '1', 'y'}, 1, 2}, {{-1, -1, 'N'}, 0, 0},
    };
    settings.audio_off = 0;
    term::backend.tone_hook = count_tone;
    for (const AnswerCase& c : cases) {
        key_bytes = c.keys;
        key_at = 0;
        tones = 0;
        EXPECT_EQ(ui::yes_no_key(), c.answer);
        EXPECT_EQ(tones, c.beeps);
        // The deciding key is the last in each list, so this shows that the keys before it were
        // read and did not end the question early.
        EXPECT_EQ(key_at, c.keys.size());
    }
    // The backend outlives this test, so the hook is taken out again lest later tests go on
    // counting tones.
    term::backend.tone_hook = nullptr;
}

class StatusAnsi : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        want_ansi = true;
    }
};

// A repaint from the shadow (after a hot key) shows the marker plain; the
// next key's marker, at the same column, is sent in its rendition again.
TEST_F(StatusAnsi, AMarkerRepaintedPlainIsSentInItsRenditionAgain) {
    open("x\r\n");
    test::VtermScreen vt;
    const int row = settings.win_bottom + 1;
    editor::draw_ruler();
    editor::show_column(4);
    feed(vt);
    ASSERT_TRUE(vt.cell(row, 4).bold);
    term::redraw_screen();
    feed(vt);
    ASSERT_EQ(vt.row_text(row), "----^" + std::string(75, '-'));
    // This has to hold before the last step: if the marker were still bold here, the final check
    // would pass even when show_column sent nothing.
    ASSERT_FALSE(vt.cell(row, 4).bold) << "the repaint shows the characters plain";
    // The column is the same as before, so a call that skipped the marker because it had not moved
    // would leave it plain.
    editor::show_column(4);
    feed(vt);
    EXPECT_EQ(vt.row_text(row), "----^" + std::string(75, '-'));
    EXPECT_TRUE(vt.cell(row, 4).bold);
    EXPECT_EQ(vt.cursor_col(), 4);
    EXPECT_EQ(vt.cursor_row(), settings.win_bottom);
}

// A character typed moves the marker one cell right: the terminal inserts
// a cell before it, pushing it along the rule, and only the rule's cell
// left behind is written (plain), not the marker in bold with the renditions
// changed around it. Moved left, the two cells are written.
TEST_F(StatusAnsi, TheMarkerMovesRightByAnInsertedCell) {
    open("x\r\n");
    test::VtermScreen vt;
    const int row = settings.win_bottom + 1;
    term::clear_screen(); // the terminal's rows are known from here on
    editor::draw_ruler();
    editor::show_column(4);
    feed(vt);
    struct Step {
        uint16_t col;
        const char* bytes;
        const char* rule;
    };
    // Step one: the cursor is on the editing row at column 4. ESC D takes it down to the rule, ESC
    // [@ inserts a cell that pushes the marker to column 5, the '-' fills that cell and moves the
    // cursor to 5, and ESC M goes back up. Step two needs no ESC [m, as the pen is already plain.
    // Step three starts at column 6: the '-' leaves the cursor at 7, three back is 4, and after
    // the '^' the backspace returns from 5 to 4.
    const Step steps[] = {
        {5, "\033[m\033D\033[@-\033M", "-----^"},
        {6, "\033D\033[@-\033M", "------^"},
        // Left: the old marker's cell plain, back three, the marker bold.
        {4, "\033D-\033[3D\033[1m^\033M\b", "----^--"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.col);
        editor::show_column(s.col);
        // The output is flushed so that ansi_out holds the whole step, and it is compared before
        // feed hands it to the terminal.
        term::ansi_flush();
        EXPECT_EQ(ansi_out, s.bytes);
        feed(vt);
        const std::string want = s.rule + std::string(80 - std::strlen(s.rule), '-');
        EXPECT_EQ(vt.row_text(row), want);
        // Every cell is checked, so bold left behind on the rule fails as well as a marker that is
        // not bold.
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(vt.cell(row, c).bold, c == s.col) << c;
        EXPECT_EQ(vt.cursor_row(), settings.win_bottom);
        EXPECT_EQ(vt.cursor_col(), s.col);
    }
}

TEST_F(StatusAnsi, MarkersWithoutLegendAndPanelsThroughTheTerminal) {
    open("x\r\n");
    test::VtermScreen vt;
    editor::draw_ruler();
    editor::work.ch = 0x0D;
    editor::status.marker_col = 4;
    editor::show_col_and_char();
    editor::show_column(4);
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom + 1), "----^" + std::string(75, '-'));
    EXPECT_TRUE(vt.cell(settings.win_bottom + 1, 4).bold);
    // In console mode the same call also writes "<Return>" at column 48; here the row must end
    // with the column number.
    EXPECT_EQ(vt.row_text(settings.top_row), "                                            4");
    EXPECT_EQ(vt.cursor_col(), 4);
    EXPECT_EQ(vt.cursor_row(), settings.win_bottom);
    editor::toggle_insert();
    feed(vt);
    EXPECT_EQ(vt.row_text(settings.win_bottom + 1), "----!" + std::string(75, '-'));

    // A panel: the inner rows are erased and the frame sides drawn again.
    for (int r = 0; r < 13; ++r) {
        term::goto_cell(0, uint16_t(r));
        term::put_str(
            "################################################################################");
    }
    ui::clear_panel();
    feed(vt);
    const int top = settings.top_row;
    EXPECT_EQ(vt.row_text(top + 5), "|" + std::string(78, ' ') + "|");
    EXPECT_EQ(vt.row_text(top + 11), "|" + std::string(78, ' ') + "|");
    EXPECT_EQ(vt.row_text(top + 12), std::string(80, '#'));
    // The shadow must agree with the terminal, because redraw_screen repaints from it.
    EXPECT_EQ(shadow_row(top + 7), "|" + std::string(78, ' ') + "|");
}

} // namespace

namespace {

// The counters move on by one at most keys: only the cells that changed go
// to the terminal, each run after one position, and what it shows is the
// whole counter.
TEST_F(StatusAnsi, CountersSendOnlyTheirChangedDigits) {
    open("x\r\n");
    test::VtermScreen vt;
    const uint16_t top = settings.top_row, back = settings.win_bottom;
    editor::status.marker_col = 15;
    editor::win.cur_page = 1;
    editor::win.cur_line = 9;
    editor::show_col_and_char();
    editor::show_page_line();
    // Parking the cursor gives every step a known start, and explains the ESC [22;4H that ends the
    // steps' output: row 21, column 3, counted from one.
    term::move_cursor(3, back);
    feed(vt);
    ASSERT_EQ(vt.row_text(top), std::string(44, ' ') + "15");
    ASSERT_EQ(vt.row_text(top + 2), std::string(71, ' ') + " 1    9");
    ASSERT_EQ(term::ansi_pen.sgr, mono_bright) << "the last digit written";

    struct Step {
        uint16_t col, page, line;
        const char* bytes;
        const char* status;
        const char* counts;
    };
    // Positions in the bytes count from one, so 1;46 is column 45, the second digit of the column
    // number. From 15 to 16 only the 6 is sent, after ESC [m because the pen was left bold. The
    // repeated step sends nothing, not even a cursor move. In the last step the page's 2 leaves
    // the cursor at column 73; five to the right is 78, past four blanks and the line's unchanged
    // 1, where a plain blank wipes the 0 of the old 10.
    const Step steps[] = {
        {16, 1, 9, "\x1b[1;46H\x1b[m6\x1b[22;4H", "16", " 1    9"},
        {16, 1, 9, "", "16", " 1    9"},
        {17, 1, 10, "\x1b[1;46H7\x1b[3;78H\x1b[1m10\x1b[22;4H", "17", " 1    10"},
        // The blanks after 1 are plain, the pen bold: moved over, not written.
        {9, 2, 1, "\x1b[1;45H\x1b[m9 \x1b[3;73H\x1b[1m2\x1b[5C\x1b[m \x1b[22;4H", "9", " 2    1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bytes);
        editor::status.marker_col = s.col;
        editor::win.cur_page = s.page;
        editor::win.cur_line = s.line;
        editor::show_col_and_char();
        editor::show_page_line();
        term::move_cursor(3, back);
        term::ansi_flush();
        EXPECT_EQ(ansi_out, s.bytes);
        feed(vt);
        EXPECT_EQ(vt.row_text(top), std::string(44, ' ') + s.status);
        EXPECT_EQ(vt.row_text(top + 2), std::string(71, ' ') + s.counts);
        EXPECT_TRUE(vt.cell(top + 2, 72).bold);
        EXPECT_EQ(vt.cursor_row(), back);
        EXPECT_EQ(vt.cursor_col(), 3);
    }
}

} // namespace
