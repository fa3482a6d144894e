// The console presenter's economy, read back through a terminal emulator:
// after every one of thousands of random screen changes the emulated screen
// shows exactly what screen memory holds; fixed changes cost the bytes the
// terminal's sequences make them cost; the PC palette shows its own colours.
#include "core/settings.h"
#include "support/vterm_screen.h"
#include "support/xorshift.h"
#include "term/cp437.h"
#include "term/output.h"
#include "term/presenter.h"
#include "term/tty.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using core::settings;

void poke(int row, int col, uint8_t ch, uint8_t attr) {
    term::video_mem[(row * 80 + col) * 2] = ch;
    term::video_mem[(row * 80 + col) * 2 + 1] = attr;
}

void poke_text(int row, int col, const std::string& s, uint8_t attr) {
    for (std::size_t i = 0; i < s.size() && col + int(i) < 80; ++i)
        poke(row, col + int(i), uint8_t(s[i]), attr);
}

uint8_t ch_at(int row, int col) {
    return term::video_mem[(row * 80 + col) * 2];
}
uint8_t attr_at(int row, int col) {
    return term::video_mem[(row * 80 + col) * 2 + 1];
}

void blank_screen(uint8_t attr) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            poke(r, c, ' ', attr);
}

// Terminal colour index of a PC colour number (bit 3 bright).
int terminal_colour(int pc) {
    constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[pc & 7] + (pc & 8);
}

// The PC's palette and, worked out by hand from the xterm colour cube
// (levels 0, 95, 135, 175, 215, 255) and grey ramp (8 + 10i), the nearest
// 256-colour index of each.
constexpr unsigned pc_palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int pc_256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};

enum class Colours { mono, c16, c256, rgb };

// What a cell of screen memory must look like on the terminal, checked
// against the emulator's cell; "" when it does.
std::string cell_fault(const test::VtCell& got, uint8_t ch, uint8_t attr, Colours mode) {
    bool mono = mode == Colours::mono;
    bool invisible = mono && (attr & 0x77) == 0;
    char32_t want = invisible || ch == 0 ? U' ' : term::cp437_unicode(ch);
    bool blank = want == U' ';
    std::string why;
    if (got.ch != want) why += " character";
    if (mono) {
        bool reverse = !invisible && (attr & 0x77) == 0x70;
        bool underline = !invisible && (attr & 0x77) == 0x01;
        if (got.reverse != reverse) why += " reverse";
        if (got.underline != underline) why += " underline";
        if (!blank && got.bold != (!invisible && (attr & 8))) why += " bold";
        if (!blank && got.blink != (!invisible && (attr & 0x80))) why += " blink";
        if (!blank && got.fg != -1) why += " foreground";
        if (got.bg != -1) why += " background";
        return why;
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    auto colour_fault = [&](int index, unsigned rgb, int pc) {
        switch (mode) {
        case Colours::c16: return index != terminal_colour(pc);
        case Colours::c256: return index != pc_256[pc];
        case Colours::rgb: return index != -2 || rgb != pc_palette[pc];
        case Colours::mono: return false;
        }
        return true;
    };
    if (colour_fault(got.bg, got.bg_rgb, bg)) why += " background";
    if (!blank && colour_fault(got.fg, got.fg_rgb, fg)) why += " foreground";
    if (!blank && got.blink != ((attr & 0x80) != 0)) why += " blink";
    if (got.reverse || got.underline) why += " reverse or underline";
    return why;
}

// The first cell where the emulated screen differs from screen memory, or
// where the cursor is not where the BIOS put it; "" when all agree.
std::string screen_fault(const test::VtermScreen& vt, Colours mode) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            std::string why = cell_fault(vt.cell(r, c), ch_at(r, c), attr_at(r, c), mode);
            if (!why.empty()) {
                char at[96];
                std::snprintf(at, sizeof at, "row %d col %d (ch %02X attr %02X):", r, c,
                              ch_at(r, c), attr_at(r, c));
                return at + why + "\n" + vt.dump();
            }
        }
    bool visible = term::video.cursor_row < 25 && term::video.cursor_col < 80;
    if (vt.cursor_visible != visible) return "cursor visibility";
    if (visible &&
        (vt.cursor_row() != term::video.cursor_row || vt.cursor_col() != term::video.cursor_col))
        return "cursor at " + std::to_string(vt.cursor_row()) + "," +
               std::to_string(vt.cursor_col());
    return "";
}

