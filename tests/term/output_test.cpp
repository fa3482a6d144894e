// The output primitives in both modes: the attribute classes, the cells they
// store in console mode, the bytes they send in ANSI mode (read back through
// a terminal emulator too), and the shadow screen with its interruptible
// redraws.
#include "app/settings.h"
#include "core/params.h"
#include "core/settings.h"
#include "platform/near_heap.h"
#include "support/vterm_screen.h"
#include "term/ansi_stream.h"
#include "term/cursor_moves.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/speaker.h"
#include "term/tty.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using core::settings;
using namespace term;

// Collects what reaches the sink until take() empties it. It outlives a single test, which is why
// SetUp ends with a take() whose result is dropped.
std::string sent;
void catch_bytes(const char* s, std::size_t n) {
    sent.append(s, n);
}

// What the primitives sent since the last call.
std::string take() {
    // The flush comes first because output may still be buffered and a cursor move may still be
    // owed. After a lone goto_cell(5, 3) it is this call that makes "\033[4;6H" appear in the
    // result.
    ansi_flush();
    std::string s = sent;
    sent.clear();
    return s;
}

// The keyboard for the redraw tests: "no key" for `quiet` polls, then 'k'.
int quiet = -1;
// Counts polls down and delivers one key per setting. With quiet = 3 the first three polls return
// -1 and leave 0, the fourth returns 'k' and leaves -1, and from then on no key comes until a test
// sets quiet again.
int scripted_key() {
    if (quiet < 0) return -1;
    if (quiet-- > 0) return -1;
    return 'k';
}

// Settings, pen, shadow and keyboard slot are globals shared by the tests, so the fixture puts
// them back to a known state before each one. A test then picks its mode with ansi_mode() or
// console_mode().
class Output : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = core::Settings{};
        core::params = core::Params{};
        platform::near_heap_init();
        std::memset(video_mem, 0, sizeof video_mem);
        // The sink has to be in place before the closing take(), whose flush may still push out
        // bytes left from an earlier test.
        backend.ansi_sink = catch_bytes;
        tty_info.utf8 = 1;
        backend.kbd_source = scripted_key;
        quiet = -1;
        key_state.pending_key = 0;
        // 0 is none of the attributes in the attr_of table below, so the first character written
        // in a chosen class announces its rendition. Tests that want no such bytes set the pen and
        // cur_attr to 0x07 themselves.
        ansi_pen.sgr = 0;
        // -1 means that no repaint was cut short. A row left here by another test would make the
        // next redraw_text() start in the middle of the window.
        shadow_repaint.resume_row = -1;
        shadow_repaint.pending = 0;
        take();
    }
    void TearDown() override {
        free_shadow();
        // Bytes flushed after the test go nowhere instead of landing in sent.
        backend.ansi_sink = [](const char*, std::size_t) {};
        backend.kbd_source = nullptr;
    }
    // Sets mono as well, so attr_of takes the first column of its table: class 0 is 0x07, class 8
    // is 0x0F. A failed ASSERT here leaves just this helper, and the calling test would run on
    // without a shadow.
    void ansi_mode() {
        settings.ansi_mode = 1;
        settings.mono = 1;
        ASSERT_EQ(alloc_shadow(), 1);
        take();
    }
    void console_mode(bool mono) {
        settings.ansi_mode = 0;
        settings.mono = mono;
    }
};

TEST_F(Output, AttrOfTakesTheColumnOfTheAdapterOrOfBlackAndWhite) {
    struct Row {
        uint16_t cls;
        uint8_t mono, colour;
    };
    // Each row holds the class, then the black-and-white and the colour attribute. The high bit is
    // not simply dropped: 0x81 gives 0x70 and 0x71 like class 2, while class 1 gives 0x01 and
    // 0x71.
    constexpr Row rows[] = {
        {0, 0x07, 0x17},  {1, 0x01, 0x71},    {3, 0x87, 0x97}, {5, 0xF0, 0x74},
        {6, 0x70, 0x71},  {7, 0xF0, 0xF1},    {8, 0x0F, 0x1F}, {10, 0x8F, 0x9F},
        {11, 0x78, 0x79}, {0x80, 0x07, 0x17}, {2, 0x70, 0x71}, {0x81, 0x70, 0x71},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("class " + std::to_string(r.cls));
        console_mode(true);
        EXPECT_EQ(attr_of(r.cls), r.mono);
        console_mode(false);
        EXPECT_EQ(attr_of(r.cls), r.colour);
        // The adapter is still in colour here (mono is 0), so this shows that black_white alone
        // selects the first column. It is cleared again because the next row of the table expects
        // colour.
        core::params.black_white = 1;
        EXPECT_EQ(attr_of(r.cls), r.mono) << "black and white on a colour adapter";
        core::params.black_white = 0;
    }
    // The loop ends in colour mode with black_white at 0, so the palette applies: entry 4 replaces
    // 0x1F, the default of class 8.
    settings.colors[4] = 0x2E;
    EXPECT_EQ(attr_of(8), 0x2E);
    EXPECT_EQ(attr_of(5), 0x74) << "the message colours are fixed";
}

