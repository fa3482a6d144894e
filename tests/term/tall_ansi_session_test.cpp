// ANSI mode on a taller screen, read back through a terminal emulator after
// every key: the program follows a stand-in terminal of 40 rows (and of 100,
// the tallest screen, whose last row takes three digits to address), and
// while keys move, type, scroll the window, search, mark a block and page,
// and the terminal is made 25 rows and then tall again mid-paragraph,
// every row of the screen shows what the shadow records and the cursor stands
// on the editing line (four rows above the bottom) above the column marker.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/headless.h"
#include "support/prose_doc.h"
#include "support/vterm_screen.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Scan codes of the keys the session uses.
constexpr uint8_t s_up = 0x48, s_down = 0x50, s_left = 0x4B, s_right = 0x4D, s_pgdn = 0x51,
                  s_pgup = 0x49, s_del = 0x53, s_f8 = 0x42, s_alt_m = 0x32, s_ctrl_home = 0x77,
                  s_alt_x = 0x2D;

namespace fs = std::filesystem;
using namespace test;

class TallAnsiSession : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Heights, TallAnsiSession, ::testing::Values(40, 100));

TEST_P(TallAnsiSession, TheTerminalShowsTheShadowOnEveryRowAfterEveryKey) {
    const int tall = GetParam();
    fs::path dir = sample_dir("tall-ansi-session");
    ASSERT_FALSE(dir.empty());
    write_file(dir / "MEMO.DOC", prose_doc(12000));

    // The screen's rows after each step: the emulator keeps all tall rows,
    // of which the program owns the first rows_now.
    std::vector<Step> script = {polls(50), snapshot("start")};
    std::vector<int> rows_at = {tall};
    int rows_now = tall, n = 0;
    auto step = [&](Step s) {
        script.push_back(s);
        script.push_back(snapshot("key " + std::to_string(++n)));
        rows_at.push_back(rows_now);
    };
    auto resize = [&](int rows) {
        script.push_back(resize_rows(rows));
        rows_now = rows;
    };
    for (int i = 0; i < 45; ++i) // past the window's foot: the window scrolls
        step(ext(s_down));
    for (int i = 0; i < 10; ++i)
        step(ext(s_right));
    for (char c : std::string("typed words "))
        step(keys(std::string(1, c)));
    resize(25); // mid-paragraph, as a terminal made shorter
    step(polls(2000));
    for (char c : std::string("after "))
        step(keys(std::string(1, c)));
    step(ext(s_up));
    step(ext(s_del));
    resize(tall);
    step(polls(2000));
    for (char c : std::string("again "))
        step(keys(std::string(1, c)));
    step(ext(s_pgdn));
    step(ext(s_left));
    step(ext(s_alt_m)); // a block: begun here, ended two rows on
    step(ext(s_down));
    step(ext(s_down));
    step(ext(s_alt_m));
    step(ext(s_pgup));
    step(ext(s_f8));
    step(keys("Item 3"));
    step(ext(s_f8));
    step(keys("X"));
    step(ext(s_ctrl_home));
    step(keys("Y"));

    RunOptions o;
    o.rows = tall;
    // A repaint from the shadow polls the keyboard at every cell it sends:
    // a snapshot waits until a whole window's repaint is done.
    o.settle_polls = 20000;
    std::vector<Step> all = {keys("2"), keys("MEMO.DOC\r")};
    all.insert(all.end(), script.begin(), script.end());
    all.push_back(ext(s_alt_x));
    all.push_back(keys("9"));
    RunResult r = headless_run({"qe", "-o", "-a"}, dir.string(), all, o);
    fs::remove_all(dir);

    VtermScreen vt(tall, 80);
    std::size_t fed = 0;
    int checked = 0;
    for (const Screen& s : r.screens) {
        if (s.label.rfind("key", 0) != 0 && s.label != "start") continue;
        SCOPED_TRACE(s.label);
        const int rows = rows_at[std::size_t(checked)];
        vt.feed(std::string_view(r.out).substr(fed, s.out_size - fed));
        fed = s.out_size;
        for (int row = 0; row < rows; ++row)
            ASSERT_EQ(vt.row_text(row), s.shadow_utf8(row)) << "row " << row << "\n" << vt.dump();
        // The window fills the screen: status at the top, the prompt last.
        EXPECT_EQ(s.shadow_line(0).rfind("Doc: MEMO.DOC", 0), 0u) << s.shadow_line(0);
        EXPECT_NE(s.shadow_line(rows - 1).find("Use 'ALT' with Digit"), std::string::npos)
            << vt.dump();
        const int rule_row = rows - 3;
        const std::size_t marker = s.shadow_line(rule_row).find_first_of("^!");
        if (marker != std::string::npos) {
            EXPECT_EQ(vt.cursor_row(), rows - 4) << vt.dump();
            EXPECT_EQ(vt.cursor_col(), int(marker));
        }
        ++checked;
    }
    EXPECT_EQ(checked, n + 1) << "a snapshot after every key";
    EXPECT_EQ(r.status, 0);
}

} // namespace
