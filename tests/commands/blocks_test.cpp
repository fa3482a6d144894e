// Text blocks and the auxiliary and input documents through the whole
// program: the saved document, the auxiliary document and its backup are
// compared with bytes written out by hand; the screens show the messages.
#include <string>
#include <vector>

#include "commands_fixture.h"

namespace {

using namespace cmdtest;
using test::read_file;
using test::shows;
using test::snapshot;
using test::write_file;

// Drives the block, insert, read and rename commands by key and compares the resulting files byte
// for byte. edit() writes IN.DOC, opens it from the menu, presses the given keys, saves, leaves
// and returns the file; it also stores the run in last, so screen checks refer to the latest
// edit(). Each edit() starts the program afresh, so names entered in one are gone in the next,
// while files in dir stay until the test ends. In the table, 0x88 switches bold and takes no
// cursor position, and doc and saved are IN.DOC before and after.
struct BlockCase {
    const char* name;
    std::string doc;
    std::vector<Step> keys;
    std::string saved;
    std::string aux; // CUTPASTE.AUX afterwards
};

std::vector<Step> rights(int n) {
    return std::vector<Step>(static_cast<size_t>(n), ext(right));
}
// Flattens the groups in order, so that a case can mix single keys with rights(n) in one script.
std::vector<Step> join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The end mark includes the character under the cursor: from the o of "one", two steps right reach
// the e and the block is "one". A hard return is one character too, so six steps from the s of
// "second" land on it and the block is "second" plus CR. Inside a block a return is written as CR
// LF, but a block ending on one ends with CR alone. The literal holding 0x88 is split before "cd"
// because c and d would be read as more hex digits.
TEST_F(CommandRun, BlockCopyAndMove) {
    const BlockCase cases[] = {
        {"a block of one character writes that character alone", "abc\r\n",
         join({rights(1), {ext(alt_c), ext(alt_c)}}), "abc\r\n", "b"},
        {"a block ending on a bold character ends after it and moves with its attribute",
         "ab\x88"
         "cd\r\n",
         join({{ext(alt_m)}, rights(2), {ext(alt_m)}}), "d\r\n",
         "ab\x88"
         "c"},
        {"either key marks the beginning; the end key decides: COPY leaves the text", "one two\r\n",
         join({{ext(alt_m)}, rights(2), {ext(alt_c)}}), "one two\r\n", "one"},
        {"Ctrl-C is a COPY key", "one two\r\n", join({{keys("\x03")}, rights(2), {keys("\x03")}}),
         "one two\r\n", "one"},
        {"COPY, then the insert elsewhere duplicates the block, attributes and all",
         "\x88o\x88ne two\r\n", join({{ext(alt_c)}, rights(2), {ext(alt_c), ext(f4), ext(alt_i)}}),
         "\x88o\x88ne two\x88o\x88ne\r\n", "\x88o\x88ne"},
        {"MOVE, then the insert elsewhere moves the block", "one two\r\n",
         join({{ext(alt_m)}, rights(3), {ext(alt_m), ext(f4), ext(alt_i)}}), "twoone \r\n", "one "},
        {"an end marked before the beginning gives the same block", "abcdef\r\n",
         join({rights(4), {ext(alt_m), ext(home)}, rights(1), {ext(alt_m)}}), "af\r\n", "bcde"},
        {"a moved paragraph leaves no empty line behind; inserted at the end it comes last",
         "first\r\nsecond\r\nthird\r\n",
         join({{ext(down), ext(alt_m)},
               rights(6),
               {ext(alt_m), ext(ctrl_end), settle(), ext(alt_i)}}),
         "first\r\nthird\r\nsecond\r\n", "second\r"},
        {"a block over several lines from the first line", "first\r\nsecond\r\nthird\r\n",
         join({{ext(alt_m), ext(down)}, rights(6), {ext(alt_m)}}), "third\r\n",
         "first\r\nsecond\r"},
        {"the insert puts the text before the cursor and leaves the cursor after it", "ab\r\n",
         join({{ext(alt_c), ext(alt_c), ext(alt_i), keys("#")}}), "a#ab\r\n", "a"},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that writes no block could pass on the file left by the case before
        // it.
        fs::remove(dir / "CUTPASTE.AUX");
        EXPECT_EQ(edit(c.doc, c.keys), c.saved) << last.last().text();
        EXPECT_EQ(read_file(dir / "CUTPASTE.AUX"), c.aux);
    }
}

// Two steps right from the n reach the w, so the new block is "new". The old contents must move to
// CUTPASTE.BAK before the file is replaced.
TEST_F(CommandRun, TheAuxiliaryDocumentKeepsOneBackup) {
    write_file(dir / "CUTPASTE.AUX", "old block");
    edit("new text\r\n", {ext(alt_c), ext(right), ext(right), ext(alt_c)});
    EXPECT_EQ(read_file(dir / "CUTPASTE.AUX"), "new");
    EXPECT_EQ(read_file(dir / "CUTPASTE.BAK"), "old block");
}

TEST_F(CommandRun, BlockMessagesAndTones) {
    const test::Tone start = {15, 55, 45, 0}, completion = {40, 65, 55, 0},
                     attention = {140, 26, 60, 0};
    // run() does not create the document as edit() does, so it is written here. The argument list
    // leaves out -o, which would silence the tones this test listens for.
    write_file(dir / "IN.DOC", "abc\r\n");
    test::RunResult r = run(
        opened({ext(alt_m), snapshot("begun"), ext(right), ext(alt_m), snapshot("moved")}), {"qe"});
    EXPECT_TRUE(shows(r.screen("begun"), "TEXT-BLOCK Beginning Marked: Mark End."));
    EXPECT_TRUE(shows(r.screen("moved"), "TEXT-BLOCK Function Complete."));
    // On this screen the text line begins at column 10 of row 21. With "ab" moved out, the c and
    // the sign for the hard return (0x14) remain.
    EXPECT_EQ(r.screen("moved").line(21).substr(10), "c\x14");
    std::vector<std::string> seen;
    for (const test::Tone& t : r.tones) {
        // Tones are recognised by cycles and high together, and the three references differ in
        // both. Tones matching none are ignored, but a repeated or misplaced one of the three
        // breaks the comparison below.
        if (t.cycles == start.cycles && t.high == start.high) seen.push_back("start");
        if (t.cycles == attention.cycles && t.high == attention.high) seen.push_back("attention");
        if (t.cycles == completion.cycles && t.high == completion.high)
            seen.push_back("completion");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "attention", "completion"}));
}

