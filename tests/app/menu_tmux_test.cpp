// The newcomer's path in a real terminal: qe started in a copy of the sample
// working directory shows the framed menu with its clock, the highlight
// follows the menu keys, the help opens and closes, menu item 8 walks the
// parameter dialogue, and 9 ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fake_clock.h"
#include "support/tmux.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string line_of(const std::string& screen, int row) {
    size_t at = 0;
    for (int r = 0; r < row && at != std::string::npos; ++r) {
        at = screen.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    return screen.substr(at, screen.find('\n', at) - at);
}

// The clock text at column 26 of a menu row (after the side's three UTF-8
// bytes), when it has the shape "Tue Mar  5 10:05 pm 2024"; else "".
std::string clock_of(const std::string& row) {
    if (row.size() < 28 + 24) return "";
    std::string c = row.substr(28, 24);
    const char* shape = "Aaa Aaa _9 99:99 am 9999";
    for (int i = 0; i < 24; ++i) {
        char want = shape[i], got = c[i];
        bool ok = want == 'A'   ? (got >= 'A' && got <= 'Z')
                  : want == 'a' ? (got >= 'a' && got <= 'z')
                  : want == '9' ? (got >= '0' && got <= '9')
                  : want == '_' ? (got == ' ' || (got >= '1' && got <= '3'))
                  : i == 17     ? (got == 'a' || got == 'p')
                                : got == want;
        if (!ok) return "";
    }
    return c;
}

class MenuTmuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qe-tmux-menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::copy(std::string(QE_SOURCE_DIR) + "/sample", dir);
        if (!clock.available())
            GTEST_SKIP()
                << "libfaketime is not installed (scripts/setup-deps.sh --tests installs it)";
        // The last second of a minute: the program, which looks again when
        // it expects the minute to turn, looks every second.
        clock.set("2024-03-05 14:30:59");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    bool start() {
        // The shell reports the exit status itself (tmux can learn it late)
        // and stays so that the report can be read.
        // The program's wall clock is the one the test sets.
        return t.start("cd " + dir + " && " + clock.env() + QE_BINARY +
                           " -o; echo DONE-$?; exec sleep 120",
                       {"LANG=C.UTF-8"});
    }

    // Waits until the selection digit shows n.
    bool selection(int n) { return t.wait_for("Selection: " + std::to_string(n), 3000); }

    test::Tmux t;
    std::string dir;
    test::FakeClock clock{"/tmp/qe-tmux-menu-clock-" + std::to_string(getpid())};
};

