// The save, quit and abandon dialogues through the whole program on the
// headless backend: the question sequences, the name entry with its checks,
// Escape at every step, the EXIT question, and the ANSI line forms.
#include <gtest/gtest.h>

#include "support/files.h"
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

// These are scan codes for ext(), a separate channel from the characters that keys() sends. The
// same number means different keys on the two: ext(0x11) is Alt-W here, while keys("\x11") in the
// last test is Ctrl-Q.
constexpr uint8_t s_end = 0x4F, s_alt_q = 0x10, s_alt_w = 0x11;

using test::read_file;
using test::write_file;
// In the editor: its status line is there and the menu is not.
::testing::AssertionResult editing(const Screen& s) {
    // An open question is not looked for, so a test that needs a question gone checks its text
    // separately.
    const bool in = shows(s, "Doc: ") && !shows(s, "Selection:");
    return (in ? ::testing::AssertionSuccess() : ::testing::AssertionFailure())
           << "screen \"" << s.label << "\" " << (in ? "is" : "is not") << " the editor's:\n"
           << s.text();
}

// A test starts from a fresh directory with a known IN.DOC, plays a key script through run(), then
// checks the labelled snapshots and the files left behind. The directory lives until TearDown, so
// a second run in the same test starts from what the first one wrote.
class Save : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("save");
        // A fatal failure here keeps the test body from running. With an empty dir, IN.DOC would
        // be written relative to the current directory.
        ASSERT_FALSE(dir.empty());
        write_file(dir / "IN.DOC", "old\r\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The script is played to the program with dir as its directory. Passing args replaces the
    // whole default list, so the ANSI test's "-a" also drops "-o".
    RunResult run(std::vector<Step> script, std::vector<std::string> args = {"qe", "-o"}) {
        RunOptions o;
        o.before = app::install_hooks;
        o.settle_polls = 3000; // ANSI paints poll the keyboard at every cell
        return headless_run(args, dir.string(), script, o);
    }
    // EDIT IN.DOC and add "new " at its start.
    static std::vector<Step> edit_in() { return {keys("2"), keys("IN.DOC\r"), keys("new ")}; }

    fs::path dir;
};

TEST_F(Save, UntitledDeclinedEndsAtOnce) {
    // Declining the save of an untitled text leads straight to the menu; the second question, "Are
    // You Sure?", comes up for the named document in the next test. The last "y" answers the
    // abandon question that 9 raises.
    RunResult r = run({keys("1"), keys("text"), ext(s_end), snapshot("asked"), keys("n"),
                       snapshot("menu"), keys("9"), snapshot("abandon"), keys("y")});
    EXPECT_TRUE(shows(r.screen("asked"), "Save document?"));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    EXPECT_FALSE(shows(r.screen("menu"), "Are You Sure?"));
    // The text was not saved: leaving asks.
    EXPECT_TRUE(shows(r.screen("abandon"), "Abandon document?"));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Save, NamedDeclinedIsConfirmed) {
    // N, then N at "Are You Sure?": asked again; Y saves.
    std::vector<Step> s = edit_in();
    s.insert(s.end(), {ext(s_end), keys("n"), snapshot("sure"), keys("n"), snapshot("again"),
                       keys("y"), snapshot("menu"), keys("9")});
    RunResult r = run(s);
    EXPECT_TRUE(shows(r.screen("sure"), "Are You Sure?"));
    EXPECT_TRUE(shows(r.screen("again"), "Save document?"));
    EXPECT_FALSE(shows(r.screen("again"), "Are You Sure?"));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    // "new " typed before "old" gives the saved text, and the contents from before the save move
    // to IN.BAK.
    EXPECT_EQ(read_file(dir / "IN.DOC"), "new old\r\n");
    EXPECT_EQ(read_file(dir / "IN.BAK"), "old\r\n");
    EXPECT_EQ(r.status, 0) << "no abandon question after a save";

    // N, then Y: nothing is written and EXIT asks before dropping the text.
    std::vector<Step> s2 = edit_in();
    // Here the second "n" answers the abandon question, which must lead back to the menu with the
    // question gone.
    s2.insert(s2.end(), {ext(s_end), keys("n"), keys("y"), snapshot("menu"), keys("9"),
                         snapshot("abandon"), keys("n"), snapshot("kept")});
    RunResult r2 = run(s2);
    EXPECT_TRUE(shows(r2.screen("menu"), "Selection:"));
    // This run loaded the "new old" left by the first run and typed "new " again, so a save by
    // mistake would show as "new new old".
    EXPECT_EQ(read_file(dir / "IN.DOC"), "new old\r\n") << "unchanged by the declined save";
    EXPECT_TRUE(shows(r2.screen("abandon"), "Abandon document?"));
    EXPECT_TRUE(shows(r2.screen("kept"), "Selection:"));
    EXPECT_FALSE(shows(r2.screen("kept"), "Abandon document?"));
}

