// The programs of the hot keys, run from the whole program: argrec stands in
// for the second copy, the command interpreter and the spelling checker, and
// records the command tail each was started with.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/headless.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_alt_e = 0x12, s_alt_z = 0x2C, s_shift_f2 = 0x55;
const char ctrl_w[] = "\x17", ctrl_o[] = "\x0F";
const char type_exit[] = "\nType \"exit\" to return to Quorvel...\n";

class ShellRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = sample_dir("shell");
        ASSERT_FALSE(dir.empty());
        recorder = fs::path(QE_BINARY).parent_path() / "argrec";
        ASSERT_TRUE(fs::exists(recorder));
    }
    void TearDown() override { fs::remove_all(dir); }

    // argrec under the name a program is looked for by, in the working directory.
    void install_as(const std::string& name) {
        fs::copy_file(recorder, dir / name, fs::copy_options::overwrite_existing);
    }
    RunResult run(const std::vector<std::string>& args, const std::vector<Step>& script,
                  std::vector<std::string> env = {}) {
        RunOptions o;
        o.env = std::move(env);
        return headless_run(args, dir.string(), script, o);
    }
    // The command tails recorded so far, one a line; "" when nothing ran.
    std::string tails() { return read_file(dir / "ARGS.TXT"); }

    fs::path dir, recorder;
};

// The second copy gets the program's own words after its name, then -Q, at
// most five words in all; the program is QE.EXE's lower-case sibling.
TEST_F(ShellRun, TheSecondCopyGetsTheCommandLineAndCloneMark) {
    install_as("qe");
    write_file(dir / "MEMO.DOC", "Memo\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Step key;
        std::string tail;
    } cases[] = {
        {"Alt-E", {"qe", "-a", "-eMEMO.DOC"}, ext(s_alt_e), " -a -eMEMO.DOC -Q\n"},
        {"Ctrl-W", {"qe", "-a", "-eMEMO.DOC"}, keys(ctrl_w), " -a -eMEMO.DOC -Q\n"},
        {"menu", {"qe", "-o"}, ext(s_alt_e), " -o -Q\n"},
        {"five words", {"qe", "-o", "-k", "-v", "-l", "-l"}, ext(s_alt_e), " -o -k -v -l -l\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "ARGS.TXT");
        RunResult r = run(c.args, {polls(50), c.key, snapshot("after")});
        EXPECT_EQ(tails(), c.tail);
    }
}

// With COMSPEC unset and no -c the interpreter is the user's SHELL; it gets
// no words, and the line that says how to come back goes first.
TEST_F(ShellRun, TheCommandInterpreterIsTheUsersShellWithoutComspec) {
    for (const Step& key : {ext(s_alt_z), keys(ctrl_o)}) {
        fs::remove(dir / "ARGS.TXT");
        RunResult r = run({"qe", "-o"}, {snapshot("before"), key, snapshot("after")},
                          {"SHELL=" + recorder.string()});
        EXPECT_EQ(tails(), "\n");
        EXPECT_NE(r.out.find(type_exit), std::string::npos) << r.out;
        EXPECT_EQ(r.screen("after").text(), r.screen("before").text()) << "the menu is back";
    }
}

TEST_F(ShellRun, TheInterpreterOfMinusCAndOfComspecIsRunByItsSiblingName) {
    install_as("mysh");
    RunResult r = run({"qe", "-o", "-cMYSH.COM"}, {ext(s_alt_z), snapshot()});
    EXPECT_EQ(tails(), "\n");
    fs::remove(dir / "ARGS.TXT");
    r = run({"qe", "-o"}, {ext(s_alt_z), snapshot()}, {"COMSPEC=MYSH.COM", "SHELL=/nonexistent"});
    EXPECT_EQ(tails(), "\n");
}

// A program that cannot be started is named; the key after the message is
// used up, and the screen is as it was.
TEST_F(ShellRun, AProgramThatCannotBeStartedIsNamedAndAKeyAwaited) {
    struct Case {
        std::vector<std::string> args;
        Step key;
        std::string message;
    } cases[] = {
        {{"qe", "-o", "-zNOSUCH.EXE"}, ext(s_alt_e), "Cannot execute Program!"},
        {{"qe", "-o", "-cNOSUCH.COM"}, ext(s_alt_z), "Cannot execute \"COMMAND.COM\"!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunResult r = run(c.args, {snapshot("before"), c.key, snapshot("said"), keys("x"),
                                   snapshot("after"), keys("9")});
        EXPECT_TRUE(shows(r.screen("said"), c.message));
        EXPECT_EQ(r.screen("after").text(), r.screen("before").text());
        EXPECT_EQ(r.status, 0) << "the key after the message went to the message, 9 ends";
    }
}

TEST_F(ShellRun, ShiftF2InTheMainMenuStartsNothing) {
    install_as("ririviv");
    RunResult r = run({"qe", "-o"}, {snapshot("before"), ext(s_shift_f2), snapshot("after")});
    EXPECT_EQ(tails(), "");
    EXPECT_EQ(r.screen("after").text(), r.screen("before").text());
}