TEST_F(Output, ConsoleModeStoresCellsAtTheOutputPosition) {
    console_mode(false);
    settings.cur_attr = 0x4E;
    // A cell takes two bytes, the character and then its attribute, at (row * 80 + column) * 2.
    // 'A' goes to byte 476 and 'B' to 478, the last cell of row 2, which leaves vid_offset at 480,
    // the start of row 3.
    put_char_at('A', 78, 2);
    put_char('B');
    EXPECT_EQ(video_mem[(2 * 80 + 78) * 2], 'A');
    EXPECT_EQ(video_mem[(2 * 80 + 78) * 2 + 1], 0x4E);
    EXPECT_EQ(video_mem[(2 * 80 + 79) * 2], 'B');
    EXPECT_EQ(settings.vid_offset, (3 * 80) * 2);

    put_plain("cd");
    EXPECT_EQ(video_mem[(3 * 80) * 2 + 1], 0x17) << "class 0";
    EXPECT_EQ(settings.cur_attr, 0x4E) << "put_plain keeps cur_attr";
    put_str("e");
    EXPECT_EQ(video_mem[(3 * 80 + 2) * 2], 'e');
    EXPECT_EQ(video_mem[(3 * 80 + 2) * 2 + 1], 0x4E);
    // put_chars goes by its count, so the zero byte is stored as a cell like the others instead of
    // ending the text as it would in put_str.
    const uint8_t raw[3] = {0x00, 0xDB, 0x41};
    put_chars(3, raw);
    EXPECT_EQ(video_mem[(3 * 80 + 3) * 2], 0x00);
    EXPECT_EQ(video_mem[(3 * 80 + 4) * 2], 0xDB);
    put_repeat('-', 200); // cut to 80
    // Six cells of row 3 are filled by now: "cd", "e" and the three raw ones. The run of 80 starts
    // at column 6 and passes the end of the row, ending at byte 652.
    EXPECT_EQ(settings.vid_offset, (3 * 80 + 6 + 80) * 2);

    move_cursor(7, 9);
    EXPECT_EQ(video.cursor_col, 7);
    EXPECT_EQ(video.cursor_row, 9);
    EXPECT_EQ(take(), "") << "console mode sends nothing";

    // The output position wraps inside screen memory instead of leaving it.
    settings.vid_offset = 0x3FFE;
    put_char('W');
    EXPECT_EQ(video_mem[0x3FFE], 'W');
    EXPECT_EQ(video_mem[0x3FFF], 0x4E);
}

TEST_F(Output, ConsoleClearScreenBlanksOnlyTheProgramsRows) {
    console_mode(false);
    // Fills the screen with a character and an attribute that clearing does not produce, so an
    // untouched cell can be told from a blanked one in both of its bytes.
    for (unsigned i = 0; i < 25 * 80; ++i) {
        video_mem[2 * i] = 'X';
        video_mem[2 * i + 1] = 0x4F;
    }
    app::set_window_top(3);
    settings.bottom_row = 23;
    clear_screen();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            // Both bounds belong to the cleared area: rows 3 to 23 are blanked, rows 0 to 2 and
            // row 24 keep their 'X'.
            bool kept = r < 3 || r > 23;
            ASSERT_EQ(video_mem[(r * 80 + c) * 2], kept ? 'X' : ' ') << r << "," << c;
            ASSERT_EQ(video_mem[(r * 80 + c) * 2 + 1], kept ? 0x4F : 0x17) << r << "," << c;
        }
    EXPECT_EQ(settings.cur_attr, 0x17);
}

