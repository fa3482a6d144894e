// Help screens over real help files: the question, the file name with and
// without -h, pages of ten rows of 59 columns, the missing-file message, the
// box that keeps the place it was moved to, and the screen put back.
#include <algorithm>
#include <iterator>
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
        commands::help_view.placed = 0;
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

    ::testing::AssertionResult screen_restored() {
        // The message line holds the question's remains; compare the rest.
        for (int r = 0; r < 25; ++r) {
            if (r == core::settings.msg_row) continue;
            if (std::memcmp(term::video_mem + r * 160, before.data() + r * 160, 160) != 0)
                return ::testing::AssertionFailure()
                       << "row " << r << " is \"" << row_text(r) << "\", was \"" << before_row(r)
                       << "\" (characters or attributes differ)";
        }
        return ::testing::AssertionSuccess();
    }

    // Row r as it was before the help, as text.
    std::string before_row(int r) const {
        std::string s;
        for (int c = 0; c < 80; ++c)
            s += char(before[std::size_t((r * 80 + c) * 2)]);
        return s;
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

    // help() opens the file of that name: page 12 of topic 3 in a directory.
    std::filesystem::create_directory(dir + "/HELPDIR");
    write_file(dir + "/HELPDIR/HELP0312.TXT", "page twelve of topic three\n");
    core::set_field(core::settings.help_path, sizeof core::settings.help_path, "HELPDIR");
    keys({'y', k_shot, k_esc});
    commands::help(3, 12);
    EXPECT_TRUE(keys_used());
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    EXPECT_EQ(box_rows()[0], "page twelve of topic three");
}

TEST_F(HelpTest, AnswerOtherThanYShowsNothing) {
    write_file("HELP0101.TXT", numbered_lines(3));
    const uint16_t answers[] = {uint16_t('n'), k_return, k_esc, uint16_t('x')};
    for (uint16_t answer : answers) {
        keys({k_shot, answer});
        commands::help(1, 1);
        EXPECT_TRUE(keys_used()) << "answer " << answer << " is taken, and nothing after it";
        EXPECT_TRUE(screen_restored()) << "answer " << answer;
    }
    // Every call asked and waited for its answer with the question showing.
    ASSERT_EQ(script.shots.size(), std::size(answers));
    for (size_t i = 0; i < std::size(answers); ++i) {
        shot(i);
        EXPECT_EQ(message(), "Would you like some \"Help\"?") << "answer " << answers[i];
    }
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

TEST_F(HelpTest, TheMouseDoesNotTurnThePage) {
    write_file("HELP0201.TXT", numbered_lines(25));
    keys({'y', k_shot, term::keys::mouse_click, term::keys::mouse_wheel_down,
          term::keys::mouse_wheel_up, k_shot, ' ', k_shot, ' ', ' '});
    commands::help(2, 1);
    EXPECT_TRUE(keys_used());
    EXPECT_TRUE(screen_restored());
    shot(1);
    EXPECT_EQ(box_rows().front(), "line 1") << "a click and the wheel left the first page";
    shot(2);
    EXPECT_EQ(box_rows().front(), "line 11");
}

TEST_F(HelpTest, AFileEndingAtAPageEndShowsNoEmptyPage) {
    write_file("HELP0101.TXT", numbered_lines(10));
    keys({'y', k_shot, ' '});
    commands::help(1, 1);
    EXPECT_TRUE(keys_used());
    EXPECT_TRUE(screen_restored());
    ASSERT_EQ(script.shots.size(), 1u) << "one page, shown once";
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    std::vector<std::string> want;
    for (int i = 1; i <= 10; ++i)
        want.push_back("line " + std::to_string(i));
    EXPECT_EQ(box_rows(), want);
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
    keys({'Y', k_shot, k_esc});
    commands::help(1, 1);
    EXPECT_TRUE(keys_used());
    EXPECT_TRUE(screen_restored());
    // A capital Y opened the first page; Escape ended it with two pages left.
    ASSERT_EQ(script.shots.size(), 1u);
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    EXPECT_EQ(box_rows().front(), "line 1");
    EXPECT_EQ(box_rows().back(), "line 10");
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
    EXPECT_TRUE(keys_used());
    EXPECT_TRUE(screen_restored());
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    EXPECT_EQ(char_at(12, 2), 0xCD) << "the box stayed where it was";
    EXPECT_EQ(box_rows()[0], "line 1") << "an arrow keeps the page";
}

TEST_F(HelpTest, TheCallersAttributeIsKept) {
    write_file("HELP0101.TXT", numbered_lines(3));
    core::settings.cur_attr = 0x5C;
    ASSERT_NE(cls(6), 0x5C) << "the box's own attribute must differ to tell them apart";
    keys({'y', k_shot, k_esc});
    commands::help(1, 1);
    EXPECT_TRUE(keys_used());
    EXPECT_EQ(core::settings.cur_attr, 0x5C);
    // While the box showed, it was drawn in its own attribute, not the caller's.
    shot(0);
    EXPECT_EQ(char_at(10, 2), 0xC9);
    EXPECT_EQ(attr_at(10, 2), cls(6));
    EXPECT_EQ(box_rows()[0], "line 1");
    EXPECT_EQ(attr_at(11, 3), cls(6));
}

// The delivered help files: no line wraps in the box, only printable
// characters, and help() shows each file page by page, ten of its lines to
// a page, until the key after the last page.
TEST_F(HelpTest, DeliveredPagesFitTheBox) {
    for (uint16_t topic = 1; topic <= 3; ++topic) {
        const std::string f = "HELP0" + std::to_string(topic) + "01.TXT";
        SCOPED_TRACE(f);
        std::string text = read_file(std::string(QE_SOURCE_DIR) + "/sample/" + f);
        ASSERT_FALSE(text.empty()) << f;
        std::vector<std::string> lines;
        int line = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(start, end - start);
            ++line;
            EXPECT_LE(l.size(), 59u) << f << " line " << line << " wraps";
            for (unsigned char c : l) {
                EXPECT_GE(c, 0x20) << f << " line " << line;
                EXPECT_LT(c, 0x7F) << f << " line " << line;
            }
            l.erase(l.find_last_not_of(' ') + 1);
            lines.push_back(l);
            start = end + 1;
        }

        write_file(f, text);
        const size_t pages = (lines.size() + 9) / 10;
        script = Script{};
        keys({'y'});
        for (size_t p = 0; p < pages; ++p)
            keys({k_shot, ' '});
        commands::help(topic, 1);
        EXPECT_TRUE(keys_used()) << "the key after page " << pages << " ends the help";
        EXPECT_TRUE(screen_restored());
        ASSERT_EQ(script.shots.size(), pages);
        for (size_t p = 0; p < pages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            shot(p);
            EXPECT_EQ(char_at(10, 2), 0xC9);
            EXPECT_EQ(char_at(70, 13), 0xBC);
            std::vector<std::string> want(lines.begin() + std::ptrdiff_t(p * 10),
                                          lines.begin() +
                                              std::ptrdiff_t(std::min(lines.size(), p * 10 + 10)));
            want.resize(10);
            EXPECT_EQ(box_rows(), want);
        }
        std::memcpy(term::video_mem, before.data(), before.size());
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
    const Screen& menu = r.screen("menu");
    const Screen& help = r.screen("help");
    const Screen& after = r.screen("after");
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