class Frames : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = core::Settings{};
        use(Colours::c16);
        term::tty_info.utf8 = 1;
        term::tty_info.linux_console = 0;
        term::tty_info.bce = 1;
    }
    void use(Colours m) {
        mode = m;
        settings.vid_seg = m == Colours::mono ? 0xB000 : 0xB800;
        term::tty_info.colours = m == Colours::rgb ? 0x1000000 : m == Colours::c256 ? 256 : 16;
        std::memset(term::video_mem, 0, sizeof term::video_mem);
        blank_screen(0x07);
        term::bios_set_cursor(0, 25);
        term::presenter_reset();
        vt = std::make_unique<test::VtermScreen>();
        vt->feed("\033[?7l"); // as the terminal take-over leaves it
        show();
    }
    std::string show() {
        std::size_t n;
        const char* p = term::present_frame(80, 25, n);
        std::string f(p, n);
        vt->feed(f);
        return f;
    }
    Colours mode = Colours::c16;
    std::unique_ptr<test::VtermScreen> vt;
};

using Random = test::Xorshift;

// Attribute bytes the program uses most, and now and then any byte.
uint8_t some_attr(Random& rnd) {
    constexpr uint8_t common[] = {0x07, 0x70, 0x0F, 0x01, 0x87, 0xF0, 0x8F, 0x78,
                                  0x00, 0x17, 0x1F, 0x71, 0x74, 0x4E, 0x2E, 0x9F};
    if (rnd.below(5) == 0) return uint8_t(rnd.next());
    return common[rnd.below(int(sizeof common))];
}

uint8_t some_char(Random& rnd) {
    int k = rnd.below(10);
    if (k < 6) return uint8_t("etaoin shrdlu "[rnd.below(14)]);
    if (k < 8) return ' ';
    return uint8_t(rnd.next());
}

// One random change of screen memory, of the kinds an editor makes.
void change(Random& rnd) {
    switch (rnd.below(9)) {
    case 0: // scattered cells
        for (int i = rnd.below(6) + 1; i > 0; --i)
            poke(rnd.below(25), rnd.below(80), some_char(rnd), some_attr(rnd));
        break;
    case 1: { // a run of text in one attribute
        int r = rnd.below(25), c = rnd.below(80), n = rnd.below(40) + 1;
        uint8_t a = some_attr(rnd);
        for (int i = 0; i < n && c + i < 80; ++i)
            poke(r, c + i, some_char(rnd), a);
        break;
    }
    case 2: { // rows moved up or down inside a band, the new rows blank
        int top = rnd.below(24), bottom = top + 1 + rnd.below(24 - top);
        int k = rnd.below(3) + 1;
        bool up = rnd.below(2);
        uint8_t fill = some_attr(rnd);
        uint8_t rows[25][160];
        for (int r = top; r <= bottom; ++r)
            std::memcpy(rows[r], term::video_mem + r * 160, 160);
        for (int r = top; r <= bottom; ++r) {
            int from = up ? r + k : r - k;
            if (from < top || from > bottom)
                for (int c = 0; c < 80; ++c)
                    poke(r, c, ' ', fill);
            else
                std::memcpy(term::video_mem + r * 160, rows[from], 160);
        }
        break;
    }
    case 3: { // a line tail moved right (inserted cells) or left (deleted)
        int r = rnd.below(25), c = rnd.below(79), d = rnd.below(4) + 1;
        uint8_t a = some_attr(rnd);
        if (rnd.below(2)) {
            std::memmove(term::video_mem + (r * 80 + c + d) * 2, term::video_mem + (r * 80 + c) * 2,
                         std::size_t(80 - c - d > 0 ? 80 - c - d : 0) * 2);
            for (int i = 0; i < d && c + i < 80; ++i)
                poke(r, c + i, some_char(rnd), a);
        } else if (c + d < 80) {
            std::memmove(term::video_mem + (r * 80 + c) * 2, term::video_mem + (r * 80 + c + d) * 2,
                         std::size_t(80 - c - d) * 2);
            for (int i = 80 - d; i < 80; ++i)
                poke(r, i, ' ', a);
        }
        break;
    }
    case 4: { // the rest of a row blanked
        int r = rnd.below(25), c = rnd.below(80);
        uint8_t a = some_attr(rnd);
        for (int i = c; i < 80; ++i)
            poke(r, i, ' ', a);
        break;
    }
    case 5: // the cursor moved, or hidden
        if (rnd.below(4) == 0)
            term::bios_set_cursor(0, 25);
        else
            term::bios_set_cursor(uint8_t(rnd.below(80)), uint8_t(rnd.below(25)));
        break;
    case 6: // a line of prose typed into a row
    {
        int r = rnd.below(25);
        for (int c = 0; c < 80; ++c)
            poke(r, c, c < 60 ? uint8_t("lorem ipsum dolor "[(c + r) % 18]) : ' ', 0x07);
        break;
    }
    case 7: // the whole screen blank
        if (rnd.below(10) == 0) blank_screen(some_attr(rnd));
        break;
    default: // the last cell of the screen
        poke(24, 79, some_char(rnd), some_attr(rnd));
        break;
    }
}