// The document is written (the old file kept as .BAK), the checker gets its
// name and the special dictionary, and what the checker left is loaded.
TEST_F(ShellRun, TheCheckerRunsOnTheWrittenDocumentWhichIsLoadedAgain) {
    install_as("ririviv");
    write_file(dir / "MEMO.DOC", "old text\r\n");
    write_file(dir / "CHECKED", "new words\r\n");
    RunResult r = run({"qe", "-o", "-xMY.DIC", "-eMEMO.DOC"},
                      {keys("ab"), ext(s_shift_f2), snapshot("after")}, {"ARGREC_PUT=CHECKED"});
    EXPECT_EQ(tails(), " MEMO.DOC MY.DIC\n");
    EXPECT_EQ(read_file(dir / "MEMO.BAK"), "old text\r\n");
    EXPECT_EQ(read_file(dir / "MEMO.DOC"), "new words\r\n");
    const Screen& s = r.screen("after");
    EXPECT_EQ(s.line(21).substr(10, 10), "new\xFAwords\x14") << s.text();
    EXPECT_EQ(s.cursor_row, 21);
    EXPECT_EQ(s.cursor_col, 10) << "the cursor is at the document start (the left margin)";
}

// In ANSI mode the reload paints the whole edit view itself, column marker
// included.
TEST_F(ShellRun, InAnsiModeTheReloadPaintsTheEditView) {
    install_as("ririviv");
    write_file(dir / "MEMO.DOC", "old\r\n");
    write_file(dir / "CHECKED", "new\r\n");
    RunResult r = run({"qe", "-o", "-a", "-eMEMO.DOC"}, {polls(50), ext(s_shift_f2), snapshot()},
                      {"ARGREC_PUT=CHECKED"});
    const Screen& s = r.last();
    EXPECT_NE(s.shadow_line(0).find("Doc: MEMO.DOC"), std::string::npos) << s.shadow_line(0);
    EXPECT_NE(s.shadow_line(0).find("Col: 10"), std::string::npos) << s.shadow_line(0);
    EXPECT_EQ(s.shadow_line(21).substr(10, 3), "new") << s.shadow_line(21);
}

// A name that begins with "-" reaches the checker as "./NAME", so that it
// cannot read as one of its options.
TEST_F(ShellRun, NamesThatBeginWithAMinusReachTheCheckerAsNames) {
    install_as("ririviv");
    write_file(dir / "-den_US", "text\r\n");
    write_file(dir / "MEMO.DOC", "text\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string tail;
    } cases[] = {
        {{"qe", "-o", "-e-den_US"}, " ./-den_US KWSSPEC.DIC\n"},
        {{"qe", "-o", "-x-d.DIC", "-eMEMO.DOC"}, " MEMO.DOC ./-d.DIC\n"},
        {{"qe", "-o", "-xC:\\X\\-d.DIC", "-eMEMO.DOC"}, " MEMO.DOC C:\\X\\-d.DIC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        fs::remove(dir / "ARGS.TXT");
        run(c.args, {polls(50), ext(s_shift_f2), snapshot("after")});
        EXPECT_EQ(tails(), c.tail);
    }
}

TEST_F(ShellRun, AnUntitledDocumentIsSavedUnderANameFirst) {
    install_as("ririviv");
    RunResult r = run({"qe", "-o"}, {keys("1"), keys("ab"), ext(s_shift_f2), snapshot("asked"),
                                     keys("x"), keys("NEW.DOC\r"), snapshot("after")});
    EXPECT_TRUE(shows(r.screen("asked"), "Document must be written to disk first!"));
    EXPECT_EQ(tails(), " NEW.DOC KWSSPEC.DIC\n");
    EXPECT_EQ(read_file(dir / "NEW.DOC"), "ab");
}

TEST_F(ShellRun, EscapeAtTheNameKeepsTheUntitledTextAndStartsNothing) {
    install_as("ririviv");
    RunResult r = run({"qe", "-o"}, {keys("1"), keys("ab"), ext(s_shift_f2), keys("x"),
                                     keys("\x1b"), snapshot("said"), keys("x"), snapshot("after")});
    EXPECT_TRUE(shows(r.screen("said"), "Cannot write document!"));
    EXPECT_EQ(tails(), "");
    EXPECT_EQ(r.screen("after").line(21).substr(10), "ab\x11") << r.screen("after").text();
}

// A checker that cannot be started is named, a key awaited, and the document
// comes back from the file just written, the cursor at its start.
TEST_F(ShellRun, WithoutACheckerTheWrittenDocumentIsLoadedAgain) {
    write_file(dir / "RIRIVIV.EXE", "not a program");
    write_file(dir / "MEMO.DOC", "text\r\n");
    RunResult r = run({"qe", "-o", "-eMEMO.DOC"}, {keys("xy"), ext(s_shift_f2), snapshot("said"),
                                                   keys("z"), snapshot("after")});
    EXPECT_TRUE(shows(r.screen("said"), "Cannot execute \"RIRIVIV.EXE\"!"));
    EXPECT_EQ(read_file(dir / "MEMO.DOC"), "xytext\r\n");
    const Screen& s = r.screen("after");
    EXPECT_EQ(s.line(21).substr(10, 7), "xytext\x14") << s.text();
    EXPECT_EQ(s.cursor_col, 10) << "the cursor is at the document start (the left margin)";
}

// A checker that leaves no file behind does not cost the text in memory.
TEST_F(ShellRun, ADocumentTheCheckerRemovedIsNotLoadedOverTheText) {
    install_as("ririviv");
    write_file(dir / "MEMO.DOC", "text\r\n");
    RunResult r = run({"qe", "-o", "-eMEMO.DOC"},
                      {keys("xy"), ext(s_shift_f2), snapshot("said"), keys("z"), snapshot("after")},
                      {"ARGREC_REMOVE=1"});
    EXPECT_TRUE(shows(r.screen("said"), "Cannot read the checked document back"));
    EXPECT_EQ(r.screen("after").line(21).substr(10, 7), "xytext\x14") << r.screen("after").text();
}

} // namespace