TEST_F(MenuTmuxTest, NewcomersPathThroughTheMenu) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(t.wait_for("Selection: 2")) << t.capture();
    // The clock is the last the menu draws.
    ASSERT_TRUE(t.wait_for("Tue Mar  5 02:30 pm 2024")) << t.capture();
    std::string screen = t.capture();
    EXPECT_EQ(
        line_of(screen, 0), "╔" + [] {
            std::string s;
            for (int i = 0; i < 78; ++i)
                s += "═";
            return s;
        }() + "╗");
    EXPECT_NE(line_of(screen, 2).find("Welcome to the Quorvel Word Processor"), std::string::npos);
    EXPECT_NE(line_of(screen, 3).find("Using: QE.PAR"), std::string::npos);
    EXPECT_NE(line_of(screen, 3).find("Version Number: 3.1"), std::string::npos);
    EXPECT_NE(line_of(screen, 7).find("2 EDIT an existing document"), std::string::npos);
    EXPECT_EQ(line_of(screen, 14).substr(0, 3), "╚");

    // The clock at column 26 of row 1, showing the time the test set.
    EXPECT_NE(clock_of(line_of(screen, 1)), "") << line_of(screen, 1);
    EXPECT_EQ(clock_of(line_of(screen, 1)), "Tue Mar  5 02:30 pm 2024");

    // Every moving key of the menu.
    struct Move {
        const char* key;
        int sel;
    } moves[] = {{"Space", 3},  {"Down", 4},   {"Up", 3},     {"Right", 8}, {"Space", 9},
                 {"Space", 1},  {"Up", 1},     {"Left", 1},   {"Right", 6}, {"Left", 1},
                 {"Escape", 2}, {"Escape", 9}, {"Escape", 2}, {"M-F10", 9}, {"Down", 9}};
    for (const Move& mv : moves) {
        t.send_keys({mv.key});
        ASSERT_TRUE(selection(mv.sel)) << mv.key << "\n" << t.capture();
    }
    // The highlighted entry has a rendition of its own; its neighbour has not.
    std::string styled = t.capture(true);
    size_t lit = styled.find("9 EXIT to operating-system");
    ASSERT_NE(lit, std::string::npos);
    EXPECT_EQ(styled[lit - 1], 'm') << styled;
    size_t plain = styled.find("4 LIST names of documents");
    ASSERT_NE(plain, std::string::npos);
    EXPECT_EQ(styled[plain - 1], ' ') << styled;
    t.send_keys({"Escape"});
    ASSERT_TRUE(selection(2));

    // A key that selects nothing offers the help; Y opens it, Escape ends it.
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("Would you like some \"Help\"?"));
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("THE MAIN MENU")) << t.capture();
    t.send_text(" ");
    ASSERT_TRUE(t.wait_for("THE NINE COMMANDS"));
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for("THE NINE COMMANDS", 3000, true));
    EXPECT_TRUE(t.wait_for("2 EDIT an existing document")) << "the menu under the box is back";

    // Item 8: pass through every field and answer as the delivered file does.
    t.send_text("8");
    ASSERT_TRUE(t.wait_for("*** DEFINE DOCUMENT PARAMETERS ***"));
    ASSERT_TRUE(t.wait_for("LEFT MARGIN: 10"));
    for (int i = 0; i < 19; ++i)
        t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("USE BLACK & WHITE (ON COLOR ADAPTER)? (Y/N):")) << t.capture();
    screen = t.capture();
    EXPECT_NE(screen.find("TAB(s): 15,20,25,30,35,40,45,50,55,60,65,70"), std::string::npos);
    EXPECT_NE(screen.find("FORM SIZE: 66       PAGE SIZE: 54"), std::string::npos);
    EXPECT_NE(screen.find("USER2   SET STRING: 27,40,115,49,54,46,54,55,72"), std::string::npos);
    t.send_text("nyn");
    ASSERT_TRUE(t.wait_for("ENTER Name of Parameter Document: QE.PAR")) << t.capture();
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Press any key to Continue...")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("Selection: 2")) << t.capture();
    ASSERT_TRUE(t.wait_for("Tue Mar  5 02:30 pm 2024")) << t.capture();
    EXPECT_EQ(read_file(dir + "/QE.PAR"), read_file(std::string(QE_SOURCE_DIR) + "/sample/QE.PAR"))
        << "passing through the dialogue keeps every byte";

    // The clock turns over to the next minute while the menu waits.
    std::string shown = clock_of(line_of(t.capture(), 1));
    ASSERT_NE(shown, "");
    clock.set("2024-03-05 14:31:00");
    ASSERT_TRUE(t.wait_for(shown, 10000, true)) << "the clock did not move on";
    std::string next = clock_of(line_of(t.capture(), 1));
    EXPECT_NE(next, "") << t.capture();
    EXPECT_NE(next.substr(11, 2) + next.substr(14, 2), shown.substr(11, 2) + shown.substr(14, 2));
    EXPECT_EQ(next, "Tue Mar  5 02:31 pm 2024");

    t.send_text("9");
    EXPECT_TRUE(t.wait_for("DONE-0", 10000)) << t.capture();
}

TEST_F(MenuTmuxTest, CommandZeroAndEndLeave) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(t.wait_for("Selection: 2"));
    t.send_text("0");
    ASSERT_TRUE(t.wait_for("Would you like some \"Help\"?"));
    t.send_text("n");
    ASSERT_TRUE(t.wait_for("Would you like some \"Help\"?", 3000, true));
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Option Not installed - Please call VOSK.")) << t.capture();
    t.send_keys({"End"});
    EXPECT_TRUE(t.wait_for("DONE-0", 10000)) << t.capture();
}

} // namespace
