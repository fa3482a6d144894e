// The mouse as the terminal reports it (xterm's SGR form, sent here as the
// bytes a terminal sends): a click in the text window puts the cursor on the
// clicked character, the wheel moves the window as Up and Down, a click on a
// menu item starts it; a click elsewhere does nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/newcomer_path.h"
#include "support/files.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using newcomer::line_of;

// A press of the first button at the 0-based cell, and its release.
std::string click(int col, int row) {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

std::string wheel(bool up, int col, int row) {
    return "\x1b[<" + std::string(up ? "64;" : "65;") + std::to_string(col + 1) + ";" +
           std::to_string(row + 1) + "M";
}

std::string lines(int n) {
    std::string doc;
    for (int i = 1; i <= n; ++i)
        doc += std::string("Line ") + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return doc;
}

bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

TEST(MouseTmux, ClickWheelAndMenu) {
    const fs::path dir = test::sample_dir("mouse-tmux");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "M.DOC", lines(40));
    test::Tmux t;
    ASSERT_TRUE(
        t.start("cd " + dir.string() + " && " + QE_BINARY + " -o; echo DONE-$?; exec sleep 120",
                {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    // A click beside the items does nothing; on "2 EDIT ..." it starts the edit.
    t.send_text(click(2, 7));
    usleep(200 * 1000);
    EXPECT_FALSE(contains(t.capture(), "Name Of Document to Edit:")) << t.capture();
    t.send_text(click(20, 7));
    ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
    t.send_keys({"Delete"});
    t.send_text("M.DOC\r");
    ASSERT_TRUE(t.wait_for("Doc: M.DOC")) << t.capture();
    // 25 Downs: Line 26 on the editing row 21, Line 09 on row 4.
    t.send_keys(std::vector<std::string>(25, "Down"));
    ASSERT_TRUE(t.wait_until([](const std::string& s) { return contains(line_of(s, 21), "26"); }))
        << t.capture();
    // A click on "Line 12" (row 7) at its "n": the cursor there; "X" goes in before the "n".
    t.send_text(click(12, 7));
    t.send_text("X");
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 21), "LiXne\xc2\xb7"
                                        "12");
    })) << t.capture();
    // Two turns of the wheel down, one up: Line 13, the cursor's column kept.
    t.send_text(wheel(false, 40, 10) + wheel(false, 40, 10) + wheel(true, 40, 10));
    t.send_text("Y");
    // A click on the rule, the ruler or the status rows does nothing.
    t.send_text(click(30, 22) + click(30, 23) + click(30, 0));
    t.send_text("Z");
    ASSERT_TRUE(t.wait_until([](const std::string& s) { return contains(line_of(s, 21), "YZ"); }))
        << t.capture();
    t.send_keys({"M-x"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    std::string want = lines(40);
    want.replace(want.find("Line 12") + 2, 0, "X");
    want.replace(want.find("Line 13") + 3, 0, "YZ"); // the column after "LiX" kept
    EXPECT_EQ(test::read_file(dir / "M.DOC"), want);
    std::error_code gone;
    fs::remove_all(dir, gone);
}

// The mouse modes are asked for while the program runs (tmux shows the
// pane's modes) and given back at its end; --no-mouse leaves them alone.
TEST(MouseTmux, TheModesAreAskedForUnlessTheOptionSaysNo) {
    const fs::path dir = test::sample_dir("mouse-modes");
    ASSERT_FALSE(dir.empty());
    for (const char* option : {"", " --no-mouse"}) {
        SCOPED_TRACE(*option ? option : "(default)");
        test::Tmux t;
        ASSERT_TRUE(t.start("cd " + dir.string() + " && " + QE_BINARY + " -o" + option +
                                "; echo DONE-$?; exec sleep 120",
                            {"LANG=C.UTF-8"}));
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        const std::string want = *option ? "0 0" : "1 1";
        EXPECT_EQ(t.format("#{mouse_standard_flag} #{mouse_sgr_flag}"), want);
        t.send_text("9");
        ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
        EXPECT_EQ(t.format("#{mouse_standard_flag} #{mouse_sgr_flag}"), "0 0");
    }
    std::error_code gone;
    fs::remove_all(dir, gone);
}

} // namespace