// A position is owed until a byte needs it, then sent as the cheapest move
// from where the terminal's cursor is known to stand.
TEST_F(Output, AnsiPositionsAreSentOnlyWhenTheCursorIsNotThere) {
    struct Case {
        const char* name;
        // The steps are stored, not run, while the table is built. ANSI mode is switched on after
        // that, and the loop gives each case the same starting state.
        std::function<void()> run;
        const char* bytes;
    };
    // Cells count from 0 with the column first, the terminal's positions count from 1 with the row
    // first: goto_cell(5, 3) is sent as row 4, column 6.
    const Case cases[] = {
        {"first position", [] { goto_cell(5, 3); }, "\033[4;6H"},
        {"same cell again: the cursor stands there",
         [] {
             goto_cell(5, 3);
             goto_cell(5, 3);
         },
         "\033[4;6H"},
        {"next cell after one character",
         [] {
             goto_cell(5, 3);
             put_char('a');
             goto_cell(6, 3);
             put_char('b');
         },
         "\033[4;6Hab"},
        {"a position moved on from before anything is written costs nothing",
         [] {
             goto_cell(5, 3);
             goto_cell(6, 3);
             put_char('b');
         },
         "\033[4;7Hb"},
        {"two cells back: two backspaces",
         [] {
             // After "abc" the cursor stands at column 8, two cells past the target. Two
             // backspaces are 2 bytes, where "\033[2D" would take 4.
             goto_cell(5, 3);
             put_str("abc");
             goto_cell(6, 3);
             put_char('b');
         },
         "\033[4;6Habc\b\bb"},
        {"four back, then two cells the terminal shows written again",
         [] {
             clear_screen(); // the terminal's rows are known from here, the pen bold
             take();
             settings.cur_attr = attr_of(8);
             goto_cell(5, 3);
             put_str("abcd");
             goto_cell(5, 3);
             put_char('x');
             // 'x' left the cursor at column 6. Writing the "b" and "c" that already stand there
             // again takes 2 bytes against 4 for "\033[2C", and changes nothing because the pen
             // has their rendition.
             goto_cell(8, 3);
             put_char('y');
         },
         "\033[4;6Habcd\033[4Dxbcy"},
        {"cells shown in another rendition are moved over",
         [] {
             clear_screen();
             take();
             settings.cur_attr = attr_of(0);
             goto_cell(5, 3);
             put_str("abcd");
             goto_cell(5, 3);
             // The skipped "bc" was written plain and the pen is now bold. Writing the two cells
             // again would turn them bold, so the cursor steps over them with "\033[2C".
             settings.cur_attr = attr_of(8);
             put_char('x');
             goto_cell(8, 3);
             put_char('y');
         },
         "\033[4;6H\033[mabcd\033[4D\033[1mx\033[2Cy"},
        {"the next row, one column on",
         [] {
             // Writing 'a' moves the cursor to column 6, so (6, 4) lies straight below it and the
             // two bytes of ESC D are enough.
             goto_cell(5, 3);
             put_char('a');
             goto_cell(6, 4);
         },
         "\033[4;6Ha\033D"},
        {"the column of another row",
         [] {
             goto_cell(5, 3);
             put_char('a');
             goto_cell(40, 12);
         },
         "\033[4;6Ha\033[13;41H"},
        {"a cursor moved away and back again is not moved",
         [] {
             goto_cell(5, 3);
             put_char('a');
             // This move is still owed when the next goto_cell replaces it with the place where
             // the cursor already stands, so neither of them costs a byte.
             move_cursor(0, 25);
             goto_cell(6, 3);
         },
         "\033[4;6Ha"},
        {"the cursor below the last row: a full position",
         [] {
             goto_cell(5, 3);
             put_char('a');
             // Row 25 is the 26th row for the terminal. Column 1 is the default of the sequence
             // and is left out.
             move_cursor(0, 25);
         },
         "\033[4;6Ha\033[26H"},
        {"someone else's bytes come after the owed move",
         [] {
             goto_cell(5, 3);
             ansi_puts("\033[2J");
         },
         "\033[4;6H\033[2J"},
        {"someone else wrote to the stream",
         [] {
             goto_cell(5, 3);
             put_char('a');
             // After foreign bytes the cursor's place is no longer known. The full position
             // follows although (6, 3) is where 'a' had left the cursor.
             ansi_puts("\033[2J");
             goto_cell(6, 3);
         },
         "\033[4;6Ha\033[2J\033[4;7H"},
    };
    ansi_mode();
    for (const Case& c : cases) {
        // No cell has these coordinates, so a case cannot find the cursor already at its target
        // because of the case before it.
        settings.ansi_col = settings.ansi_row = 1000;
        // With the wanted attribute and the pen equal, the expected strings hold no rendition
        // change unless a case makes one itself.
        settings.cur_attr = ansi_pen.sgr = 0x07;
        ansi_puts("\033[H"); // a byte of someone else's: the cursor is not known
        take();
        c.run();
        EXPECT_EQ(take(), c.bytes) << c.name;
    }
    // One goto_cell keeps three records of the position in step: the ANSI column and row, the
    // shadow index (167 here) and vid_offset (334, two bytes per cell).
    goto_cell(7, 2);
    EXPECT_EQ(settings.ansi_col, 7);
    EXPECT_EQ(settings.ansi_row, 2);
    EXPECT_EQ(shadow_state.index, 2 * 80 + 7);
    EXPECT_EQ(settings.vid_offset, (2 * 80 + 7) * 2);
}