TEST_F(Frames, TenThousandRandomFramesShowExactlyScreenMemory) {
    struct Setup {
        Colours mode;
        int bce;
        int linux_console;
        int utf8;
    };
    constexpr Setup setups[] = {
        {Colours::c16, 1, 0, 1},  {Colours::mono, 1, 0, 1}, {Colours::rgb, 1, 0, 1},
        {Colours::c256, 1, 0, 1}, {Colours::c16, 0, 0, 1},  {Colours::mono, 0, 0, 1},
        {Colours::c16, 1, 0, 0},  {Colours::c16, 1, 0, 1},
    };
    Random rnd{0x9E3779B97F4A7C15ull};
    long frames = 0, bytes = 0;
    for (const Setup& s : setups) {
        term::tty_info.bce = s.bce;
        term::tty_info.utf8 = s.utf8;
        use(s.mode);
        for (int f = 0; f < 1250; ++f, ++frames) {
            for (int i = rnd.below(3) + 1; i > 0; --i)
                change(rnd);
            if (!s.utf8) // without UTF-8 the terminal shows ASCII only
                for (int c = 0; c < 4000; c += 2)
                    if (term::video_mem[c] >= 0x7F || term::video_mem[c] < 0x20)
                        term::video_mem[c] = '#';
            bytes += long(show().size());
            std::string fault = screen_fault(*vt, mode);
            ASSERT_EQ(fault, "") << "frame " << f << " of setup " << int(&s - setups);
        }
    }
    EXPECT_EQ(frames, 10000);
    RecordProperty("bytes", std::to_string(bytes));
}

// A window of text rows 1-20 below a title row, over the rows of a status.
void fill_window(int first_line) {
    blank_screen(0x07);
    poke_text(0, 0, "TITLE ROW", 0x70);
    for (int r = 1; r <= 20; ++r)
        poke_text(r, 0, "line " + std::to_string(first_line + r) + " of the document text", 0x07);
    poke_text(22, 0, "STATUS ROW", 0x07);
}

TEST_F(Frames, FixedChangesCostWhatTheirSequencesCost) {
    // Each row: the screen before, the change, and the bytes the change must
    // cost, worked out from the sequences (CSI n @ inserts, CSI K erases to
    // the end of the line, CSI t;b r sets the scroll region ...).
    fill_window(0);
    for (int c = 0; c < 80; ++c)
        poke(10, c, ' ', 0x07);
    poke_text(10, 0, "Hello world", 0x07);
    term::bios_set_cursor(5, 10);
    show();
    ASSERT_EQ(screen_fault(*vt, mode), "");

    // A character typed mid-line: one inserted cell, the character, and the
    // cursor is already where it belongs.
    poke_text(10, 0, "HelloX world", 0x07);
    term::bios_set_cursor(6, 10);
    EXPECT_EQ(show(), "\033[@X");

    // Deleted again: one deleted cell, after two cells back.
    poke_text(10, 0, "Hello world ", 0x07);
    term::bios_set_cursor(5, 10);
    EXPECT_EQ(show(), "\b\033[P");

    // The cursor two cells on: the two cells are written over.
    term::bios_set_cursor(7, 10);
    EXPECT_EQ(show(), " w");

    // The cursor to another row and column 0: a position is as short as
    // down three and a return.
    term::bios_set_cursor(0, 13);
    EXPECT_EQ(show(), "\033[14H");

    // The rest of a row blanked: column 5 is blank already, so one erase
    // from column 6, and one cell back to the cursor.
    for (int c = 5; c < 80; ++c)
        poke(10, c, ' ', 0x07);
    term::bios_set_cursor(5, 10);
    EXPECT_EQ(show(), "\033[11;7H\033[K\b");

    // Bold where the text was plain: only the foreground changes.
    poke(10, 0, 'H', 0x0F);
    term::bios_set_cursor(1, 10);
    EXPECT_EQ(show(), "\r\033[97mH");
    ASSERT_EQ(screen_fault(*vt, mode), "");

    // The window scrolled by one line (Enter at the bottom): the region of
    // rows 2-21 (1-based) moves up, the new last line is written.
    fill_window(0);
    show();
    fill_window(1);
    term::bios_set_cursor(0, 20);
    std::string enter = show();
    const std::string region = "\033[2;21r\033[2H\033[M\033[r";
    EXPECT_EQ(enter.substr(0, region.size()), region) << enter;
    EXPECT_LE(enter.size(), 80u) << enter;
    EXPECT_EQ(screen_fault(*vt, mode), "");

    // Twenty lines on: no row to keep, each row changes its number only.
    fill_window(21);
    show();
    EXPECT_EQ(screen_fault(*vt, mode), "");

    // A character typed at a line's end while the marker on the row below
    // moves on and the number at the top changes: the place saved (ESC 7),
    // down one and back one, the marker's two cells, the number's position
    // and digit, the place restored (ESC 8): 18 bytes, where moving back
    // from the top costs 22 whichever row goes first.
    fill_window(0);
    poke_text(0, 0, "Col 5", 0x07);
    poke_text(11, 0, "-----------^--------", 0x07);
    for (int c = 0; c < 80; ++c)
        poke(10, c, ' ', 0x07);
    poke_text(10, 0, "Hello world", 0x07);
    term::bios_set_cursor(11, 10);
    show();
    poke(10, 11, 'X', 0x07);
    poke_text(11, 11, "-^", 0x07);
    poke(0, 4, '6', 0x07);
    term::bios_set_cursor(12, 10);
    EXPECT_EQ(show(), "X\0337\033D\b-^\033[1;5H6\0338");
    EXPECT_EQ(screen_fault(*vt, mode), "");
}

