// Whole editing sessions read back through a terminal emulator. Console
// mode: the screens a seeded random editing session leaves after each key
// are presented one after the other, on the colour and the monochrome
// adapter, and after each frame the emulated screen shows exactly screen
// memory. ANSI mode: the program's output up to each key is fed to the
// emulator, which must then show what the shadow screen recorded.
#include "app/hooks.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/vterm_screen.h"
#include "support/xorshift.h"
#include "term/cp437.h"
#include "term/presenter.h"
#include "term/tty.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace test;

using Random = test::Xorshift;

// Keys of an editing session: mostly prose, with Enter, Backspace, Delete,
// the arrows, page moves, the walks to either end of the document, the bold
// and underline keys and the extended display mode; a snapshot after each.
std::vector<Step> session(uint64_t seed, int keys_n) {
    // Up, Down, Left, Right, PgUp, PgDn, Del, Home, Ctrl-End, Ctrl-Home,
    // Alt-1 and Alt-2 (bold and underline on or off, so attributed text
    // shows in its renditions) and Alt-F9 (the extended display mode).
    constexpr uint8_t moves[] = {0x48, 0x50, 0x4B, 0x4D, 0x49, 0x51, 0x53,
                                 0x47, 0x75, 0x77, 0x78, 0x79, 0x70};
    Random rnd{seed};
    std::vector<Step> s;
    for (int i = 0; i < keys_n; ++i) {
        int k = rnd.below(20);
        if (k < 12)
            s.push_back(keys(std::string(1, "etaoin shrdlu cmfw"[rnd.below(18)])));
        else if (k < 14)
            s.push_back(keys("\r"));
        else if (k < 15)
            s.push_back(keys("\b"));
        else
            s.push_back(ext(moves[rnd.below(int(sizeof moves))]));
        s.push_back(snapshot("k" + std::to_string(i)));
    }
    return s;
}

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = sample_dir("session");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    // settle: empty polls before each snapshot (ANSI mode repaints the text
    // window from the shadow once it has been idle for 500).
    RunResult run(std::vector<std::string> args, uint64_t seed, int settle) {
        RunOptions o;
        o.before = app::install_hooks;
        o.settle_polls = settle;
        return headless_run(args, dir.string(), session(seed, 1000), o);
    }
    fs::path dir;
};

// What differs between the emulator's cell and the screen memory cell ch,
// attr: "" when it shows as the PC showed it (blanks by their background,
// or their reverse video on the monochrome adapter).
std::string cell_fault(const VtCell& got, uint8_t ch, uint8_t attr, bool mono) {
    constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    bool invisible = mono && (attr & 0x77) == 0;
    char32_t want = invisible || ch == 0 ? U' ' : term::cp437_unicode(ch);
    if (got.ch != want) return "character";
    if (mono) {
        if (!invisible && got.reverse != ((attr & 0x77) == 0x70)) return "reverse";
        return "";
    }
    if (got.bg != order[(attr >> 4) & 7]) return "background";
    if (want != U' ' && got.fg != order[attr & 7] + (attr & 8)) return "foreground";
    return "";
}

std::string cell_text(const VtermScreen& vt, int r) {
    return std::to_string(r) + ": " + vt.row_text(r);
}

TEST_F(Session, ConsoleFramesShowEveryScreenOfASession) {
    RunResult r = run({"qe", "-o", "-eLETTER.DOC"}, 0x51DE5EED, 60);
    ASSERT_GE(r.screens.size(), 1000u) << r.labels();
    EXPECT_TRUE(shows(r.last(), "Doc: LETTER.DOC")) << "still editing at the end";
    for (uint16_t seg : {uint16_t(0xB800), uint16_t(0xB000)}) {
        SCOPED_TRACE(seg == 0xB000 ? "monochrome" : "colour");
        core::settings = core::Settings{};
        core::settings.vid_seg = seg;
        term::tty_info.utf8 = 1;
        term::tty_info.linux_console = 0;
        term::tty_info.colours = 16;
        term::tty_info.bce = 1;
        term::presenter_reset();
        VtermScreen vt;
        vt.feed("\033[?7l");
        std::size_t bytes = 0;
        for (const Screen& s : r.screens) {
            std::memcpy(term::video_mem, s.cells, sizeof s.cells);
            term::bios_set_cursor(uint8_t(s.cursor_col), uint8_t(s.cursor_row));
            std::size_t n;
            const char* f = term::present_frame(80, 25, n);
            vt.feed(std::string_view(f, n));
            bytes += n;
            for (int row = 0; row < 25; ++row)
                for (int col = 0; col < 80; ++col)
                    ASSERT_EQ(cell_fault(vt.cell(row, col), s.ch(row, col), s.attr(row, col),
                                         seg == 0xB000),
                              "")
                        << s.label << " row " << row << " col " << col << "\n"
                        << vt.dump();
            bool shown = s.cursor_row < 25 && s.cursor_col < 80;
            ASSERT_EQ(vt.cursor_visible, shown) << s.label;
            if (shown) {
                ASSERT_EQ(vt.cursor_row(), s.cursor_row) << s.label;
                ASSERT_EQ(vt.cursor_col(), s.cursor_col) << s.label;
            }
        }
        RecordProperty(seg == 0xB000 ? "mono_bytes" : "colour_bytes", std::to_string(bytes));
    }
}

TEST_F(Session, AnsiOutputShowsWhatTheShadowRecords) {
    RunResult r = run({"qe", "-a", "-o", "-eLETTER.DOC"}, 0xA2515EED, 4000);
    ASSERT_GE(r.screens.size(), 1000u) << r.labels();
    EXPECT_EQ(r.last().shadow_line(0).rfind("Doc: LETTER.DOC", 0), 0u) << "still editing";
    VtermScreen vt;
    std::size_t fed = 0;
    for (const Screen& s : r.screens) {
        ASSERT_LE(s.out_size, r.out.size());
        vt.feed(std::string_view(r.out).substr(fed, s.out_size - fed));
        fed = s.out_size;
        for (int row = 0; row < 25; ++row) {
            std::u32string want;
            for (int col = 0; col < 80; ++col) {
                uint8_t ch = s.shadow[row * 80 + col];
                want += ch == 0 ? U' ' : term::cp437_unicode(ch);
            }
            std::u32string got;
            for (int col = 0; col < 80; ++col)
                got += vt.cell(row, col).ch;
            ASSERT_TRUE(got == want) << s.label << " " << cell_text(vt, row)
                                     << "\nshadow: " << s.shadow_line(row) << "\n"
                                     << vt.dump();
        }
    }
}

} // namespace
