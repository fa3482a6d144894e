// The hot keys' programs in a real terminal: the terminal is lent to the
// child in the modes the program found and taken back in its own, and the
// spelling checker ririviv, started from the editor, checks the document
// that the word processor then shows again.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/run.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

// The screen with the menu clock's digits masked, as the minute may turn.
std::string without_clock(std::string screen) {
    for (std::size_t at = screen.find(':'); at != std::string::npos; at = screen.find(':', at + 1))
        if (at >= 2 && at + 2 < screen.size())
            for (std::size_t i = at - 2; i <= at + 2; ++i)
                if (screen[i] >= '0' && screen[i] <= '9') screen[i] = '#';
    return screen;
}

// Whether the screen shows the menu clock, the last the menu draws.
bool clock_drawn(const std::string& screen) {
    const std::string masked = without_clock(screen);
    return masked.find("##:## am") != std::string::npos ||
           masked.find("##:## pm") != std::string::npos;
}

class ShellTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("shell-tmux");
        ASSERT_FALSE(dir.empty());
        unsetenv("COMSPEC");
    }
    void TearDown() override { fs::remove_all(dir); }

    bool start(const std::string& args) {
        return t.start("cd " + dir.string() + " && stty -g > BEFORE && " + QE_BINARY + " " + args +
                           "; echo DONE-$?; exec sleep 120",
                       {"LANG=C.UTF-8", "SHELL=/bin/sh"});
    }
    // The pane's terminal modes as stty prints them.
    std::string modes() { return test::run_output({"stty", "-g", "-F", tty}); }

    test::Tmux t;
    fs::path dir;
    std::string tty;
};

TEST_F(ShellTmux, TheShellGetsTheModesTheProgramFoundAndTheProgramGetsItsOwnBack) {
    ASSERT_TRUE(start("-o"));
    ASSERT_TRUE(t.wait_for("Selection: 2")) << t.capture();
    ASSERT_TRUE(t.wait_until(clock_drawn)) << t.capture();
    tty = t.format("#{pane_tty}");
    while (!tty.empty() && tty.back() == '\n')
        tty.pop_back();
    const std::string menu = without_clock(t.capture());
    const std::string own = modes();
    ASSERT_FALSE(own.empty());
    const std::string found = test::read_file(dir / "BEFORE");
    EXPECT_NE(own, found) << "the program runs in modes of its own";

    t.send_keys({"M-z"});
    ASSERT_TRUE(t.wait_for("Type \"exit\" to return to Quorvel...")) << t.capture();
    EXPECT_EQ(modes(), found) << "the shell gets the modes found at the start";
    EXPECT_EQ(t.format("#{alternate_on}"), "0") << "and the normal screen";
    EXPECT_EQ(t.format("#{cursor_flag}"), "1") << "with the cursor shown";

    // The shell leaves the terminal otherwise; the program puts its own back.
    t.send_text("stty -echo -icanon; exit\r");
    ASSERT_TRUE(t.wait_for("Selection: 2")) << t.capture();
    EXPECT_EQ(modes(), own);
    EXPECT_EQ(t.format("#{alternate_on}"), "1");
    // The repaint can reach the pane in pieces.
    EXPECT_TRUE(t.wait_until([&](const std::string& s) { return without_clock(s) == menu; }))
        << "the screen is painted again:\n"
        << t.capture() << "\nnot\n"
        << menu;

    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    EXPECT_EQ(modes(), found);
}

