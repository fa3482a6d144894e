// The console presenter read back through a terminal emulator: every code
// page 437 glyph, every attribute class on both adapters, frames that send
// only what changed, the cursor, and the notice on a small terminal.
#include "core/settings.h"
#include "support/vterm_screen.h"
#include "term/cp437.h"
#include "term/output.h"
#include "term/presenter.h"
#include "term/tty.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using core::settings;

// Screen memory holds two bytes a cell, character then attribute, 80 cells a row, so row 5, column
// 10 is bytes 820 and 821. Nothing checks the range; callers stay within 25 by 80.
void poke(int row, int col, uint8_t ch, uint8_t attr) {
    term::video_mem[(row * 80 + col) * 2] = ch;
    term::video_mem[(row * 80 + col) * 2 + 1] = attr;
}

// Asks the presenter for a frame without feeding the emulator. The presenter still counts it as
// sent, so bytes dropped here leave vt behind; show() keeps the two in step.
std::string frame(int cols = 80, int rows = 25) {
    std::size_t n;
    const char* p = term::present_frame(cols, rows, n);
    return std::string(p, n);
}

// Screen memory, settings and terminal info are globals that outlive a test, while the emulator is
// new for each one, so SetUp puts every global the tests rely on back to a known state.
class Presenter : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = core::Settings{};
        settings.vid_seg = 0xB800;
        term::tty_info.utf8 = 1;
        term::tty_info.linux_console = 0;
        term::tty_info.colours = 16;
        term::tty_info.bce = 1;
        std::memset(term::video_mem, 0, sizeof term::video_mem);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                poke(r, c, ' ', 0x07);
        // Column comes first here, unlike poke. Row 25 is one below the last row, which keeps the
        // cursor hidden and cursor sequences out of the frames that tests compare byte for byte.
        term::bios_set_cursor(0, 25);
        // The presenter sends differences from what it sent before, so it must forget the previous
        // test's screen to match the blank emulator.
        term::presenter_reset();
        vt.feed("\033[?7l"); // as the terminal take-over leaves it
    }
    // A frame, fed to the emulator.
    std::string show(int cols = 80, int rows = 25) {
        std::string f = frame(cols, rows);
        vt.feed(f);
        return f;
    }
    test::VtermScreen vt;
};

// The search resumes one character after each hit, so overlapping matches count too.
int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(Presenter, EveryCodePage437GlyphAppearsInItsCell) {
    // The 256 codes fill eight rows of 32: code 65 goes to row 2, column 1.
    for (int c = 0; c < 256; ++c)
        poke(c / 32, c % 32, uint8_t(c), 0x07);
    show();
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(vt.cell(c / 32, c % 32).ch, term::cp437_unicode(uint8_t(c)))
            << "code " << std::hex << c;
}

TEST_F(Presenter, WithoutUtf8EveryCodeIsItsNearestAscii) {
    term::tty_info.utf8 = 0;
    for (int c = 0; c < 256; ++c)
        poke(c / 32, c % 32, uint8_t(c), 0x07);
    std::string f = show();
    // The bytes are read as unsigned; as signed chars, those from 0x80 up would be negative and
    // pass the check.
    for (unsigned char b : f)
        ASSERT_LT(b, 0x80) << "a byte outside ASCII";
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(vt.cell(c / 32, c % 32).ch, char32_t(term::cp437_ascii(uint8_t(c))))
            << "code " << std::hex << c;
}

// Terminal colour index of a PC colour number (bit 3 bright).
int terminal_colour(int pc) {
    // The PC has blue in bit 0 and red in bit 2, the terminal the other way round. Light red, 12,
    // becomes order[4] + 8 = 9.
    constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[pc & 7] + (pc & 8);
}

