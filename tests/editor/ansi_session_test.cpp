// A whole editing session in ANSI mode read back through a terminal emulator
// after every key: typing, deleting and wrapping in the middle of a line,
// moving between lines, splitting a paragraph and overwriting. The terminal
// must show what the shadow screen records on every row, and its cursor must
// stand on the editing line above the column marker, whatever moves, shifts
// and skipped cells the program used to get there.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/headless.h"
#include "support/vterm_screen.h"
#include "term/cp437.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_up = 0x48, s_down = 0x50, s_left = 0x4B, s_right = 0x4D, s_ins = 0x52,
                  s_del = 0x53;
constexpr int editing_row = 21, rule_row = 22;

// The shadow's row as the terminal shows it: code page 437 as UTF-8,
// trailing blanks cut.
std::string shown_utf8(const Screen& s, int row) {
    std::string out;
    for (int c = 0; c < 80; ++c) {
        char u[4];
        int n = term::cp437_utf8(s.shadow[row * 80 + c], u);
        out.append(u, std::size_t(n));
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

TEST(AnsiSession, TheTerminalShowsTheShadowAfterEveryKey) {
    fs::path dir = sample_dir("ansi-session");
    ASSERT_FALSE(dir.empty());
    write_file(dir / "MEMO.DOC",
               "The quick brown fox jumps over the lazy dog while the committee reviews the "
               "minutes of the last meeting, and everyone agrees that the letters should go out "
               "before Friday.\r\nA second paragraph, short.\r\n\x1a");

    std::vector<Step> script = {polls(50), snapshot("start")};
    int n = 0;
    auto step = [&](Step s) {
        script.push_back(s);
        script.push_back(snapshot("key " + std::to_string(++n)));
    };
    for (int i = 0; i < 12; ++i)
        step(ext(s_right));
    for (char c : std::string("new words typed here "))
        step(keys(std::string(1, c)));
    for (int i = 0; i < 4; ++i)
        step(ext(s_del));
    for (int i = 0; i < 3; ++i)
        step(keys("\b"));
    step(ext(s_down));
    step(keys("X"));
    step(ext(s_up));
    step(ext(s_left));
    step(keys("Y"));
    step(keys("\r"));
    step(keys("Z"));
    step(ext(s_ins));
    for (char c : std::string("over"))
        step(keys(std::string(1, c)));

    RunOptions o;
    RunResult r = headless_run({"qe", "-o", "-a", "-eMEMO.DOC"}, dir.string(), script, o);
    fs::remove_all(dir);

    VtermScreen vt;
    std::size_t fed = 0;
    int checked = 0;
    for (const Screen& s : r.screens) {
        if (s.label.rfind("key", 0) != 0 && s.label != "start") continue;
        SCOPED_TRACE(s.label);
        vt.feed(std::string_view(r.out).substr(fed, s.out_size - fed));
        fed = s.out_size;
        for (int row = 0; row < 25; ++row)
            ASSERT_EQ(vt.row_text(row), shown_utf8(s, row)) << "row " << row;
        const std::string rule = shown_utf8(s, rule_row);
        const std::size_t marker = s.shadow_line(rule_row).find_first_of("^!");
        ASSERT_NE(marker, std::string::npos) << rule;
        EXPECT_EQ(vt.cursor_row(), editing_row);
        EXPECT_EQ(vt.cursor_col(), int(marker));
        ++checked;
    }
    EXPECT_EQ(checked, n + 1) << "a snapshot after every key";
}

} // namespace