TEST_F(Save, EscapeAtTheQuestionOrTheNameStaysInTheEdit) {
    // The first Escape answers the save question, the second the name entry, so s_end has to be
    // pressed again in between.
    RunResult r = run({keys("1"), keys("text"), ext(s_end), keys("\x1b"), snapshot("question"),
                       ext(s_end), keys("y"), snapshot("name"), keys("\x1b"), snapshot("field")});
    EXPECT_TRUE(editing(r.screen("question")));
    EXPECT_FALSE(shows(r.screen("question"), "Save document?"));
    EXPECT_TRUE(shows(r.screen("name"), "ENTER Name of Document:"));
    EXPECT_TRUE(editing(r.screen("field")));
    EXPECT_FALSE(shows(r.screen("field"), "ENTER Name of Document:"));
    // Backing out of the name entry must keep both the typed text and the untitled state.
    EXPECT_TRUE(shows(r.screen("field"), "text"));
    EXPECT_TRUE(shows(r.screen("field"), "Doc: [Untitled]"));
}

TEST_F(Save, NameOfAnExistingOrBusyFileIsAskedAgain) {
    write_file(dir / "BUSY.DOC", "theirs");
    // An empty BUSY.$$$ beside the document is enough to mark it as in use.
    write_file(dir / "BUSY.$$$", "");
    RunResult r =
        run({keys("1"), keys("mine"), ext(s_end), keys("y"), keys("LETTER.DOC\r"),
             snapshot("rewrite"), keys("n"), snapshot("emptied"), keys("BUSY.DOC\r"), keys("y"),
             snapshot("busy"), keys("MINE.DOC\r"), snapshot("menu"), keys("9")});
    EXPECT_TRUE(shows(r.screen("rewrite"), "Rewrite existing Document?"));
    EXPECT_TRUE(shows(r.screen("emptied"), "ENTER Name of Document:"));
    EXPECT_FALSE(shows(r.screen("emptied"), "LETTER.DOC"));
    EXPECT_TRUE(shows(r.screen("busy"), "File currently in use..."));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    EXPECT_EQ(read_file(dir / "MINE.DOC"), "mine");
    EXPECT_EQ(read_file(dir / "BUSY.DOC"), "theirs");
    // This marker stands for another user's session, so the refused save must leave it in place.
    EXPECT_TRUE(fs::exists(dir / "BUSY.$$$"));
    EXPECT_FALSE(fs::exists(dir / "MINE.$$$")) << "the menu removes the new name's marker";
    // Compares with the sample in the source tree, to show that the declined rewrite left the copy
    // untouched.
    EXPECT_EQ(read_file(fs::path(QE_SOURCE_DIR) / "sample" / "LETTER.DOC"),
              read_file(dir / "LETTER.DOC"));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Save, RewriteAnsweredYesReplacesTheFileKeepingABackup) {
    // Read before the run, because the run replaces the file and the backup is compared with these
    // bytes.
    const std::string letter = read_file(dir / "LETTER.DOC");
    ASSERT_FALSE(letter.empty()) << "the sample letter is there to be replaced";
    RunResult r = run({keys("1"), keys("short"), ext(s_end), keys("y"), keys("LETTER.DOC\r"),
                       keys("y"), snapshot("menu"), keys("9")});
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    EXPECT_EQ(read_file(dir / "LETTER.DOC"), "short");
    EXPECT_EQ(read_file(dir / "LETTER.BAK"), letter);
}