TEST_F(Output, AnsiRenditionIsAnnouncedOncePerChange) {
    ansi_mode();
    goto_cell(0, 0);
    take();
    settings.cur_attr = attr_of(1);
    put_str("ab");
    put_str("cd");
    EXPECT_EQ(take(), "\033[0;4mabcd") << "underline once for two strings";
    settings.cur_attr = attr_of(5);
    put_char('m');
    // Underline has to go before reverse is set, hence the leading 0. Further down, the step from
    // plain to reverse has nothing to take away and is sent as "\033[7m" alone.
    EXPECT_EQ(take(), "\033[0;7mm") << "the message line in reverse";
    settings.cur_attr = attr_of(8);
    put_char('b');
    settings.cur_attr = attr_of(3);
    put_char('l');
    settings.cur_attr = attr_of(0);
    put_char('n');
    settings.cur_attr = attr_of(10);
    put_char('x');
    EXPECT_EQ(take(), "\033[0;1mb\033[0;5ml\033[mn\033[7mx") << "reset only to take away";
    // put_plain writes in class 0 whatever cur_attr says, so the pen goes from reverse to plain
    // once. The "r" after it finds the pen plain already and is sent bare.
    put_plain("pq");
    EXPECT_EQ(take(), "\033[mpq");
    EXPECT_EQ(ansi_pen.sgr, 0x07);
    put_plain("r");
    EXPECT_EQ(take(), "r");
}

TEST_F(Output, AnsiBlankLineOf80IsAnEraseAndOtherRunsAreCharacters) {
    ansi_mode();
    goto_cell(0, 6);
    settings.cur_attr = ansi_pen.sgr = 0x07;
    put_str("abc");
    take();
    put_repeat(' ', 80);
    EXPECT_EQ(take(), "\033[m\033[K") << "the cursor stands at vid_offset already";
    EXPECT_EQ(settings.vid_offset, (6 * 80 + 3) * 2) << "not advanced";
    EXPECT_EQ(shadow_at(6, 3), ' ');
    // Because the erase did not advance, the dashes take columns 3 to 5. The 79 blanks are one
    // short of a full line and go out as characters.
    put_repeat('-', 3);
    put_repeat(' ', 79);
    EXPECT_EQ(take(), "---" + std::string(79, ' '));
    EXPECT_EQ(shadow_at(6, 5), '-');
}

TEST_F(Output, AnsiClearScreenErasesAllOrOnlyTheOwnedRows) {
    ansi_mode();
    goto_cell(0, 1);
    put_str("zz");
    take();
    clear_screen();
    EXPECT_EQ(take(), "\033[m\033[2J\033[m\033[1m");
    // Clearing the whole screen leaves the pen bold, while clearing part of it below leaves the
    // pen plain. Code that writes next has to go by ansi_pen and not assume either.
    EXPECT_EQ(ansi_pen.sgr, 0x0F);
    EXPECT_EQ(shadow_at(1, 0), ' ');

    app::set_window_top(3);
    std::strcpy(settings.top_text, "3");
    settings.bottom_row = 5;
    // Rows 3 to 5 are cleared one at a time: "\033[4H" goes to the first, then each erase but the
    // last is followed by ESC D to the row below. The rows outside stay as they are, which
    // "\033[2J" would not allow.
    clear_screen();
    EXPECT_EQ(take(), "\033[4H\033[K\033D\033[K\033D\033[K\033[m")
        << "each row below the last one erased";
    EXPECT_EQ(ansi_pen.sgr, 0x07);
    EXPECT_EQ(settings.cur_attr, 0x07);
}

TEST_F(Output, AnsiBeepAndQuitToneSendBelEvenWhenSilenced) {
    ansi_mode();
    settings.audio_off = 1;
    beep();
    quit_tone();
    error_tone();
    attention_tone();
    EXPECT_EQ(take(), "\a\a");
}

TEST_F(Output, AnsiStreamShowsGlyphsAndTurnsLineFeedsIntoCrLf) {
    ansi_mode();
    ansi_putc(0xC9);
    ansi_putc(0x01);
    ansi_putc('\n');
    // A tab is shown as its code page glyph, a circle, and does not move the cursor to a tab stop.
    ansi_putc('\t');
    // direct_out sends the line feed alone, where ansi_putc puts a carriage return before it. Both
    // translate the other characters to glyphs.
    direct_out('\n');
    direct_out(0xB0);
    // ESC passes through unchanged, since control sequences could not be sent otherwise.
    ansi_putc(0x1B);
    EXPECT_EQ(take(), "\xE2\x95\x94\xE2\x98\xBA\r\n\xE2\x97\x8B\n\xE2\x96\x91\x1B");
    tty_info.utf8 = 0;
    ansi_putc(0xC9);
    ansi_putc(0x01);
    ansi_putc(0x07);
    EXPECT_EQ(take(), "+o\a") << "nearest ASCII; BEL passes";
}