// From the editor, Shift-F2 writes the document, runs the checker on it with
// the special dictionary, and shows the checked document.
TEST_F(ShellTmux, TheCheckerStartedFromTheEditorChecksTheDocument) {
    const std::string original = "\x0bL-----T-----R\r\n"
                                 "\x0bHE Lettr heder\r\n"
                                 "This is a \x88s\x88p\x88"
                                 "e\x88l\x88i\x88n\x88g test \n"
                                 "with an \x81u\x81n\x81"
                                 "d\x81r\x81l\x81i\x81n\x81"
                                 "e\x81"
                                 "d "
                                 "wrod and\x1dQuorvel.\r\n";
    // Only the replaced words differ; the file qe writes starts with the LF
    // that keeps its first line a format line.
    const std::string checked = "\n\x0bL-----T-----R\r\n"
                                "\x0bHE Lettr heder\r\n"
                                "This is a \x88s\x88p\x88"
                                "e\x88l\x88l\x88i\x88n\x88g test \n"
                                "with an \x81u\x81n\x81"
                                "d\x81"
                                "e\x81r\x81l\x81i\x81n\x81"
                                "e"
                                "\x81"
                                "d wrod and\x1dQuorvel.\r\n";
    test::write_file(dir / "MEMO.DOC", original);
    ASSERT_TRUE(start("-o -eMEMO.DOC"));
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();

    t.send_keys({"S-F2"});
    ASSERT_TRUE(t.wait_for("Not in the dictionary: speling")) << t.capture();
    EXPECT_NE(t.capture().find("RIRIVIV spelling check of MEMO.DOC   dictionary en_US"),
              std::string::npos)
        << t.capture();
    t.send_text("r");
    t.send_text("spelling\r");
    ASSERT_TRUE(t.wait_for("Not in the dictionary: undrlined")) << t.capture();
    t.send_text("Runderlined\r");
    ASSERT_TRUE(t.wait_for("Not in the dictionary: wrod")) << t.capture();
    t.send_text("s");
    ASSERT_TRUE(t.wait_for("Not in the dictionary: Quorvel")) << t.capture();
    t.send_text("d");
    ASSERT_TRUE(t.wait_for("Spelling check complete: 2 words replaced.")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "MEMO.DOC"), checked);
    EXPECT_EQ(test::read_file(dir / "MEMO.BAK"), original) << "the file before the check";
    EXPECT_EQ(test::read_file(dir / "KWSSPEC.DIC"), "Quorvel\n");

    // A second check knows the added word.
    t.send_keys({"S-F2"});
    ASSERT_TRUE(t.wait_for("Not in the dictionary: wrod")) << t.capture();
    t.send_text("s");
    ASSERT_TRUE(t.wait_for("Spelling check complete: 0 words replaced.")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
}

// The checker's reload ends whatever was running under it: a search prompt
// that waited is gone, keys typed ahead of the reload go nowhere, and the
// editor goes on from the start of the text as the checker wrote it.
// in_prompt: Shift-F2 while the search prompt waits for its text; else in
// one write after a typed letter, with digits typed ahead behind it.
void reload_under(test::Tmux& t, const fs::path& dir, bool in_prompt) {
    const std::string dot = "\xc2\xb7"; // the window shows a space so
    test::write_file(dir / "MEMO.DOC", "A speling test\r\n");
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + QE_BINARY + " -o -eMEMO.DOC",
                        {"LANG=C.UTF-8", "SHELL=/bin/sh"}));
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    if (in_prompt) {
        t.send_text("I ");
        ASSERT_TRUE(t.wait_for("I" + dot + "A" + dot + "speling")) << t.capture();
        t.send_keys({"F8"});
        ASSERT_TRUE(t.wait_for(" for: ")) << t.capture();
        t.send_text("spel");
        ASSERT_TRUE(t.wait_for(" for: spel")) << t.capture();
        t.send_keys({"S-F2"});
    } else {
        t.send_text("I \x1b[1;2Q123");
    }
    ASSERT_TRUE(t.wait_for("Not in the dictionary: speling")) << t.capture();
    t.send_text("r");
    t.send_text("spelling\r");
    ASSERT_TRUE(t.wait_for("Spelling check complete")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("I" + dot + "A" + dot + "spelling")) << t.capture();
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "MEMO.DOC"), "I A spelling test\r\n");
    const std::string screen = t.capture();
    EXPECT_EQ(screen.find(" for: "), std::string::npos) << "no prompt is left:\n" << screen;
    EXPECT_EQ(screen.find("123"), std::string::npos) << screen;
    // The next key is the editor's, at the start of the reloaded text.
    t.send_text("Q");
    ASSERT_TRUE(t.wait_for("QI" + dot + "A" + dot + "spelling")) << t.capture();
    EXPECT_EQ(t.capture().find(" for: "), std::string::npos) << t.capture();
}