TEST_F(Save, AltWSavesAndTheEditGoesOn) {
    std::vector<Step> s = edit_in();
    s.insert(s.end(),
             {ext(s_alt_w), snapshot("saved"), keys("more "), ext(s_alt_q), snapshot("quit"),
              keys("n"), snapshot("stays"), ext(s_alt_q), keys("y"), snapshot("menu"), keys("9")});
    RunResult r = run(s);
    EXPECT_TRUE(editing(r.screen("saved")));
    // Read after the whole run: "more " is missing because it was typed after Alt-W and then
    // dropped by Alt-Q.
    EXPECT_EQ(read_file(dir / "IN.DOC"), "new old\r\n");
    EXPECT_TRUE(shows(r.screen("quit"), "QUIT editing WITHOUT saving Document? (Y/N):"));
    EXPECT_TRUE(editing(r.screen("stays")));
    // The editor shows a blank as the byte FAh. The cursor stayed after "new " through the save,
    // so "more " lands before "old".
    EXPECT_TRUE(shows(r.screen("stays"), "new\xFAmore\xFAold"));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    // Saved during this edit: EXIT asks nothing (a later change is not tracked).
    EXPECT_EQ(r.status, 0);
}

TEST_F(Save, AnsiModeAsksOnLines) {
    std::vector<Step> s = edit_in();
    s.insert(s.end(), {ext(s_end), keys("n"), keys("y"), snapshot("menu"), keys("9"),
                       snapshot("abandon"), keys("y")});
    RunResult r = run(s, {"qe", "-a"});
    // The first word of a line question blinks, so it is sent apart.
    EXPECT_NE(r.out.find(" Current Document on Disk? "), std::string::npos);
    EXPECT_NE(r.out.find("Are You Sure?"), std::string::npos);
    EXPECT_NE(r.out.find(" current document? (Y/N): "), std::string::npos);
    EXPECT_EQ(r.out.find("Save document?"), std::string::npos) << "no boxes in ANSI mode";
    EXPECT_EQ(r.status, 0);
}

