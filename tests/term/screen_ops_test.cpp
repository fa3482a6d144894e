// The screen operations that both output modes implement: cells written for
// later, the window scroll, blanks, the frame inside and the read-back of a
// row. Console mode is checked in screen memory; ANSI mode through a terminal
// emulator fed with the bytes sent, and in the shadow it repaints from.
#include "core/params.h"
#include "core/settings.h"
#include "platform/near_heap.h"
#include "support/ansi_capture.h"
#include "support/screen_mem.h"
#include "support/vterm_screen.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/tty.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using core::settings;
using namespace term;

using test::take_ansi;

uint8_t mem_ch(int row, int col) {
    return test::char_at(col, row);
}
uint8_t mem_attr(int row, int col) {
    return test::attr_at(col, row);
}

class ScreenOps : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = core::Settings{};
        core::params = core::Params{};
        platform::near_heap_init();
        std::memset(video_mem, 0, sizeof video_mem);
        backend.ansi_sink = test::catch_ansi;
        tty_info.utf8 = 1;
        backend.kbd_source = [] { return -1; }; // no key ever waits
        key_state.pending_key = 0;
        ansi_pen.sgr = 0;
        shadow_repaint.resume_row = -1;
        shadow_repaint.pending = 0;
        take_ansi();
    }
    void TearDown() override {
        set_screen_rows(25);
        free_shadow();
        backend.ansi_sink = [](const char*, std::size_t) {};
        backend.kbd_source = nullptr;
    }
    void ansi_mode() {
        settings.ansi_mode = 1;
        ASSERT_TRUE(start_output());
        ansi_forget(); // a new emulator: positions are sent whole
        take_ansi();
    }
    void console_mode() {
        settings.ansi_mode = 0;
        settings.mono = 1;
        settings.scr_cols = 80;
    }
    // Rows 0-24 each start with a letter of their own, 'a' for row 0.
    void letter_rows() {
        for (uint16_t r = 0; r < 25; ++r) {
            settings.cur_attr = attr_of(0);
            put_char_at(uint8_t('a' + r), 0, r);
        }
    }
};

TEST_F(ScreenOps, StagedCellsAreSeenAtOnceInConsoleModeAndWithTheRepaintInAnsiMode) {
    console_mode();
    settings.cur_attr = 0x70;
    stage_at(3, 2);
    stage_char('x');
    stage_char('y');
    EXPECT_EQ(mem_ch(2, 3), 'x');
    EXPECT_EQ(mem_ch(2, 4), 'y');
    EXPECT_EQ(mem_attr(2, 4), 0x70);

    ansi_mode();
    letter_rows();
    test::VtermScreen vt;
    vt.feed(take_ansi());
    stage_at(3, 2);
    stage_char('x');
    stage_char('y');
    EXPECT_EQ(take_ansi(), "") << "nothing reaches the terminal yet";
    EXPECT_EQ(shadow_at(2, 3), 'x');
    EXPECT_EQ(shadow_at(2, 4), 'y');
    show_staged();
    vt.feed(take_ansi());
    EXPECT_EQ(vt.row_text(2), "c  xy");
    EXPECT_EQ(vt.row_text(1), "b");
}

TEST_F(ScreenOps, WindowScrollMovesScreenMemoryOrTheShadowForALaterRepaint) {
    struct Case {
        bool up;
        const char* rows_4_to_8; // first letters of rows 4-8 after the scroll
    };
    const Case cases[] = {{true, "egh i"}, {false, "e fgi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up ? "up" : "down");
        console_mode();
        letter_rows();
        // The window is rows 5-7; in console mode a scroll leaves the vacated
        // row as it was until it is blanked.
        scroll_window(c.up, 5, 7, 0x07);
        blank_scrolled_row(c.up ? 7 : 5);
        std::string got;
        for (int r = 4; r <= 8; ++r)
            got += char(mem_ch(r, 0));
        EXPECT_EQ(got, c.rows_4_to_8);
        EXPECT_EQ(mem_attr(c.up ? 7 : 5, 79), attr_of(0));

        ansi_mode();
        settings.text_top = 5;
        settings.text_bottom = 7;
        letter_rows();
        test::VtermScreen vt;
        vt.feed(take_ansi());
        shadow_repaint.resume_row = 6;
        scroll_window(c.up, 5, 7, 0x07);
        blank_scrolled_row(c.up ? 7 : 5);
        EXPECT_EQ(take_ansi(), "") << "the terminal waits for the repaint";
        EXPECT_EQ(shadow_repaint.pending, 1);
        EXPECT_EQ(shadow_repaint.resume_row, -1);
        redraw_text();
        vt.feed(take_ansi());
        got.clear();
        for (int r = 4; r <= 8; ++r) {
            const std::string t = vt.row_text(r);
            got += t.empty() ? ' ' : t[0];
        }
        EXPECT_EQ(got, c.rows_4_to_8);
        free_shadow();
    }
}

TEST_F(ScreenOps, BlankCellsReadAsBlankInTheShadowAlsoWhenTheRowIsErased) {
    ansi_mode();
    test::VtermScreen vt;
    for (uint16_t n : {uint16_t(80), uint16_t(20)}) {
        SCOPED_TRACE(n);
        settings.cur_attr = attr_of(0);
        goto_cell(0, 9);
        put_str(std::string(79, 'q').c_str());
        blank_cells(0, 9, n);
        vt.feed(take_ansi());
        EXPECT_EQ(vt.row_text(9), n == 80 ? "" : std::string(20, ' ') + std::string(59, 'q'));
        for (uint16_t c = 0; c < 79; ++c)
            ASSERT_EQ(shadow_at(9, c), c < n ? ' ' : 'q') << "column " << c;
    }
}

TEST_F(ScreenOps, FrameInsideIsBlankedAndItsSidesStand) {
    // Console mode: a frame from column 0 to 79 keeps its border cells.
    console_mode();
    for (uint16_t r = 2; r <= 6; ++r)
        for (uint16_t c = 0; c < 80; ++c)
            put_char_at('#', c, r);
    settings.cur_attr = attr_of(0);
    blank_frame_inside(2, 6, '|');
    EXPECT_EQ(mem_ch(2, 40), '#') << "top border";
    EXPECT_EQ(mem_ch(6, 40), '#') << "bottom border";
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(mem_ch(r, 0), '#');
        EXPECT_EQ(mem_ch(r, 79), '#');
        EXPECT_EQ(mem_ch(r, 1), ' ');
        EXPECT_EQ(mem_ch(r, 78), ' ');
    }

    // ANSI mode: the rows are erased and the sides drawn at the geometry's
    // left and right columns.
    ansi_mode();
    settings.left_col = 2;
    settings.right_col = 60;
    for (uint16_t r = 2; r <= 6; ++r) {
        goto_cell(0, r);
        put_str(std::string(79, '#').c_str());
    }
    test::VtermScreen vt;
    vt.feed(take_ansi());
    blank_frame_inside(2, 6, '|');
    vt.feed(take_ansi());
    EXPECT_EQ(vt.row_text(2), std::string(79, '#'));
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(vt.row_text(r), "##|" + std::string(57, ' ') + "|");
        EXPECT_EQ(shadow_at(uint16_t(r), 30), ' ');
    }
    EXPECT_EQ(vt.row_text(6), std::string(79, '#'));
}