TEST_F(Output, AnsiOutputReadBackThroughATerminal) {
    ansi_mode();
    test::VtermScreen vt;
    clear_screen();
    settings.cur_attr = attr_of(8);
    goto_cell(2, 1);
    put_str("Bold");
    settings.cur_attr = attr_of(1);
    goto_cell(6, 1); // right after: no position needed
    put_str("Under");
    settings.cur_attr = attr_of(6);
    goto_cell(0, 3);
    put_str("Rev");
    goto_cell(4, 3); // not right after the last cell written: a position
    put_char(0xCD);
    goto_cell(0, 4);
    settings.cur_attr = attr_of(0);
    put_str("gone");
    goto_cell(0, 4);
    put_repeat(' ', 80);
    goto_cell(79, 24);
    put_char('E');
    // Automatic wrap is switched off in the emulator before the bytes arrive, so that the 'E' in
    // the last cell of the last row cannot scroll the screen.
    vt.feed("\033[?7l" + take());
    EXPECT_EQ(vt.row_text(1), "  BoldUnder");
    EXPECT_TRUE(vt.cell(1, 2).bold);
    EXPECT_TRUE(vt.cell(1, 6).underline);
    EXPECT_FALSE(vt.cell(1, 6).bold);
    EXPECT_EQ(vt.row_text(3), "Rev ═");
    EXPECT_TRUE(vt.cell(3, 4).reverse);
    EXPECT_EQ(vt.row_text(4), "");
    EXPECT_EQ(vt.cell(24, 79).ch, U'E');
    EXPECT_EQ(vt.row_text(1), "  BoldUnder") << "nothing scrolled";
    EXPECT_EQ(shadow_at(1, 6), 'U');
    EXPECT_EQ(shadow_at(3, 4), 0xCD);
}

// A typed character's round trip: the character, the marker on the rule
// below in bold, a digit of the status row, and back to the cursor.
void typed_round_trip() {
    settings.cur_attr = attr_of(0);
    goto_cell(10, 21);
    put_char('h');
    goto_cell(10, 22);
    put_char(0xC4);
    settings.cur_attr = attr_of(8);
    put_char('^');
    settings.cur_attr = attr_of(0);
    goto_cell(45, 0);
    put_char('2');
    // Column 11 is where the cursor stood after 'h', so the trip ends at a place it has passed
    // already. The tests below depend on that.
    move_cursor(11, 21);
}

TEST_F(Output, AnsiReturnsToAPlaceOfTheBurstByRestoringASavePutThere) {
    ansi_mode();
    test::VtermScreen vt;
    vt.feed("\033[?7l");
    settings.cur_attr = ansi_pen.sgr = 0x07;
    goto_cell(10, 21);
    // 'g' leaves the terminal's cursor at column 11. The round trip writes over it at column 10,
    // which is why its bytes begin with a backspace.
    put_char('g');
    vt.feed(take());
    // The save goes in after "h", where the cursor stood in the plain
    // rendition; the restore brings both back: 4 bytes instead of
    // "\e[22;12H".
    typed_round_trip();
    const std::string bytes = take();
    // An octal escape ends after three digits, so "\0337" is ESC 7 (save) and "\0338" is ESC 8
    // (restore).
    EXPECT_EQ(bytes, "\bh\0337\033D\b\xE2\x94\x80\033[1m^\033[1;46H\033[m2\0338");
    EXPECT_EQ(ansi_pen.sgr, 0x07);
    vt.feed(bytes);
    EXPECT_EQ(vt.cursor_row(), 21);
    EXPECT_EQ(vt.cursor_col(), 11);
    EXPECT_EQ(vt.row_text(22), std::string(10, ' ') + "─^");
    EXPECT_TRUE(vt.cell(22, 11).bold);
    // The restored rendition is plain, as the pen says: a plain character
    // needs no change, and shows plain.
    put_char('i');
    const std::string after = take();
    EXPECT_EQ(after, "i");
    vt.feed(after);
    EXPECT_FALSE(vt.cell(21, 11).bold);
    EXPECT_EQ(vt.row_text(21), std::string(10, ' ') + "hi");

    // The restored rendition is another than the pen's when the save was
    // made in bold: the next plain character announces plain again.
    settings.cur_attr = attr_of(8);
    goto_cell(30, 10);
    put_char('B');
    goto_cell(0, 24);
    settings.cur_attr = attr_of(0);
    put_str("status line text");
    goto_cell(31, 10);
    put_char('p');
    const std::string bold_save = take();
    vt.feed(bold_save);
    // Makes sure that a restore was really used. With a plain position instead, the bold check on
    // the next cell would say nothing about restored renditions.
    EXPECT_NE(bold_save.find("\0338"), std::string::npos) << bold_save;
    EXPECT_TRUE(vt.cell(10, 30).bold);
    EXPECT_FALSE(vt.cell(10, 31).bold) << bold_save;
    EXPECT_EQ(vt.row_text(24), "status line text");
}

