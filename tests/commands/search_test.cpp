// Search and replace through the whole program: the saved document shows
// what a command changed and, with a "#" typed afterwards, where it left the
// cursor; the screens show the prompts and messages.
#include <string>
#include <vector>

#include "commands/search.h"
#include "commands_fixture.h"

namespace {

using namespace cmdtest;
using test::shows;

// One row of the table in SearchAndReplace: doc is the text the run starts from, keys the whole
// script, saved the text expected afterwards. None of the docs holds a "#" or "+", so such a
// character in saved was typed by keys and marks where the cursor stood.
struct Case {
    const char* name;
    std::string doc;
    std::vector<Step> keys;
    // Compared as a whole, so a change anywhere in the document fails the case. A hard return is
    // "\r\n" here and a soft line end a bare "\n": wrapped goes in without a "\n" of its own after
    // "pq " and is expected back with one.
    std::string saved;
};

// Pressed before the field is opened, in the cases that ignore letter case; without it "The"
// passes over "the".
constexpr uint8_t alt_k = 0x25;

// A paragraph whose first line ends after "pq " (columns 10 to 75): the
// words "q" and "abcdefghij" lie on both sides of its soft line end.
const std::string wrapped = std::string(55, 'x') + " pq abcdefghij\r\n";

std::string lines(int n, const std::string& extra_at_2) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "line " + std::to_string(i) + (i == 2 ? extra_at_2 : "") + "\r\n";
    return s;
}

// The 60 columns of a prompt row, trailing blanks cut.
std::string left60(const std::string& row) {
    // Columns 0 to 59; a shorter row is taken whole. The page counter from column 60 on must stay
    // out, or no prompt row would ever compare as blank.
    std::string s = row.substr(0, 60);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased and "" comes back. With "ab  " it gives 1, and the erase begins at 2.
    return s.erase(s.find_last_not_of(' ') + 1);
}

