// ENTER, EDIT, RENAME and DELETE through the whole program on the headless
// backend, over real files in a temporary directory.
#include <gtest/gtest.h>

#include "support/files.h"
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

// Scan codes, passed to ext() for keys that have no character of their own.
constexpr uint8_t s_alt_q = 0x10, s_alt_x = 0x2D;

using test::read_file;
using test::write_file;

// Each test works in its own sample directory, removed afterwards. A test scripts keys and named
// snapshots, lets run() play them through the whole program, and then checks the snapshots, the
// files left in dir and the exit status.
class DocCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("doccmds");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each call is a new program run, but dir is shared, so files left by one run are seen by a
    // later one in the same test. The first element of args is the program's name, so options
    // start at the second.
    RunResult run(std::vector<Step> script, std::vector<std::string> args = {"qe", "-o"}) {
        RunOptions o;
        o.before = app::install_hooks;
        return headless_run(args, dir.string(), script, o);
    }

    fs::path dir;
};

// The first 1 opens the editor without a question because nothing is stored yet. Alt-Q and y leave
// the editor with "abc" still in memory, so the next 1 must ask. Answering n returns to the menu
// and keeps the text, which is why a third 1 is followed by another y; only that answer empties
// the store.
TEST_F(DocCommands, EnterAsksOnlyWhenTheStoreHoldsText) {
    RunResult r = run({keys("1"), snapshot("empty store"), keys("abc"), ext(s_alt_q), keys("y"),
                       keys("1"), snapshot("question"), keys("n"), snapshot("kept"), keys("1"),
                       keys("y"), snapshot("fresh")});
    EXPECT_TRUE(shows(r.screen("empty store"), "Use ALT/H for Help!"));
    EXPECT_TRUE(shows(r.screen("question"), "(Entering a new document)"));
    EXPECT_TRUE(
        shows(r.screen("question"), "DELETE entire contents of current text buffer? (Y/N):"));
    EXPECT_TRUE(shows(r.screen("kept"), "Selection:"));
    EXPECT_TRUE(shows(r.screen("fresh"), "Doc: [Untitled]"));
    EXPECT_FALSE(shows(r.screen("fresh"), "abc"));
}

// Text is typed under ENTER and left with Alt-Q, so no file exists. A bare Return at EDIT's name
// field must then reopen that text instead of asking for a name.
TEST_F(DocCommands, EditWithAnEmptyNameContinuesTheTextInMemoryUntitled) {
    RunResult r = run({keys("1"), keys("kept text"), ext(s_alt_q), keys("y"), keys("2"), keys("\r"),
                       snapshot("untitled")});
    EXPECT_TRUE(shows(r.screen("untitled"), "Doc: [Untitled]"));
    // The editor shows a space as character FAh, so the typed "kept text" is looked up with that
    // byte between the words. The hex escape ends at FA because t is not a hex digit.
    EXPECT_TRUE(shows(r.screen("untitled"), "kept\xFAtext"));
}

TEST_F(DocCommands, EditOfAMissingFile) {
    // Yes: a one-byte document is made and opened, not marked in use.
    RunResult yes = run({keys("2"), keys("NEW.DOC\r"), snapshot("asked"), keys("y"),
                         snapshot("editing"), keys("hello"), ext(s_alt_x), keys("9")});
    EXPECT_TRUE(shows(yes.screen("asked"), "DOCUMENT does Not Exist!"));
    EXPECT_TRUE(shows(yes.screen("asked"), "Create Document? (Y/N):"));
    EXPECT_TRUE(shows(yes.screen("editing"), "Doc: NEW.DOC"));
    // The comparison is exact, so the byte the new document was created with must not survive in
    // the saved file.
    EXPECT_EQ(read_file(dir / "NEW.DOC"), "hello");
    EXPECT_EQ(yes.status, 0);

    // No: the question is blanked and the name asked again; Escape ends EDIT.
    RunResult no = run({keys("2"), keys("GONE.DOC\r"), keys("n"), snapshot("again"), keys("\x1b"),
                        snapshot("menu")});
    EXPECT_FALSE(shows(no.screen("again"), "Create Document?"));
    // The refused name stays in the field, ready to be corrected.
    EXPECT_TRUE(shows(no.screen("again"), "Name Of Document to Edit: GONE.DOC"));
    EXPECT_FALSE(fs::exists(dir / "GONE.DOC"));
    EXPECT_TRUE(shows(no.screen("menu"), "Selection: 2"));
}

TEST_F(DocCommands, EditOfADocumentInUseAsksAgain) {
    write_file(dir / "IN.DOC", "text\r\n");
    // The marker has the document's base name with the extension $$$. Its existence alone makes
    // EDIT refuse; here it is empty.
    write_file(dir / "IN.$$$", "");
    RunResult r =
        run({keys("2"), keys("IN.DOC\r"), snapshot("refused"), keys("\x1b"), snapshot("menu")});
    EXPECT_TRUE(shows(r.screen("refused"), "File currently in use..."));
    EXPECT_TRUE(shows(r.screen("refused"), "Name Of Document to Edit: IN.DOC"));
    // "Doc:" followed by the name is the editor's heading, so its absence shows that the document
    // was not opened behind the message.
    EXPECT_FALSE(shows(r.screen("refused"), "Doc: IN.DOC"));
    EXPECT_TRUE(fs::exists(dir / "IN.$$$")) << "another copy's marker stays";
    EXPECT_TRUE(shows(r.screen("menu"), "Selection: 2"));
}