TEST_F(Presenter, ColourAdapterShowsEveryClassInItsColours) {
    // A class's place in this list is its screen row. Class 5 stands at index 3, and the two
    // checks after the loop read row 3, so a new order must change them too.
    constexpr uint16_t classes[] = {0, 1, 3, 5, 6, 7, 8, 10, 11, 0x80, 2};
    settings.mono = 0;
    for (int i = 0; i < int(std::size(classes)); ++i)
        poke(i, 0, 'A', term::attr_of(classes[i]));
    show();
    for (int i = 0; i < int(std::size(classes)); ++i) {
        uint8_t a = term::attr_of(classes[i]);
        test::VtCell c = vt.cell(i, 0);
        SCOPED_TRACE("class " + std::to_string(classes[i]));
        EXPECT_EQ(c.ch, U'A');
        EXPECT_EQ(c.fg, terminal_colour(a & 0x0F));
        // The background has three bits because bit 7 is blink: 0xF4 gives foreground 1,
        // background 7 and blinking.
        EXPECT_EQ(c.bg, terminal_colour((a >> 4) & 7));
        EXPECT_EQ(c.blink, (a & 0x80) != 0);
        EXPECT_FALSE(c.reverse);
    }
    // The message class is red on white whatever the colours are.
    EXPECT_EQ(vt.cell(3, 0).fg, 1);
    EXPECT_EQ(vt.cell(3, 0).bg, 7);
}

TEST_F(Presenter, MonochromeAdapterShowsEveryClassAsTheMdaDid) {
    struct Row {
        uint16_t cls;
        bool bold, underline, blink, reverse;
    };
    // The index of an entry is again its screen row, so the table must stay shorter than 20
    // entries to keep clear of the invisible cell below.
    constexpr Row rows[] = {
        {0, false, false, false, false}, {1, false, true, false, false},
        {3, false, false, true, false},  {5, false, false, true, true},
        {6, false, false, false, true},  {7, false, false, true, true},
        {8, true, false, false, false},  {10, true, false, true, false},
        {11, true, false, false, true},  {0x80, false, false, false, false},
    };
    settings.vid_seg = 0xB000;
    settings.mono = 1;
    for (int i = 0; i < int(std::size(rows)); ++i)
        poke(i, 0, 'M', term::attr_of(rows[i].cls));
    poke(20, 0, 'Z', 0x00); // invisible
    show();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        test::VtCell c = vt.cell(i, 0);
        SCOPED_TRACE("class " + std::to_string(rows[i].cls));
        EXPECT_EQ(c.ch, U'M');
        EXPECT_EQ(c.bold, rows[i].bold);
        EXPECT_EQ(c.underline, rows[i].underline);
        EXPECT_EQ(c.blink, rows[i].blink);
        EXPECT_EQ(c.reverse, rows[i].reverse);
        EXPECT_EQ(c.fg, -1) << "monochrome keeps the terminal's own colours";
        EXPECT_EQ(c.bg, -1);
    }
    EXPECT_EQ(vt.cell(20, 0).ch, U' ');
}

TEST_F(Presenter, AFrameSendsOnlyWhatChanged) {
    show();
    EXPECT_EQ(frame(), "") << "nothing changed";

    poke(5, 10, 'x', 0x07);
    std::string one = show();
    // Terminal positions count from 1, so row 5, column 10 is sent as 6;11. No rendition is sent,
    // since the pen is still at 0x07 from the first frame.
    EXPECT_EQ(one, "\033[6;11Hx") << "one position and the character";
    EXPECT_EQ(vt.cell(5, 10).ch, U'x');

    // A run of cells in one new rendition: one position, one SGR.
    for (int c = 20; c < 30; ++c)
        poke(7, c, 'y', 0x1F);
    std::string run = show();
    // Counting bare letters works because the drawn text is all 'y'; text containing H or m would
    // upset both counts.
    EXPECT_EQ(count(run, "H"), 1);
    EXPECT_EQ(count(run, "m"), 1) << "one rendition change";
    EXPECT_EQ(vt.row_text(7), std::string(20, ' ') + std::string(10, 'y'));
    EXPECT_EQ(vt.cell(7, 25).fg, 15);
    EXPECT_EQ(vt.cell(7, 25).bg, 4);

    // Writing the last cell of the screen never scrolls.
    poke(24, 79, 'z', 0x07);
    show();
    EXPECT_EQ(vt.cell(24, 79).ch, U'z');
    // A scroll would have moved this 'x' up to row 4.
    EXPECT_EQ(vt.cell(5, 10).ch, U'x');
}