// The first search key opens the pattern field and the second ends it and starts the scan; a
// replace takes a third press, after the replacement field. In the "cat cat cat" case the "cat" at
// 0 is passed over and the one at 4 becomes "dog"; three more presses with nothing typed use the
// kept texts on the one at 8, where the "#" lands.
TEST_F(CommandRun, SearchAndReplace) {
    // In the cases with wrapped, 55 x's and " pq " fill columns 10 to 68, and the ten letters that
    // follow would pass column 75, so they go to the next line. The pattern "q a" therefore has to
    // match over a line end that the field never contained.
    const Case cases[] = {
        {"the occurrence at the cursor is passed over; the next one is found",
         "ab ab ab\r\n",
         {ext(f8), keys("ab"), ext(f8), settle(), keys("#")},
         "ab #ab ab\r\n"},
        {"Ctrl-L searches forward too and ends its field",
         "ab ab ab\r\n",
         {keys("\x0c"), keys("ab\x0c"), settle(), keys("#")},
         "ab #ab ab\r\n"},
        {"letter case counts: The passes the",
         "the cat The end\r\n",
         {ext(f8), keys("The"), ext(f8), settle(), keys("#")},
         "the cat #The end\r\n"},
        {"a pattern with Return in it matches a hard return",
         "one\r\ntwo one\r\ntwo\r\n",
         {ext(f8), keys("e\rt"), ext(f8), settle(), ext(f8), ext(f8), settle(), keys("#")},
         "one\r\ntwo on#e\r\ntwo\r\n"},
        {"attribute bytes are not part of the characters",
         "a\x88"
         "bc d\r\n",
         {ext(f8), keys("bc"), ext(f8), settle(), keys("#")},
         "a#\x88"
         "bc d\r\n"},
        {"the match runs across a soft line end",
         wrapped,
         {ext(f8), keys("q a"), ext(f8), settle(), keys("#")},
         std::string(55, 'x') + " p#q \nabcdefghij\r\n"},
        {"the window follows a forward scan over many lines",
         lines(30, ""),
         {ext(f8), keys("line 27"), ext(f8), settle(), keys("#")},
         lines(26, "") + "#line 27\r\nline 28\r\nline 29\r\nline 30\r\n"},
        {"the backward scan finds the occurrence ending nearest before the cursor, then the "
         "one before",
         "ab xab ab\r\n",
         {ext(f4), ext(f7), keys("ab"), ext(f7), settle(), keys("#"), ext(left), ext(f7), ext(f7),
          settle(), keys("+")},
         "ab x+ab #ab\r\n"},
        {"an occurrence that holds the cursor does not end before it",
         "xab ab\r\n",
         {ext(f4), ext(left), ext(f7), keys("ab"), ext(f7), settle(), keys("#")},
         "x#ab ab\r\n"},
        {"the window follows a backward scan from the end to the second line",
         lines(30, " target"),
         {ext(ctrl_end), settle(), ext(f7), keys("target"), ext(f7), settle(), keys("#")},
         "line 1\r\nline 2 #target\r\n" + lines(30, "").substr(16)},
        {"the cursor is on the replacement's first character and the next replace starts "
         "after it; both texts are kept for the next command",
         "cat cat cat\r\n",
         {ext(shift_f8), keys("cat"), ext(shift_f8), keys("dog"), ext(shift_f8), settle(),
          ext(shift_f8), ext(shift_f8), ext(shift_f8), settle(), keys("#")},
         "cat dog #dog\r\n"},
        {"an empty replacement deletes; the cursor stays where the occurrence began",
         "abcXYZdef\r\n",
         {ext(shift_f8), keys("XYZ"), ext(shift_f8), ext(shift_f8), settle(), keys("#")},
         "abc#def\r\n"},
        {"the replacement takes no attributes; the occurrence goes with its own",
         "a\x88"
         "bc d\r\n",
         {ext(shift_f8), keys("bc"), ext(shift_f8), keys("X"), ext(shift_f8)},
         "aX d\r\n"},
        {"a replacement across a soft line end deletes exactly what matched",
         wrapped,
         {ext(shift_f8), keys("q a"), ext(shift_f8), keys("Q-"), ext(shift_f8)},
         std::string(55, 'x') + " pQ-\nbcdefghij\r\n"},
        {"backward replace",
         "one two one\r\n",
         {ext(f4), ext(shift_f7), keys("one"), ext(shift_f7), keys("1"), ext(shift_f7), settle(),
          keys("#")},
         "one two #1\r\n"},
        // F1 puts BBh into the field and Ctrl-Z the end byte: neither can
        // stand in the text, so the replacement is "XY".
        {"a replacement's bytes that cannot be characters are left out",
         "cd ab\r\n",
         {ext(shift_f8), keys("ab"), ext(shift_f8), keys("X"), ext(0x3B), keys("\x1aY"),
          ext(shift_f8)},
         "cd XY\r\n"},
        {"Escape in the pattern field changes nothing",
         "ab ab\r\n",
         {ext(f8), keys("ab\x1b"), keys("#")},
         "#ab ab\r\n"},
        {"Escape in the replacement field changes nothing",
         "ab ab\r\n",
         {ext(shift_f8), keys("ab"), ext(shift_f8), keys("X\x1b"), keys("#")},
         "#ab ab\r\n"},
        // The empty poll: the scan has begun when the Escape comes.
        {"Escape during the scan stops it where it came to",
         lines(3, ""),
         {ext(f8), keys("nowhere"), ext(f8), test::polls(1), keys("\x1b"), settle(), keys("#")},
         "#" + lines(3, "")},
        // Typed ahead of the scan, the Escape is the next key after it: here
        // it cancels the marked block beginning, and the "#" goes before "cd".
        {"Escape typed ahead of the scan acts after it",
         "ab cd ab\r\n",
         {ext(alt_c), ext(f8), keys("cd"), ext(f8), keys("\x1b"), settle(), keys("#")},
         "ab #cd ab\r\n"},
        {"a missing pattern leaves the cursor on the end byte",
         "the end\r\n",
         {ext(f8), keys("The"), ext(f8), settle(), keys("#")},
         "the end\r\n#"},
        {"backward without an occurrence ends at the document start",
         "one\r\ntwo\r\n",
         {ext(down), ext(f7), keys("zz"), ext(f7), settle(), keys("#")},
         "#one\r\ntwo\r\n"},
        // Where a scan that tests one character before comparing the rest,
        // and reads each step once, could go wrong.
        {"a pattern that ends with the text's last character",
         "ab cd",
         {ext(f8), keys("cd"), ext(f8), settle(), keys("#")},
         "ab #cd"},
        {"a first character that repeats: the scan goes on one character later",
         "aaab\r\n",
         {ext(f8), keys("aab"), ext(f8), settle(), keys("#")},
         "a#aab\r\n"},
        {"a pattern that begins right after a soft line end",
         wrapped,
         {ext(f8), keys("abc"), ext(f8), settle(), keys("#")},
         std::string(55, 'x') + " pq \n#abcdefghij\r\n"},
        {"letter case ignored across a soft line end",
         wrapped,
         {ext(alt_k), ext(f8), keys("Q A"), ext(f8), settle(), keys("#")},
         std::string(55, 'x') + " p#q \nabcdefghij\r\n"},
        {"letter case ignored over an attribute byte",
         "a\x88"
         "bc d\r\n",
         {ext(alt_k), ext(f8), keys("BC"), ext(f8), settle(), keys("#")},
         "a#\x88"
         "bc d\r\n"},
        {"backward across a soft line end",
         wrapped,
         {ext(ctrl_end), settle(), ext(f7), keys("q a"), ext(f7), settle(), keys("#")},
         std::string(55, 'x') + " p#q \nabcdefghij\r\n"},
        {"backward to an occurrence at the document's first character",
         "ab cd\r\nef\r\n",
         {ext(ctrl_end), settle(), ext(f7), keys("ab"), ext(f7), settle(), keys("#")},
         "#ab cd\r\nef\r\n"},
        {"backward over an attribute byte",
         "a\x88"
         "bc d\r\n",
         {ext(ctrl_end), settle(), ext(f7), keys("bc"), ext(f7), settle(), keys("#")},
         "a#\x88"
         "bc d\r\n"},
        {"backward past attribute bytes to the occurrence before them",
         "ab\x88"
         "x\x89"
         "yz\r\n",
         {ext(ctrl_end), settle(), ext(f7), keys("ab"), ext(f7), settle(), keys("#")},
         "#ab\x88"
         "x\x89"
         "yz\r\n"},
        {"backward with letter case ignored",
         "Ab cd ab\r\n",
         {ext(f4), ext(alt_k), ext(f7), keys("aB"), ext(f7), settle(), ext(f7), ext(f7), settle(),
          keys("#")},
         "#Ab cd ab\r\n"},
        {"backward for a pattern longer than the text before the cursor",
         "ab\r\n",
         {ext(ctrl_end), settle(), ext(f7), keys("xab"), ext(f7), settle(), keys("#")},
         "#ab\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining cases run after a failure. The streamed part is evaluated only
        // on a mismatch, when edit() has already returned, so it shows a screen of the run that
        // failed.
        EXPECT_EQ(edit(c.doc, c.keys), c.saved) << last.last().text();
    }
}

// No text is typed: the three presses accept "red" from -s and "blue" from -r, then replace. The
// "red" at the cursor is passed over as in any forward search, so the second one changes.
TEST_F(CommandRun, SearchOptionsFillTheFields) {
    EXPECT_EQ(edit("red red\r\n", {ext(shift_f8), ext(shift_f8), ext(shift_f8)},
                   {"qe", "-o", "-sred", "-rblue"}),
              "red blue\r\n");
}

TEST_F(CommandRun, PromptsInConsoleMode) {
    test::write_file(dir / "IN.DOC", "one two\r\n");
    // One run goes through all the states, so the later screens also show what the earlier
    // commands left behind. The replacement stays empty, which makes the replace delete "tw".
    test::RunResult r =
        run(opened({ext(shift_f8), keys("tw"), test::snapshot("pattern"), ext(shift_f8),
                    test::snapshot("repl"), ext(shift_f8), settle(), test::snapshot("done"),
                    ext(f7), test::snapshot("back"), keys("\x1b"), test::snapshot("escaped")}));
    EXPECT_EQ(left60(r.screen("pattern").line(1)), " Search \xAF-\x10 for: tw");
    EXPECT_EQ(left60(r.screen("repl").line(2)), " and REPLACE by:");
    // The prompt rows are blank again; the page counter right of them stays.
    EXPECT_EQ(left60(r.screen("done").line(1)), "");
    EXPECT_EQ(left60(r.screen("done").line(2)), "");
    // Compared with the earlier screen instead of a fixed text, so the check is that clearing the
    // prompt left these columns alone. Both rows must have at least 60 characters, since substr
    // throws beyond the end.
    EXPECT_EQ(r.screen("done").line(2).substr(60), r.screen("pattern").line(2).substr(60));
    // The scan is over by this snapshot; its message is expected to remain on the screen.
    EXPECT_TRUE(shows(r.screen("done"), "Searching..."));
    // "tw" was typed for the forward replace and is offered again here: both directions share one
    // pattern.
    EXPECT_EQ(left60(r.screen("back").line(1)), " Search \x11-\xAE for: tw");
    EXPECT_EQ(left60(r.screen("escaped").line(1)), "");
}

// With -a the arrows are plain "==>" and "<==", and the rows are read through shadow_line()
// instead of line(). Escape closes the forward field so that F7 opens its own.
TEST_F(CommandRun, PromptsInAnsiMode) {
    test::write_file(dir / "IN.DOC", "one two\r\n");
    test::RunResult r =
        run(opened({ext(f8), test::snapshot("fwd"), keys("\x1b"), ext(f7), test::snapshot("back")}),
            {"qe", "-o", "-a"});
    EXPECT_EQ(left60(r.screen("fwd").shadow_line(1)), " Search ==> for:");
    EXPECT_EQ(left60(r.screen("back").shadow_line(1)), " Search <== for:");
}

TEST_F(CommandRun, MessagesAndTones) {
    // beeps() compares cycles, high and low with this tone and nothing else; tones that differ in
    // one of them are not counted.
    const test::Tone error_tone = {200, 20, 15, 0};
    auto beeps = [&](const test::RunResult& r) {
        int n = 0;
        for (const test::Tone& t : r.tones)
            n += t.cycles == error_tone.cycles && t.high == error_tone.high &&
                 t.low == error_tone.low;
        return n;
    };
    test::write_file(dir / "IN.DOC", "one two\r\n");
    test::RunResult missing =
        run(opened({ext(f8), keys("zz"), ext(f8), test::snapshot("said")}), {"qe"});
    EXPECT_TRUE(shows(missing.screen("said"), "SEARCH Pattern NOT Found!"));
    EXPECT_EQ(beeps(missing), 1);
    // The same document and pattern as in the run before, so the Escape alone accounts for the
    // other message. The empty poll ahead of it lets the scan begin first.
    test::RunResult stopped = run(opened({ext(f8), keys("zz"), ext(f8), test::polls(1),
                                          keys("\x1b"), test::snapshot("said")}),
                                  {"qe"});
    EXPECT_TRUE(shows(stopped.screen("said"), "SEARCH Interrupted!"));
    EXPECT_EQ(beeps(stopped), 1);
    // An empty pattern ends the command without a word.
    test::RunResult empty = run(opened({ext(f8), ext(f8), test::snapshot("said")}), {"qe"});
    // "SEARCH" begins both messages tested above, so neither of them may be on the screen.
    EXPECT_FALSE(shows(empty.screen("said"), "SEARCH"));
    EXPECT_EQ(beeps(empty), 0);
}

} // namespace