TEST_F(Output, AnsiRestoresNoPlaceFromBytesSentOrAfterSomeoneElsesBytes) {
    ansi_mode();
    settings.cur_attr = ansi_pen.sgr = 0x07;
    goto_cell(11, 21);
    take();
    // The cursor stood there when this burst began: the save goes first.
    goto_cell(45, 0);
    put_char('2');
    move_cursor(11, 21);
    EXPECT_EQ(take(), "\0337\033[1;46H2\0338");
    // The place was left in an earlier burst, whose bytes are gone.
    goto_cell(45, 0);
    put_char('3');
    take();
    move_cursor(11, 21);
    EXPECT_EQ(take(), "\033[22;12H");
    // Someone else's bytes (a program run from here) come in between: the
    // cursor is not known and what they did to the saved place neither.
    goto_cell(11, 21);
    put_char('a');
    goto_cell(45, 0);
    put_char('3');
    // The foreign bytes hold a save of their own. A terminal keeps one saved cursor, so a restore
    // after this could lead to the wrong place.
    ansi_puts("\0337\033[H");
    move_cursor(12, 21);
    EXPECT_EQ(take(), "a\033[1;46H3\0337\033[H\033[22;13H");
    // A terminal without save and restore moves back.
    term_caps_use("dumb");
    typed_round_trip();
    // All four moves are full positions here, even the one from behind 'h' to the cell diagonally
    // below, which took ESC D and a backspace before.
    EXPECT_EQ(take(), "\033[22;11Hh\033[23;11H\xE2\x94\x80\033[1m^\033[1;46H\033[m2\033[22;12H");
    // Undone here because neither SetUp nor TearDown resets the terminal's capabilities.
    term_caps_use(nullptr);
}

TEST_F(Output, ShadowRecordsUnlessFrozenAndScrollsTheTextWindow) {
    ansi_mode();
    settings.text_top = 4;
    settings.text_bottom = 6;
    // Marks the three rows of the window and one row on either side with their own digits, so that
    // the scrolls below show both what moved and what must stay.
    for (uint16_t r = 3; r <= 7; ++r) {
        goto_cell(0, r);
        put_char(uint8_t('0' + r));
    }
    shadow_state.frozen = 1;
    goto_cell(1, 3);
    put_char('F');
    shadow_state.frozen = 0;
    EXPECT_EQ(shadow_at(3, 1), ' ') << "frozen writes are not kept";
    // goto_cell set the index to 241 and the frozen write left it there: such a write neither
    // stores its character nor advances.
    EXPECT_EQ(shadow_state.index, 3 * 80 + 1);
    shadow_scroll_up();
    EXPECT_EQ(shadow_at(3, 0), '3');
    EXPECT_EQ(shadow_at(4, 0), '5');
    EXPECT_EQ(shadow_at(5, 0), '6');
    EXPECT_EQ(shadow_at(6, 0), ' ');
    EXPECT_EQ(shadow_at(7, 0), '7');
    shadow_scroll_down();
    EXPECT_EQ(shadow_at(4, 0), ' ');
    EXPECT_EQ(shadow_at(5, 0), '5');
    EXPECT_EQ(shadow_at(6, 0), '6');
    EXPECT_EQ(shadow_at(7, 0), '7');

    goto_cell(79, 24);
    // 'x' takes cell 1999, the last of 25 rows of 80. 'y' and 'z' would need cells 2000 and 2001.
    put_str("xyz"); // past the last row: dropped
    EXPECT_EQ(shadow_at(24, 79), 'x');
    EXPECT_EQ(shadow_at(25, 0), ' ');
}