TEST_F(DocCommands, DirectEditAfterDashE) {
    write_file(dir / "IN.DOC", "direct\r\n");
    // No menu key comes first: the option -e with the name attached opens the document straight
    // from the command line.
    RunResult r = run({snapshot("editing"), ext(s_alt_q), keys("y"), keys("9"), keys("y")},
                      {"qe", "-o", "-eIN.DOC"});
    EXPECT_TRUE(shows(r.screen("editing"), "Doc: IN.DOC"));
    EXPECT_TRUE(shows(r.screen("editing"), "direct"));
    EXPECT_EQ(r.status, 0);

    // A missing name whose creation is refused shows the field on the retry.
    RunResult missing =
        run({snapshot("asked"), keys("n"), snapshot("field")}, {"qe", "-o", "-eNONE.DOC"});
    EXPECT_TRUE(shows(missing.screen("asked"), "Create Document? (Y/N):"));
    EXPECT_TRUE(shows(missing.screen("field"), "Name Of Document to Edit: NONE.DOC"));
}

// Every name here has five characters, so five backspaces empty a field that still holds the last
// one. X.DOC fails because it is missing and B.DOC because it is taken; A.DOC to C.DOC then
// succeeds and the command offers itself again. Emptying the field and pressing Return ends it.
TEST_F(DocCommands, RenameChecksBothNamesAndOffersItselfAgain) {
    write_file(dir / "A.DOC", "a");
    write_file(dir / "B.DOC", "b");
    RunResult r =
        run({keys("7"), keys("X.DOC\r"), snapshot("missing"), keys("\b\b\b\b\bA.DOC\r"),
             keys("B.DOC\r"), snapshot("duplicate"), keys("\r"), keys("\b\b\b\b\bC.DOC\r"),
             snapshot("again"), keys("\b\b\b\b\b\r"), snapshot("ended")});
    EXPECT_TRUE(shows(r.screen("missing"), "DOCUMENT does Not Exist!"));
    EXPECT_TRUE(shows(r.screen("duplicate"), "DUPLICATE document name!"));
    EXPECT_TRUE(shows(r.screen("again"), "(Renaming an existing document)"));
    EXPECT_FALSE(fs::exists(dir / "A.DOC"));
    // The two files hold different letters, so this shows that the refused rename did not
    // overwrite B.DOC, and the next check that C.DOC is the former A.DOC.
    EXPECT_EQ(read_file(dir / "B.DOC"), "b");
    EXPECT_EQ(read_file(dir / "C.DOC"), "a");
    EXPECT_TRUE(shows(r.screen("ended"), "Selection:"));
}

// Answering n goes back to the menu, so 6 has to be sent again. Answering y deletes and stays in
// the command, so B.DOC is typed directly after five backspaces have removed A.DOC. An empty name
// ends the command.
TEST_F(DocCommands, DeleteAsksAndOffersItselfAgain) {
    write_file(dir / "A.DOC", "a");
    write_file(dir / "B.DOC", "b");
    RunResult r =
        run({keys("6"), keys("A.DOC\r"), snapshot("sure"), keys("n"), snapshot("kept"), keys("6"),
             keys("A.DOC\r"), keys("y"), snapshot("again"), keys("\b\b\b\b\bB.DOC\r"), keys("y"),
             polls(50), keys("\b\b\b\b\b\r"), snapshot("ended")});
    EXPECT_TRUE(shows(r.screen("sure"), "Are you SURE? (Y/N):"));
    EXPECT_TRUE(shows(r.screen("kept"), "Selection:"));
    EXPECT_TRUE(shows(r.screen("again"), "Name Of Document to DELETE:"));
    EXPECT_FALSE(fs::exists(dir / "A.DOC"));
    EXPECT_FALSE(fs::exists(dir / "B.DOC"));
    EXPECT_TRUE(shows(r.screen("ended"), "Selection:"));
}

// A command chosen by its digit leaves the menu's selection class (blinking)
// behind; the area it draws in is blanked in class 0, the frame's class, so
// every row of it that the command leaves blank is blank in that class.
TEST_F(DocCommands, CommandsBlankTheMenuAreaInClass0) {
    // Leaves "abc" in memory and returns to the menu, the state in which ENTER asks its question.
    const std::vector<Step> text_in_store = {keys("1"), keys("abc"), ext(s_alt_q), keys("y")};
    const std::vector<std::pair<const char*, std::vector<Step>>> commands = {
        {"EDIT", {keys("2")}},   {"LIST", {keys("4")}},  {"DELETE", {keys("6")}},
        {"RENAME", {keys("7")}}, {"ENTER question", {}},
    };
    for (const auto& [name, steps] : commands) {
        SCOPED_TRACE(name);
        std::vector<Step> script = steps;
        // An empty step list marks the ENTER case: the store is filled first, then 1 brings up the
        // question.
        if (script.empty()) {
            script = text_in_store;
            script.push_back(keys("1"));
        }
        script.push_back(snapshot("command"));
        RunResult r = run(script);
        const Screen& s = r.screen("command");
        const uint8_t class0 = s.attr(5, 0); // the frame's side
        int blank_rows = 0;
        for (int row = 5; row <= 11; ++row) {
            // The search starts after the left side of the frame. In a blank row the first
            // character that is not a space is the right side, the last of the line; text anywhere
            // between gives a smaller position and the row is skipped.
            if (s.line(row).find_first_not_of(' ', 1) != s.line(row).size() - 1) continue;
            ++blank_rows;
            for (int col = 1; col < 79; ++col)
                ASSERT_EQ(s.attr(row, col), class0) << "row " << row << ", column " << col;
        }
        // Guards the loop above, which would pass without checking anything if no row were blank.
        EXPECT_GE(blank_rows, 2) << s.text();
    }
}

} // namespace