TEST_F(CommandRun, AMoveThatCannotBeWrittenKeepsTheText) {
    // The auxiliary document lies in a directory that does not exist.
    const std::string saved =
        edit("abc def\r\n", {ext(alt_m), ext(right), ext(alt_m), snapshot("failed")},
             {"qe", "-o", "-tNOSUCH\\CUT.AUX"});
    // A move may take the text out only after the block has been written; in the other order a
    // failed write would lose it. The message must also not claim completion.
    EXPECT_EQ(saved, "abc def\r\n");
    EXPECT_TRUE(shows(last.screen("failed"), "Block NOT moved"));
    EXPECT_FALSE(shows(last.screen("failed"), "Complete"));
}

TEST_F(CommandRun, InsertingTheAuxiliaryDocument) {
    // Missing: the name is asked for; Escape inserts nothing.
    EXPECT_EQ(edit("text\r\n", {ext(alt_i), snapshot("asked"), keys("\x1b"), keys("#")}),
              "#text\r\n");
    EXPECT_TRUE(shows(last.screen("asked"), "Auxiliary Document not found!"));
    EXPECT_TRUE(shows(last.screen("asked"), "ENTER Name of Auxiliary Document: CUTPASTE.AUX"));
    // Another name that exists is taken and kept for the next command.
    write_file(dir / "OTHER.AUX", "xy");
    // The field comes up holding CUTPASTE.AUX, so it is emptied before the new name is typed. The
    // second Alt-I asks nothing and inserts "xy" again, hence "xyxy". settle() lets the first
    // insert finish, or the next key could be dropped.
    EXPECT_EQ(edit("text\r\n", {ext(alt_i), ext(del), keys("OTHER.AUX\r"), settle(), ext(alt_i),
                                ext(alt_s), snapshot("named")}),
              "xyxytext\r\n");
    EXPECT_TRUE(shows(last.screen("named"), "Current Auxiliary Document: OTHER.AUX"));
    EXPECT_FALSE(fs::exists(dir / "OTHER.$$$")) << "locked only while it is read";
    // In use by another copy: nothing is inserted.
    write_file(dir / "OTHER.$$$", "");
    // The name has to be entered again because this is a new run, which starts from CUTPASTE.AUX.
    EXPECT_EQ(edit("text\r\n", {ext(alt_i), ext(del), keys("OTHER.AUX\r"), snapshot("in use")}),
              "text\r\n");
    EXPECT_TRUE(shows(last.screen("in use"), "File currently in use..."));
    EXPECT_TRUE(fs::exists(dir / "OTHER.$$$")) << "another copy's marker stays";
}