// Drops to the unprivileged user nobody in the child, after the hooks.
void hooks_as_nobody() {
    app::install_hooks();
    const gid_t none[] = {65534};
    // The order matters: once setuid has given up root, the group calls would be refused. A run
    // not started as root skips all three. A failed call ends the child with status 99, which the
    // tests' check for status 0 catches.
    if (geteuid() == 0 && (setgroups(1, none) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(99);
}

TEST_F(Save, ChangedOnDiskIsAskedBeforeOverwriting) {
    // Another program writes the document while it is being edited: after the
    // load and the typing, before the save.
    std::vector<Step> s = edit_in();
    // The relative name works because the call runs with the sample directory as its current
    // directory.
    s.insert(s.end(), {call([] { write_file("IN.DOC", "theirs, written meanwhile\r\n"); }),
                       ext(s_end), keys("y"), snapshot("changed"), keys("n"), snapshot("stays"),
                       ext(s_end), keys("y"), keys("y"), snapshot("menu"), keys("9")});
    RunResult r = run(s);
    EXPECT_TRUE(
        shows(r.screen("changed"), "Document changed on disk since loaded; overwrite? (Y/N):"));
    EXPECT_TRUE(editing(r.screen("stays")));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    EXPECT_EQ(read_file(dir / "IN.DOC"), "new old\r\n");
    // The backup takes what was on disk at the moment of saving, not the "old" that was loaded.
    EXPECT_EQ(read_file(dir / "IN.BAK"), "theirs, written meanwhile\r\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Save, AReadOnlyDocumentIsSavedUnderAnotherName) {
    // The child may run as another user, who must be able to create NEW.DOC and the markers here.
    chmod(dir.c_str(), 0777);
    chown((dir / "IN.DOC").c_str(), 65534, 65534);
    // Mode 0444 stops even the owner from writing, but not root, hence hooks_as_nobody.
    chmod((dir / "IN.DOC").c_str(), 0444);
    std::vector<Step> s = edit_in();
    s.insert(s.end(), {ext(s_end), keys("y"), snapshot("read-only"), keys("NEW.DOC\r"),
                       snapshot("menu"), keys("9")});
    // run() fixes its own before hook, so the options are built by hand here.
    RunOptions o;
    o.before = hooks_as_nobody;
    o.settle_polls = 3000;
    RunResult r = headless_run({"qe", "-o"}, dir.string(), s, o);
    EXPECT_TRUE(shows(r.screen("read-only"), "READ-ONLY Document! ENTER another Name."));
    EXPECT_TRUE(shows(r.screen("read-only"), "ENTER Name of Document:"));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    EXPECT_EQ(read_file(dir / "IN.DOC"), "old\r\n");
    EXPECT_EQ(read_file(dir / "NEW.DOC"), "new old\r\n");
    EXPECT_FALSE(fs::exists(dir / "IN.$$$")) << "the old name's marker goes with the name";
    EXPECT_FALSE(fs::exists(dir / "NEW.$$$"));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Save, EditSaysWhyADocumentCannotBeOpened) {
    fs::create_directory(dir / "SUB");
    write_file(dir / "SECRET.DOC", "private");
    chmod((dir / "SECRET.DOC").c_str(), 0); // no one but root may read it
    fs::create_directory(dir / "RO");
    write_file(dir / "RO" / "NOTE.DOC", "note");
    // The folder can be listed and NOTE.DOC read, but no marker file can be created beside it.
    chmod((dir / "RO").c_str(), 0555);
    chmod(dir.c_str(), 0777);
    RunOptions o;
    o.before = hooks_as_nobody;
    o.settle_polls = 3000;
    // A refused name stays in the entry field, so it is erased first: three backspaces for SUB,
    // ten for SECRET.DOC.
    RunResult r =
        headless_run({"qe", "-o"}, dir.string(),
                     {keys("2"), keys("SUB\r"), snapshot("folder"), keys("\b\b\bSECRET.DOC\r"),
                      snapshot("unreadable"), keys(std::string(10, '\b') + "RO\\NOTE.DOC\r"),
                      snapshot("no marker"), keys("\x1b"), snapshot("menu"), keys("9")},
                     o);
    EXPECT_TRUE(shows(r.screen("folder"), "CANNOT open: that name is a folder!"));
    EXPECT_TRUE(shows(r.screen("unreadable"), "CANNOT open Document: no permission to read it!"));
    EXPECT_TRUE(shows(r.screen("no marker"),
                      "CANNOT mark Document in use: its folder is write-protected!"));
    // These names exist, so the offer to create a new document must not appear.
    for (const char* s : {"folder", "unreadable", "no marker"})
        EXPECT_FALSE(shows(r.screen(s), "Create Document?")) << s;
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    // Without write permission on RO, TearDown could not remove NOTE.DOC when the tests run as an
    // ordinary user.
    chmod((dir / "RO").c_str(), 0755);
    EXPECT_EQ(r.status, 0);
}

} // namespace

namespace {

// Ctrl-Q stands for Alt-Q, as Ctrl-B and Ctrl-_ stand for their Alt keys.
TEST_F(Save, CtrlQAsksTheQuitQuestionToo) {
    std::vector<Step> s = edit_in();
    // Escape at the quit question returns to the edit like "n" does, so Ctrl-Q is pressed again
    // before "y".
    s.insert(s.end(), {keys("\x11"), snapshot("quit"), keys("\x1b"), snapshot("stays"),
                       keys("\x11"), keys("y"), snapshot("menu")});
    RunResult r = run(s);
    EXPECT_TRUE(shows(r.screen("quit"), "QUIT editing WITHOUT saving Document? (Y/N):"));
    EXPECT_TRUE(editing(r.screen("stays")));
    EXPECT_TRUE(shows(r.screen("stays"), "new\xFAold"));
    EXPECT_TRUE(shows(r.screen("menu"), "Selection:"));
    // Quitting drops the typed "new ", so the file keeps its first contents.
    EXPECT_EQ(read_file(dir / "IN.DOC"), "old\r\n");
}

} // namespace