namespace {

TEST_F(CommandRun, EscapeStopsALongScanOnTheWay) {
    // 600 lines of 8 characters; the scan looks at the keyboard now and
    // then, and the Escape comes after a few of its looks found nothing.
    std::string doc;
    for (int i = 0; i < 600; ++i)
        doc += "abcdefg\r\n";
    const std::string saved = edit(
        doc, {ext(f8), keys("zz"), ext(f8), test::polls(3), keys("\x1b"), settle(), keys("#")});
    // doc has no "#", so this offset is also the number of document bytes before the cursor when
    // the scan stopped.
    const size_t at = saved.find('#');
    // Must end the test: with npos, at + 1 would wrap to 0 and the pieces joined below would mean
    // nothing.
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, 0u) << "the scan had begun";
    // doc is 600 times 9 bytes, 5400 in all. A scan that ran through would leave the cursor on the
    // end byte, at 5400; the limit is 2700.
    EXPECT_LT(at, doc.size() / 2) << "the scan stopped long before the end";
    // With the "#" taken out the text must be the original: an interrupted scan moves the cursor
    // and changes nothing.
    EXPECT_EQ(saved.substr(0, at) + saved.substr(at + 1), doc);
}

TEST_F(CommandRun, EscapeStopsALongScanBackOnTheWay) {
    std::string doc;
    for (int i = 0; i < 600; ++i)
        doc += "abcdefg\r\n";
    // The scan has to start from the document end, so the jump there is settled before F7 opens
    // the field.
    const std::string saved = edit(doc, {ext(ctrl_end), settle(), ext(f7), keys("zz"), ext(f7),
                                         test::polls(3), keys("\x1b"), settle(), keys("#")});
    const size_t at = saved.find('#');
    ASSERT_NE(at, std::string::npos);
    // A "#" typed at the document end would stand at exactly doc.size(), so a smaller offset
    // proves that the cursor moved back.
    EXPECT_LT(at, doc.size()) << "the scan had begun";
    // A backward scan that finds nothing ends at offset 0, so an Escape that was ignored would
    // fail here.
    EXPECT_GT(at, doc.size() / 2) << "the scan stopped long before the start";
    EXPECT_EQ(saved.substr(0, at) + saved.substr(at + 1), doc);
}

} // namespace