TEST_F(CommandRun, ReadingAnInputDocument) {
    write_file(dir / "PART.DOC", "inserted ");
    // The rejected name stays in the field, so Del has to empty it before PART.DOC is typed;
    // otherwise the two names would run together.
    EXPECT_EQ(
        edit("text\r\n", {ext(alt_r), snapshot("asked"), keys("NOPE.DOC\r"), snapshot("missing"),
                          ext(del), keys("PART.DOC\r"), snapshot("done")}),
        "inserted text\r\n");
    EXPECT_TRUE(shows(last.screen("asked"), "ENTER Name of Input Document: "));
    EXPECT_TRUE(shows(last.screen("missing"), "Input Document not found!"));
    EXPECT_TRUE(shows(last.screen("missing"), "ENTER Name of Input Document: NOPE.DOC"));
    EXPECT_TRUE(shows(last.screen("done"), "Read & Insert of Input Document Complete."));
    // The name is kept: Return alone reads it again.
    EXPECT_EQ(edit("text\r\n",
                   {ext(alt_r), ext(del), keys("PART.DOC\r"), settle(), ext(alt_r), keys("\r")}),
              "inserted inserted text\r\n");
    write_file(dir / "PART.$$$", "");
    EXPECT_EQ(edit("text\r\n", {ext(alt_r), ext(del), keys("PART.DOC\r"), snapshot("in use")}),
              "text\r\n");
    EXPECT_TRUE(shows(last.screen("in use"), "File currently in use..."));
}

TEST_F(CommandRun, ChangingTheNames) {
    // An unchanged name locks and unlocks nothing; the names that follow
    // keep theirs with Return.
    write_file(dir / "IN.DOC", "text\r\n");
    // Three Returns accept the document, auxiliary and parameter names as they stand. The script
    // then runs out with the editor still open, so the document's marker is still there to be
    // examined.
    test::RunResult same = run(opened({ext(alt_n), snapshot("current"), keys("\r"), snapshot("aux"),
                                       keys("\r"), snapshot("par"), keys("\r"), snapshot("done")}));
    EXPECT_TRUE(shows(same.screen("current"), "ENTER Name of  Current  Document: IN.DOC"));
    EXPECT_TRUE(shows(same.screen("aux"), "ENTER Name of Auxiliary Document: CUTPASTE.AUX"));
    EXPECT_TRUE(shows(same.screen("par"), "ENTER Name of Parameter Document: QE.PAR"));
    EXPECT_TRUE(fs::exists(dir / "IN.$$$"));
    std::vector<std::string> markers;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".$$$") markers.push_back(e.path().filename().string());
    // The auxiliary and parameter names were confirmed too, but neither may leave a marker; the
    // open document's is the only one.
    EXPECT_EQ(markers, std::vector<std::string>{"IN.$$$"});

    // A new name is locked, the old one let go, and the save goes there.
    write_file(dir / "BUSY.$$$", "");
    // BUSY.DOC is refused and asked for again, then NEW.DOC is accepted and Escape leaves the
    // questions that follow. edit() still returns IN.DOC, so kept shows the old file and the typed
    // # has to be looked for in NEW.DOC.
    const std::string kept =
        edit("text\r\n", {ext(alt_n), ext(del), keys("BUSY.DOC\r"), snapshot("busy"), ext(del),
                          keys("NEW.DOC\r"), keys("\x1b"), snapshot("renamed"), keys("#")});
    EXPECT_TRUE(shows(last.screen("busy"), "File currently in use..."));
    EXPECT_TRUE(shows(last.screen("busy"), "ENTER Name of  Current  Document: BUSY.DOC"));
    EXPECT_TRUE(shows(last.screen("renamed"), "NEW.DOC"));
    EXPECT_EQ(kept, "text\r\n") << "IN.DOC is not written any more";
    EXPECT_EQ(read_file(dir / "NEW.DOC"), "#text\r\n");
    // Being refused a name must not remove the marker that belongs to the other copy.
    EXPECT_TRUE(fs::exists(dir / "BUSY.$$$"));
}

TEST_F(CommandRun, AMissingParameterFileIsAskedAgainAndTheEditGoesOn) {
    // OFF.PAR shows no special characters: the hard return becomes a blank.
    std::string par = read_file(dir / "QE.PAR");
    // The fourth byte from the end is the one that turns the special characters off; the rest of
    // the file stays as in QE.PAR, so any difference on the screen comes from this byte.
    par[par.size() - 4] = 0;
    write_file(dir / "OFF.PAR", par);
    // Two Returns pass the document and auxiliary names to reach the parameter name. After the
    // failed name Escape gives up, and the second Alt-N shows that the command still works in the
    // same session; the c typed last proves that editing goes on.
    EXPECT_EQ(edit("ab\r\n", {ext(alt_n), keys("\r"), keys("\r"), ext(del), keys("NOPE.PAR\r"),
                              snapshot("missing"), keys("\x1b"), ext(alt_n), keys("\r"), keys("\r"),
                              ext(del), keys("OFF.PAR\r"), keys("c"), snapshot("loaded")}),
              "cab\r\n");
    EXPECT_TRUE(shows(last.screen("missing"), "Parameter Document not found!"));
    // After the failed load the old parameters still apply, so the hard return shows as 0x14. Once
    // OFF.PAR is loaded the same line ends right after its letters.
    EXPECT_EQ(last.screen("missing").line(21).substr(10), "ab\x14");
    EXPECT_EQ(last.screen("loaded").line(21).substr(10), "cab");
}

} // namespace