TEST_F(ScreenOps, RowShowsComparesAttributesOnlyWhereTheScreenKeepsThem) {
    console_mode();
    settings.cur_attr = 0xF0;
    goto_cell(10, 24);
    put_str("Hi    ");
    EXPECT_TRUE(row_shows(10, 24, "Hi", 2, 6, 0xF0));
    EXPECT_FALSE(row_shows(10, 24, "Hi", 2, 6, 0x07)) << "other attribute";
    EXPECT_FALSE(row_shows(10, 24, "Ho", 2, 6, 0xF0));
    EXPECT_FALSE(row_shows(10, 24, "Hi", 2, 7, 0xF0)) << "a cell after the blanks";

    ansi_mode();
    settings.cur_attr = 0x07;
    goto_cell(10, 24);
    put_str("Hi    ");
    EXPECT_TRUE(row_shows(10, 24, "Hi", 2, 6, 0xF0)) << "characters only";
    EXPECT_FALSE(row_shows(10, 24, "Ha", 2, 6, 0x07));
    EXPECT_FALSE(row_shows(78, 24, "Hi", 2, 6, 0xF0)) << "past the row's end";
}

} // namespace

namespace {

// A taller screen in ANSI mode: the near heap gives the shadow the 25-row
// screen's block at any height; rows past 25 are recorded, reach the terminal
// and are repainted from the shadow; rows a shorter screen gave back come
// back blank.
TEST_F(ScreenOps, ATallerScreensRowsAreRecordedAndRepaintedInAnsiMode) {
    ansi_mode();
    const uint16_t free_at_25 = platform::near_largest();
    free_shadow();
    platform::near_heap_init();
    ASSERT_EQ(set_screen_rows(60), 1);
    EXPECT_EQ(settings.bottom_row, 59);
    ansi_mode();
    EXPECT_EQ(platform::near_largest(), free_at_25);

    test::VtermScreen vt(60, 80);
    for (uint16_t r = 20; r < 60; ++r) {
        settings.cur_attr = attr_of(0);
        put_char_at(uint8_t('A' + r - 20), uint16_t(r % 7), r);
    }
    vt.feed(take_ansi());
    for (int r = 20; r < 60; ++r) {
        const std::string want = std::string(std::size_t(r % 7), ' ') + char('A' + r - 20);
        EXPECT_EQ(vt.row_text(r), want) << "row " << r;
        EXPECT_EQ(shadow_at(uint16_t(r), uint16_t(r % 7)), 'A' + r - 20) << "row " << r;
    }

    // A terminal that shows nothing gets every row back from the shadow.
    test::VtermScreen fresh(60, 80);
    ansi_forget();
    redraw_screen();
    fresh.feed(take_ansi());
    for (int r = 0; r < 60; ++r)
        EXPECT_EQ(fresh.row_text(r), vt.row_text(r)) << "row " << r;

    ASSERT_EQ(set_screen_rows(30), 1);
    EXPECT_EQ(shadow_row(30), nullptr) << "the shadow ends with the screen";
    EXPECT_EQ(shadow_at(29, 29 % 7), 'A' + 9);
    ASSERT_EQ(set_screen_rows(60), 1);
    EXPECT_EQ(shadow_at(29, 29 % 7), 'A' + 9);
    for (uint16_t r = 30; r < 60; ++r)
        EXPECT_EQ(shadow_at(r, uint16_t(r % 7)), ' ') << "row " << r;
    EXPECT_EQ(set_screen_rows(60), 0) << "the same height moves nothing";
    EXPECT_EQ(set_screen_rows(500), 1);
    EXPECT_EQ(settings.bottom_row, core::screen_rows_max - 1) << "at most the tallest screen";
}

} // namespace
