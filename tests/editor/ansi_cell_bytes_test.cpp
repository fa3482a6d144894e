// ANSI mode writes every byte that goes into a screen cell as the glyph the
// cell shows, so names and text holding ESC, BEL, BS, LF or CR never act on
// the terminal: the attribute prompt on the last row, with user attribute
// names taken from the parameter file, leaves the rest of the screen where
// it was, also when the screen is repainted from the shadow afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "core/params.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_alt_1 = 0x78, s_alt_x = 0x2D, s_ctrl_home = 0x77;

// The delivered parameter file with the names of user attributes 6 and 7
// replaced (four bytes each, as the record holds them).
void write_params(const fs::path& file, const char* name6, const char* name7) {
    const std::string bytes = read_file(file);
    core::Params p{};
    ASSERT_EQ(bytes.size(), sizeof p);
    std::memcpy(&p, bytes.data(), sizeof p);
    std::memcpy(p.user[2].name, name6, 5);
    std::memcpy(p.user[3].name, name7, 5);
    write_file(file, std::string(reinterpret_cast<const char*>(&p), sizeof p));
}

struct Case {
    const char* what;
    const char* name6;
    const char* name7;
    std::string shown; // items 6 and 7 of the prompt row, as the cells show them
};

TEST(AnsiCellBytes, ControlBytesInAttributeNamesShowAsGlyphs) {
    // Code page 437 glyphs: 0Dh a note, 0Ah an inverse circle, 1Bh a left
    // arrow, 07h a bullet, 08h an inverse bullet.
    const Case cases[] = {
        {"CR CR LF: on the last row the LF scrolled the terminal up a row", "\r\r\nv", "SUBS",
         "6=\u266A\u266A\u25D9v 7=SUBS"},
        {"ESC [ 2 J: the terminal erased all it showed", "SUPR", "\x1b[2J", "6=SUPR 7=\u2190[2J"},
        {"BEL and BS", "\a\a\b\b", "SUBS", "6=\u2022\u2022\u25D8\u25D8 7=SUBS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = sample_dir("ansi-cell-bytes");
        ASSERT_FALSE(dir.empty());
        write_params(dir / "QE.PAR", c.name6, c.name7);
        write_file(dir / "IN.DOC", "first line\r\n\x1a");

        // Alt-1 shows the prompt row; Ctrl-Home builds the view again.
        const std::vector<Step> script = {
            keys("2"),           keys("IN.DOC\r"), polls(25000),     ext(s_alt_1),
            polls(25000),        snapshot("bar"),  ext(s_ctrl_home), polls(25000),
            snapshot("rebuilt"), ext(s_alt_x),     keys("9"),
        };
        RunOptions o;
        o.before = app::install_hooks;
        const RunResult r = headless_run({"qe", "-o", "-a"}, dir.string(), script, o);
        EXPECT_EQ(r.status, 0);
        fs::remove_all(dir);

        // The prompt row as drawn: each item's digit at columns 23, 30 ... 72.
        const std::string legend =
            " Use 'ALT' with Digit: 1=BOLD 2=UNDL 3=SYLL 4=ITAL 5=COND " + c.shown + " 8=CLEAR";
        for (const char* label : {"bar", "rebuilt"}) {
            SCOPED_TRACE(label);
            VtermScreen vt;
            vt.feed(std::string_view(r.out).substr(0, r.screen(label).out_size));
            EXPECT_EQ(vt.row_text(24), legend);
            // The status rows and the editing line stay where they were drawn.
            EXPECT_EQ(vt.row_text(0).substr(0, 11), "Doc: IN.DOC");
            const std::string page = vt.row_text(1);
            EXPECT_EQ(page.size() > 71 ? page.substr(71) : page, "Page Line");
            EXPECT_EQ(vt.row_text(21).find("first"), 10u) << vt.row_text(21);
            EXPECT_EQ(vt.cursor_row(), 21);
        }
    }
}

} // namespace