TEST_F(ShellTmux, TheReloadEndsTheSearchPromptThatWaited) {
    reload_under(t, dir, true);
}

TEST_F(ShellTmux, TheReloadLeavesNoTypedAheadKeyOverTheCheckedText) {
    reload_under(t, dir, false);
}

} // namespace

namespace {

// The first child of process pid, 0 when it has none.
int child_of(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = 0;
    f >> child;
    return child;
}

// Whether process pid has ended (gone, or a zombie nobody reaped yet).
bool ended(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), {});
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0;
}

bool ends_within(int pid, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (ended(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ended(pid);
}

// A document whose name begins with "-" is checked as that document: the
// special dictionary is neither checked nor rewritten, whatever the name
// would say as an option.
TEST_F(ShellTmux, ADocumentNamedLikeAnOptionIsCheckedAsADocument) {
    test::write_file(dir / "-den_US", "A speling test\r\n");
    test::write_file(dir / "KWSSPEC.DIC", "Zork\n");
    ASSERT_TRUE(start("-o -e-den_US"));
    ASSERT_TRUE(t.wait_for("Doc: -den_US")) << t.capture();
    t.send_keys({"S-F2"});
    ASSERT_TRUE(t.wait_for("Not in the dictionary: speling")) << t.capture();
    t.send_text("r");
    t.send_text("spelling\r");
    ASSERT_TRUE(t.wait_for("Spelling check complete: 1 word replaced.")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("Doc: -den_US")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "-den_US"), "A spelling test\r\n");
    EXPECT_EQ(test::read_file(dir / "KWSSPEC.DIC"), "Zork\n");
}

// A hang-up of the word processor while the checker runs ends the checker
// too, and the text the check saved a moment before is on disk, so no
// rescue file is written for it.
TEST_F(ShellTmux, AHangUpWhileTheCheckerRunsEndsItAndRescuesNothingSaved) {
    test::write_file(dir / "MEMO.DOC", "A speling test\r\n");
    ASSERT_TRUE(start("-o -eMEMO.DOC"));
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    t.send_text("ab");
    ASSERT_TRUE(t.wait_for("abA")) << t.capture();
    t.send_keys({"S-F2"});
    ASSERT_TRUE(t.wait_for("Not in the dictionary: abA")) << t.capture();
    const int qe = child_of(t.pane_pid());
    ASSERT_GT(qe, 0);
    const int checker = child_of(qe);
    ASSERT_GT(checker, 0);
    ASSERT_EQ(kill(qe, SIGHUP), 0);
    // Ending takes a moment (the rescue, the terminal given back); a busy
    // machine stretches it.
    ASSERT_TRUE(t.wait_for("DONE-", 20000)) << t.capture();
    EXPECT_TRUE(ends_within(checker, 5000)) << "the checker goes with the word processor";
    if (!ended(checker)) kill(checker, SIGKILL);
    EXPECT_EQ(test::read_file(dir / "MEMO.DOC"), "abA speling test\r\n");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("MEMO.R", 0), std::string::npos)
            << entry.path();
}

// After the reload the status row shows the column of the cursor at the
// document start, with the character there, as at the start of an edit.
TEST_F(ShellTmux, AfterTheReloadTheColumnIsTheDocumentStarts) {
    test::write_file(dir / "MEMO.DOC", "A speling test\r\n");
    ASSERT_TRUE(start("-o -eMEMO.DOC"));
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    t.send_keys({"Right", "Right", "Right", "Right", "Right"});
    ASSERT_TRUE(t.wait_for("Col: 15  l")) << t.capture();
    t.send_keys({"S-F2"});
    ASSERT_TRUE(t.wait_for("Not in the dictionary: speling")) << t.capture();
    t.send_text("1");
    ASSERT_TRUE(t.wait_for("Spelling check complete")) << t.capture();
    t.send_text("x");
    ASSERT_TRUE(t.wait_for("Col: 10  A")) << t.capture();
    EXPECT_EQ(t.capture().find("Col: 15"), std::string::npos) << t.capture();
}

} // namespace
