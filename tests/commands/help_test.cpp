// Help screens over real help files: the question, the file name with and
// without -h, pages of ten rows of 59 columns, the missing-file message, the
// box that keeps the place it was moved to, and the screen put back.
#include <vector>

#include "app/menu_fixture.h"
#include "commands/help.h"
#include "support/headless.h"
#include "ui/message.h"

using namespace menutest;

namespace {

class HelpTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        commands::help_placed = 0;
        // Something under the box to be put back (the message line blank).
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80 && r != core::settings.msg_row; ++c) {
                term::video_mem[(r * 80 + c) * 2] = uint8_t('a' + (r + c) % 26);
                term::video_mem[(r * 80 + c) * 2 + 1] = 0x1E;
            }
        before.assign(term::video_mem, term::video_mem + 4000);
    }

    static std::string numbered_lines(int n) {
        std::string s;
        for (int i = 1; i <= n; ++i)
            s += "line " + std::to_string(i) + "\r\n";
        return s;
    }

    // The ten text rows of the box whose frame's top-left corner is (left, top).
    std::vector<std::string> box_rows(int left = 10, int top = 2) {
        std::vector<std::string> v;
        for (int r = 1; r <= 10; ++r) {
            std::string s = text_at(left + 1, top + r, 59);
            s.erase(s.find_last_not_of(' ') + 1);
            v.push_back(s);
        }
        return v;
    }

    bool screen_restored() {
        // The message line holds the question's remains; compare the rest.
        for (int r = 0; r < 25; ++r) {
            if (r == core::settings.msg_row) continue;
            if (std::memcmp(term::video_mem + r * 160, before.data() + r * 160, 160) != 0)
                return false;
        }
        return true;
    }

    std::vector<uint8_t> before;
};

TEST_F(HelpTest, FileNameWithAndWithoutAHelpDirectory) {
    char name[40];
    commands::help_file_name(name, 2, 1);
    EXPECT_STREQ(name, "HELP0201.TXT");
    core::set_field(core::settings.help_path, sizeof core::settings.help_path, "C:\\QE\\HELP");
    commands::help_file_name(name, 3, 12);
    EXPECT_STREQ(name, "C:\\QE\\HELP\\HELP0312.TXT");
}

TEST_F(HelpTest, AnswerOtherThanYShowsNothing) {
    write_file("HELP0101.TXT", numbered_lines(3));
    for (uint16_t answer : {uint16_t('n'), k_return, k_esc, uint16_t('x')}) {
        keys({k_shot, answer});
        commands::help(1, 1);
        EXPECT_TRUE(screen_restored()) << "answer " << answer;
    }
    shot(0);
    EXPECT_EQ(message(), "Would you like some \"Help\"?");
}

TEST_F(HelpTest, TwentyFiveLinesGiveThreePages) {
    write_file("HELP0201.TXT", numbered_lines(25));
    keys({'y', k_shot, ' ', k_shot, ' ', k_shot, ' '});
    commands::help(2, 1);
    EXPECT_TRUE(keys_used()) << "the key after the last page ends the help";
    EXPECT_TRUE(screen_restored());
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    EXPECT_EQ(char_at(70, 13), 0xBC);
    EXPECT_EQ(attr_at(10, 2), cls(6));
    EXPECT_EQ(box_rows().front(), "line 1");
    EXPECT_EQ(box_rows().back(), "line 10");
    EXPECT_EQ(attr_at(11, 3), cls(6));
    shot(1);
    EXPECT_EQ(box_rows().front(), "line 11");
    shot(2);
    std::vector<std::string> third = box_rows();
    EXPECT_EQ(third[0], "line 21");
    EXPECT_EQ(third[4], "line 25");
    for (int r = 5; r < 10; ++r)
        EXPECT_EQ(third[r], "") << "row " << r + 1 << " of the last page is blank";
}

TEST_F(HelpTest, AFileEndingAtAPageEndShowsNoEmptyPage) {
    write_file("HELP0101.TXT", numbered_lines(10));
    keys({'y', ' '});
    commands::help(1, 1);
    EXPECT_TRUE(keys_used());
    EXPECT_TRUE(screen_restored());
}

TEST_F(HelpTest, LongLinesWrapAndControlCharactersShowAsSpaces) {
    std::string seventy(70, 'x');
    seventy[58] = 'A';
    seventy[59] = 'B';
    std::string fifty_nine(59, 'y');
    write_file("HELP0101.TXT", seventy + "\n" + fifty_nine + "\r\n" + "a\tb\x01" + "c\n" +
                                   "last line without an end");
    keys({'y', k_shot, k_esc});
    commands::help(1, 1);
    shot(0);
    std::vector<std::string> rows = box_rows();
    EXPECT_EQ(rows[0], std::string(58, 'x') + "A");
    EXPECT_EQ(rows[1], "B" + std::string(10, 'x'));
    EXPECT_EQ(rows[2], fifty_nine);
    EXPECT_EQ(rows[3], "a b c") << "a 59-character line leaves no empty row";
    EXPECT_EQ(rows[4], "last line without an end");
    EXPECT_EQ(rows[5], "");
}

TEST_F(HelpTest, EscapeEndsTheHelpAtOnce) {
    write_file("HELP0101.TXT", numbered_lines(30));
    keys({'Y', k_esc});
    commands::help(1, 1);
    EXPECT_TRUE(keys_used());
    EXPECT_TRUE(screen_restored());
}