TEST_F(Output, RedrawTextPaintsNonBlankCellsAndResumesAfterAKey) {
    ansi_mode();
    settings.text_top = 4;
    settings.text_bottom = 6;
    goto_cell(2, 4);
    put_str("ab");
    goto_cell(6, 4);
    put_str("c");
    goto_cell(0, 6);
    put_str("z");
    take();
    redraw_text();
    // Each row is erased and then gets its non-blank cells, with a position before each run. "z"
    // needs none because it starts at column 0, where the erase left the cursor, and the empty
    // middle row gets the erase alone.
    EXPECT_EQ(take(), "\033[0m"
                      "\033[05;1H\033[0K\033[05;1H\033[05;03Hab\033[05;07Hc"
                      "\033[06;1H\033[0K\033[06;1H"
                      "\033[07;1H\033[0K\033[07;1Hz");
    EXPECT_EQ(shadow_repaint.resume_row, -1);
    EXPECT_EQ(shadow_repaint.pending, 0);
    redraw_text();
    EXPECT_EQ(take(), "\033[0m") << "the terminal shows the window already";
    shadow_state.frozen = 1; // as while a help screen covers the window
    goto_cell(6, 4);
    // The '#' reaches the terminal over the 'c' but not the shadow, so the two differ in one cell
    // and the redraw has just that cell to put right.
    put_str("#");
    shadow_state.frozen = 0;
    take();
    redraw_text();
    EXPECT_EQ(take(), "\033[0m\033[05;07Hc") << "only the cell written over";

    // Someone else's bytes: the terminal may show anything, so the rows are
    // painted whole again. A key after 85 cells: the second row is cut
    // short, and remembered.
    ansi_puts("\033[2J");
    take();
    // One poll is made per cell: 80 for row 4 and 5 more in row 5, so the key arrives at the sixth
    // cell of row 5.
    quiet = 85;
    redraw_text();
    EXPECT_EQ(key_state.pending_key, 'k');
    EXPECT_EQ(shadow_repaint.pending, 1);
    EXPECT_EQ(shadow_repaint.resume_row, 5);
    // Empties the slot as a reader of the key would. The scripted keyboard gives no second key, so
    // the next redraw can run to its end.
    key_state.pending_key = 0;
    take();
    redraw_text();
    EXPECT_EQ(take(), "\033[0m\033[07;1H\033[0K\033[07;1Hz")
        << "the cut row was erased and is blank as it should be; the last is painted";
    EXPECT_EQ(shadow_repaint.resume_row, -1);

    // Bottom up: from text_bottom upwards, resuming upwards too. Row 6 is cut
    // after 10 cells; then it shows what it should, row 5 takes 80 polls and
    // row 4 is cut at its sixth cell, after "ab" and before "c".
    settings.bottom_up = 1;
    ansi_puts("\033[2J");
    quiet = 10;
    redraw_text();
    EXPECT_EQ(shadow_repaint.resume_row, 6);
    key_state.pending_key = 0;
    quiet = 85;
    redraw_text();
    EXPECT_EQ(shadow_repaint.resume_row, 4);
    key_state.pending_key = 0;
    take();
    redraw_text();
    EXPECT_EQ(take(), "\033[0m\033[05;07Hc");
    EXPECT_EQ(shadow_repaint.resume_row, -1);
}

TEST_F(Output, RedrawTextAfterTheShadowScrolledMovesTheRowsOnTheTerminal) {
    ansi_mode();
    settings.text_top = 4;
    settings.text_bottom = 6;
    for (uint16_t r = 4; r <= 6; ++r) {
        goto_cell(0, r);
        put_str(("row" + std::to_string(r)).c_str());
    }
    redraw_text(); // the rows painted whole: the terminal's rows are known
    take();
    // The editor scrolls the shadow up and writes the new last row into it.
    shadow_scroll_up();
    // Sets the index by hand and writes with shadow_put, so the new text enters the shadow without
    // a byte to the terminal. The redraw then has to find the difference itself.
    shadow_state.index = 6 * 80;
    for (char c : std::string("new"))
        shadow_put(uint8_t(c));
    redraw_text();
    // Rows 5-7 (1-based) move up one inside a scroll region; only the new
    // row is written.
    EXPECT_EQ(take(), "\033[0m\033[5;7r\033[5;1H\033[M\033[r\033[07;01Hnew");
}

TEST_F(Output, RedrawScreenRepaintsTheOwnedRowsAndKeepsTheKey) {
    ansi_mode();
    settings.bottom_row = 2;
    // ansi_mode() has already allocated a shadow. It is freed first, and the new one is made with
    // bottom_row at 2.
    free_shadow();
    ASSERT_EQ(alloc_shadow(), 1);
    goto_cell(0, 1);
    put_str("hi");
    take();
    redraw_screen();
    EXPECT_EQ(take(), "\033[0m\033[01;1H\033[0K\033[01;1H\033[02;1H\033[0K\033[02;1Hhi"
                      "\033[03;1H\033[0K\033[03;1H");
    ansi_puts("\033[2J"); // someone else's bytes: painted whole again
    // The key comes at the fourth cell of the first row. The redraw stops there, parks the key and
    // sets pending, so that the caller knows the screen is incomplete.
    quiet = 3;
    redraw_screen();
    EXPECT_EQ(key_state.pending_key, 'k');
    EXPECT_EQ(shadow_repaint.pending, 1);
    EXPECT_EQ(shadow_repaint.resume_row, -1) << "redraw_screen always starts at top_row";
}

TEST_F(Output, ShadowAllocationFailsWhenTheHeapIsFull) {
    // The shadow covers 2000 cells, which cannot fit into 1000 bytes. Setting the heap up again
    // with 4096 makes room, and the new shadow is blank to its last cell.
    platform::near_heap_init(1000);
    settings.ansi_mode = 1;
    EXPECT_EQ(alloc_shadow(), 0);
    platform::near_heap_init(4096);
    EXPECT_EQ(alloc_shadow(), 1);
    EXPECT_EQ(shadow_at(24, 79), ' ');
}

} // namespace