TEST_F(Presenter, CursorIsHiddenWhileDrawingAndShownWhereTheBiosPutIt) {
    show();
    EXPECT_FALSE(vt.cursor_visible) << "row 25 hides the cursor";
    term::bios_set_cursor(12, 3);
    std::string f = show();
    // With no cell changed, the frame is just the move to column 12, row 3, counted from 1, and
    // then the show sequence.
    EXPECT_EQ(f, "\033[4;13H\033[?25h");
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_EQ(vt.cursor_row(), 3);
    EXPECT_EQ(vt.cursor_col(), 12);

    poke(0, 0, 'q', 0x07);
    f = show();
    EXPECT_EQ(f.find("\033[?25"), std::string::npos) << "a small frame leaves the cursor alone";
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_EQ(vt.cursor_row(), 3);
    EXPECT_EQ(vt.cursor_col(), 12);

    // This changes 15 rows of 60 cells, 900 in all. Letters never equal the blanks they replace,
    // so each cell has to be sent.
    for (int r = 5; r < 20; ++r)
        for (int c = 0; c < 60; ++c)
            poke(r, c, uint8_t('a' + (r * 7 + c) % 26), 0x07);
    f = show();
    EXPECT_EQ(f.rfind("\033[?25l", 0), 0u) << "a large frame hides the cursor first";
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_EQ(vt.cursor_row(), 3);
    EXPECT_EQ(vt.cursor_col(), 12);

    term::bios_set_cursor(0, 25);
    show();
    EXPECT_FALSE(vt.cursor_visible);
}

TEST_F(Presenter, BellGoesOutWithTheNextFrame) {
    show();
    term::presenter_bell();
    show();
    EXPECT_EQ(vt.bells, 1);
    show();
    // The emulator's count adds up over frames, so staying at 1 shows the bell was not sent again.
    EXPECT_EQ(vt.bells, 1);
}

TEST_F(Presenter, SmallTerminalGetsANoticeAndTheScreenComesBackAfterResize) {
    for (int c = 0; c < 40; ++c)
        poke(2, c, 'k', 0x07);
    // The emulator takes rows first, frame() columns first.
    test::VtermScreen small(20, 60);
    std::string f = frame(60, 20);
    small.feed(f);
    EXPECT_NE(small.dump().find("at least 80 x 25"), std::string::npos) << small.dump();
    EXPECT_NE(small.dump().find("60 x 20"), std::string::npos);
    EXPECT_EQ(small.dump().find("kkkk"), std::string::npos) << "no torn screen";
    EXPECT_EQ(frame(60, 20), "") << "the notice is sent once per size";

    // vt has received no frame until now, so the full row of k's can only come from this one.
    show(); // the terminal grew back: everything is drawn again
    EXPECT_EQ(vt.row_text(2), std::string(40, 'k'));
}

TEST_F(Presenter, LinuxConsoleGetsBrightAsBold) {
    term::tty_info.linux_console = 1;
    EXPECT_STREQ(term::sgr_of(0x1F, 0), "\033[0;1;37;44m");
    term::tty_info.linux_console = 0;
    EXPECT_STREQ(term::sgr_of(0x1F, 0), "\033[0;97;44m");
    // 0xF4 splits into blink (5), red on 31 and white background 47; the leading 0 clears earlier
    // renditions.
    EXPECT_STREQ(term::sgr_of(0xF4, 0), "\033[0;5;31;47m");
}

} // namespace