TEST_F(HelpTest, AMissingFileIsNamedInTheMessage) {
    keys({'y'});
    commands::help(9, 9);
    EXPECT_EQ(message(), "Cannot find file: \"HELP0909.TXT\"!");
    core::set_field(core::settings.help_path, sizeof core::settings.help_path, "NOHELP");
    keys({'y'});
    commands::help(2, 1);
    EXPECT_EQ(message(), "Cannot find file: \"NOHELP\\HELP0201.TXT\"!");
}

TEST_F(HelpTest, TheHelpDirectoryIsUsed) {
    std::filesystem::create_directory(dir + "/HELPDIR");
    write_file(dir + "/HELPDIR/HELP0201.TXT", "from the help directory\n");
    write_file("HELP0201.TXT", "from the current directory\n");
    core::set_field(core::settings.help_path, sizeof core::settings.help_path, "HELPDIR");
    keys({'y', k_shot, k_esc});
    commands::help(2, 1);
    shot(0);
    EXPECT_EQ(box_rows()[0], "from the help directory");
}

TEST_F(HelpTest, TheBoxFollowsTheTopRow) {
    app::set_window_top(4);
    write_file("HELP0101.TXT", "top\n");
    keys({'y', k_shot, k_esc});
    commands::help(1, 1);
    shot(0);
    EXPECT_EQ(char_at(10, 6), 0xC9);
    EXPECT_EQ(box_rows(10, 6)[0], "top");
}

// The box is placed once per run, so this test moves it and calls the help
// again: it must open where it was left.
TEST_F(HelpTest, AMovedBoxKeepsItsPlace) {
    write_file("HELP0101.TXT", numbered_lines(3));
    // The first arrow starts the move, the next two move it right, any
    // other key ends the move; Escape then ends the help.
    keys({'y', k_right, k_right, k_right, k_shot, 'x', k_shot, k_esc});
    commands::help(1, 1);
    EXPECT_TRUE(screen_restored()) << "the cells under the moved box came back";
    shot(1);
    EXPECT_EQ(char_at(12, 2), 0xC9) << "double frame at the new place";
    EXPECT_EQ(box_rows(12, 2)[0], "line 1") << "the text moved with the box";
    EXPECT_EQ(char_at(10, 2), before[(2 * 80 + 10) * 2]) << "the old place is uncovered";

    script = Script{};
    keys({'y', k_shot, k_esc});
    commands::help(1, 1);
    shot(0);
    EXPECT_EQ(char_at(12, 2), 0xC9);
    EXPECT_EQ(box_rows(12, 2)[0], "line 1");
}

TEST_F(HelpTest, ArrowsDoNotMoveTheBoxWithPreservedScreen) {
    core::settings.preserve_screen = 1;
    write_file("HELP0101.TXT", numbered_lines(3));
    keys({'y', k_right, k_right, k_shot, k_esc});
    commands::help(1, 1);
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    EXPECT_EQ(box_rows()[0], "line 1") << "an arrow keeps the page";
}

TEST_F(HelpTest, TheCallersAttributeIsKept) {
    write_file("HELP0101.TXT", numbered_lines(3));
    core::settings.cur_attr = 0x5C;
    keys({'y', k_esc});
    commands::help(1, 1);
    EXPECT_EQ(core::settings.cur_attr, 0x5C);
}

TEST(HelpFiles, DeliveredPagesFitTheBox) {
    for (const char* f : {"HELP0101.TXT", "HELP0201.TXT", "HELP0301.TXT"}) {
        std::string text = read_file(std::string(QE_SOURCE_DIR) + "/sample/" + f);
        ASSERT_FALSE(text.empty()) << f;
        int line = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(start, end - start);
            ++line;
            EXPECT_LE(l.size(), 59u) << f << " line " << line << " wraps";
            for (unsigned char c : l)
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << f << " line " << line;
            start = end + 1;
        }
    }
}

} // namespace

// ANSI mode: the box goes out as characters while the shadow screen is frozen,
// so the shadow still holds the menu, which is sent again when the help ends
// (the repaint polls the keyboard at every cell, hence the polls).
TEST_F(HelpTest, AnsiModeFreezesTheShadowAndRepaints) {
    for (const char* f : {"QE.PAR", "HELP0101.TXT"})
        std::filesystem::copy(std::string(QE_SOURCE_DIR) + "/sample/" + f, dir + "/" + f);
    using namespace platform;
    using namespace test;
    RunResult r = headless_run({"qe", "-a", "-o"}, dir,
                               {snapshot("menu"), keys("x"), keys("y"), snapshot("help"),
                                keys("\x1b"), polls(3000), snapshot("after"), keys("9")});
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 4u);
    const Screen& menu = r.screens[0];
    const Screen& help = r.screens[1];
    const Screen& after = r.screens[2];
    EXPECT_NE(menu.shadow_line(2).find("Welcome to the"), std::string::npos);
    for (int row = 4; row < 15; ++row) {
        EXPECT_EQ(help.shadow_line(row), menu.shadow_line(row)) << "row " << row;
        EXPECT_EQ(after.shadow_line(row), menu.shadow_line(row)) << "row " << row;
    }
    std::string during = r.out.substr(menu.out_size, help.out_size - menu.out_size);
    EXPECT_NE(during.find("THE MAIN MENU"), std::string::npos);
    std::string repaint = r.out.substr(help.out_size, after.out_size - help.out_size);
    EXPECT_NE(repaint.find("existing"), std::string::npos) << "the menu is sent again";
}