TEST_F(Frames, EveryAttributeClassShowsThePcPalette) {
    // What the terminal says it can show comes from COLORTERM and TERM.
    struct Env {
        const char* colorterm;
        const char* term;
        Colours mode;
    };
    constexpr Env envs[] = {
        {"truecolor", "xterm", Colours::rgb},  {"24bit", "xterm", Colours::rgb},
        {"", "xterm-256color", Colours::c256}, {"", "screen-256color", Colours::c256},
        {"", "xterm", Colours::c16},           {"", "linux", Colours::c16},
    };
    constexpr uint16_t classes[] = {0, 1, 3, 5, 6, 7, 8, 10, 11, 0x80, 2};
    const char* old_colorterm = std::getenv("COLORTERM");
    const char* old_term = std::getenv("TERM");
    std::string keep_colorterm = old_colorterm ? old_colorterm : "";
    std::string keep_term = old_term ? old_term : "";
    for (const Env& e : envs) {
        SCOPED_TRACE(std::string(e.colorterm) + " " + e.term);
        setenv("COLORTERM", e.colorterm, 1);
        setenv("TERM", e.term, 1);
        term::tty_detect();
        term::tty_info.linux_console = 0;
        Colours m = e.mode;
        use(m);
        term::tty_detect(); // use() set the colours by hand: take the terminal's
        term::tty_info.linux_console = 0;
        term::presenter_reset();
        settings.mono = 0;
        for (int i = 0; i < int(std::size(classes)); ++i) {
            poke_text(i, 0, "Colour", term::attr_of(classes[i]));
            poke_text(i, 6, "  ", term::attr_of(classes[i]));
        }
        show();
        EXPECT_EQ(screen_fault(*vt, m), "");
        // Bright white over light grey, as the PC showed them.
        if (m == Colours::rgb) {
            poke_text(20, 0, "grey", 0x07);
            poke_text(21, 0, "white", 0x0F);
            show();
            EXPECT_EQ(vt->cell(20, 0).fg_rgb, 0xAAAAAAu);
            EXPECT_EQ(vt->cell(21, 0).fg_rgb, 0xFFFFFFu);
            EXPECT_EQ(vt->cell(21, 0).bg_rgb, 0x000000u);
        }
    }
    if (old_colorterm)
        setenv("COLORTERM", keep_colorterm.c_str(), 1);
    else
        unsetenv("COLORTERM");
    if (old_term)
        setenv("TERM", keep_term.c_str(), 1);
    else
        unsetenv("TERM");
    term::tty_detect();
}

TEST_F(Frames, NoColorShowsNoColourWhateverTheTerminalSays) {
    setenv("NO_COLOR", "1", 1);
    setenv("COLORTERM", "truecolor", 1);
    uint16_t equipment = term::equipment_word();
    unsetenv("NO_COLOR");
    unsetenv("COLORTERM");
    ASSERT_EQ(equipment & 0x30, 0x30) << "a monochrome adapter";
    term::tty_info.colours = 0x1000000;
    settings.vid_seg = 0xB000; // what start-up chooses for that adapter
    settings.mono = 1;
    term::presenter_reset();
    constexpr uint16_t classes[] = {0, 1, 3, 5, 6, 7, 8, 10, 11};
    for (int i = 0; i < int(std::size(classes)); ++i)
        poke_text(i, 0, "Mono", term::attr_of(classes[i]));
    show();
    EXPECT_EQ(screen_fault(*vt, Colours::mono), "");
    for (int i = 0; i < int(std::size(classes)); ++i) {
        EXPECT_EQ(vt->cell(i, 0).fg, -1);
        EXPECT_EQ(vt->cell(i, 0).bg, -1);
    }
}

} // namespace