namespace {

TEST_F(Output, BiosScrollMovesTheWindowOrScrollsTheTerminal) {
    console_mode(false);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            video_mem[(r * 80 + c) * 2] = uint8_t('A' + r);
            video_mem[(r * 80 + c) * 2 + 1] = 0x07;
        }
    // The arguments are direction, left, top, right, bottom and the attribute of the blank line.
    // Row r is filled with 'A' + r, so row 5 shows 'G' once row 6 has moved up into it.
    bios_scroll(true, 10, 5, 19, 7, 0x1E);
    EXPECT_EQ(video_mem[(5 * 80 + 10) * 2], 'G');
    EXPECT_EQ(video_mem[(6 * 80 + 19) * 2], 'H');
    EXPECT_EQ(video_mem[(7 * 80 + 10) * 2], ' ');
    EXPECT_EQ(video_mem[(7 * 80 + 10) * 2 + 1], 0x1E);
    EXPECT_EQ(video_mem[(5 * 80 + 9) * 2], 'F') << "outside the window";
    EXPECT_EQ(video_mem[(8 * 80 + 10) * 2], 'I');
    // The right and bottom edges are cut to column 79 and row 24. Scrolling down blanks row 20,
    // and row 24 receives the 'X' of row 23.
    bios_scroll(false, 0, 20, 200, 99, 0x07); // cut to the screen
    EXPECT_EQ(video_mem[(20 * 80) * 2], ' ');
    EXPECT_EQ(video_mem[(24 * 80 + 79) * 2], 'X');

    ansi_mode();
    // Up and then down brings rows 5 to 21 back to their places. The 'e' of row 4 was scrolled out
    // and is lost, which leaves that row blank.
    bios_scroll(true, 0, 4, 79, 21, 0x07);
    bios_scroll(false, 0, 4, 79, 21, 0x07);
    test::VtermScreen vt;
    std::string rows;
    for (int r = 0; r < 25; ++r)
        rows += "\033[" + std::to_string(r + 1) + ";1H" + char('a' + r);
    // The letters are fed before the captured bytes, so the emulator has rows to move when the two
    // scrolls arrive.
    vt.feed(rows + "\033[0m" + take());
    EXPECT_EQ(vt.row_text(3), "d");
    EXPECT_EQ(vt.row_text(4), "") << "scrolled down again: a blank line at the top";
    EXPECT_EQ(vt.row_text(5), "f");
    EXPECT_EQ(vt.row_text(21), "v");
    EXPECT_EQ(vt.row_text(22), "w") << "rows below the window stay";
    EXPECT_EQ(ansi_pen.sgr, 0x07);
}

TEST_F(Output, EquipmentWordSaysMonochromeForColourlessTerminals) {
    struct Case {
        const char* term;
        const char* no_color;
        const char* colorterm;
        bool mono;
    };
    // A non-empty NO_COLOR wins over the rest, even over COLORTERM, while an empty one counts as
    // not set. COLORTERM in turn gives colour to a vt100, which has none by its name.
    const Case cases[] = {
        {"xterm-256color", nullptr, nullptr, false},
        {"linux", nullptr, nullptr, false},
        {"screen", nullptr, nullptr, false},
        {"tmux-256color", nullptr, nullptr, false},
        {"dumb", nullptr, nullptr, true},
        {"vt100", nullptr, nullptr, true},
        {"vt220", nullptr, nullptr, true},
        {"xterm-mono", nullptr, nullptr, true},
        {"", nullptr, nullptr, true},
        {"xterm", "1", nullptr, true},
        {"xterm", "", nullptr, false},
        {"vt100", nullptr, "truecolor", false},
        {"xterm", "1", "truecolor", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " NO_COLOR=" + (c.no_color ? c.no_color : "-"));
        setenv("TERM", c.term, 1);
        // Unset variables are removed explicitly, because a value from the case before or from the
        // tester's own environment would change the answer.
        c.no_color ? setenv("NO_COLOR", c.no_color, 1) : unsetenv("NO_COLOR");
        c.colorterm ? setenv("COLORTERM", c.colorterm, 1) : unsetenv("COLORTERM");
        EXPECT_EQ((equipment_word() & 0x30) == 0x30, c.mono);
    }
    unsetenv("NO_COLOR");
    unsetenv("COLORTERM");
}

TEST_F(Output, PutStrShownWritesAtMost82Characters) {
    console_mode(false);
    std::string s(100, 'a');
    goto_cell(0, 0);
    put_str_shown(s.c_str());
    // The text is cut at 82 and not at the row's end, so two characters run on into row 1. The
    // next cell still holds the 0 from SetUp.
    EXPECT_EQ(settings.vid_offset, 82 * 2);
    EXPECT_EQ(video_mem[81 * 2], 'a');
    EXPECT_EQ(video_mem[82 * 2], 0);
}

} // namespace
