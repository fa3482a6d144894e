// Undo, redo, replace all and the letter case of searches through the whole
// program: the saved document shows what the keys left and, with a "#"
// typed at the end, where the cursor was; the screens show the messages.
#include <string>
#include <vector>

#include "commands_fixture.h"

namespace {

using namespace cmdtest;
using test::shows;

// Scan codes of the keys these commands are on, and of the others pressed.
constexpr uint8_t alt_u = 0x16, alt_y = 0x15, alt_a = 0x1E, alt_b = 0x30, alt_k = 0x25, f10 = 0x44,
                  alt_w = 0x11, f5 = 0x3F, ins = 0x52;

// One row of the tables below: the keys are played on a file holding the document text, and the
// file saved afterwards must match exactly. Rows are brace-initialized by position, so the field
// order matters: swapping the two strings would still compile and turn each expectation round.
struct Case {
    // Goes into the failure trace only; a plain pointer is enough because every row gives a string
    // literal.
    const char* name;
    std::string doc;
    // Played in order as one session, so a mode switched on by an earlier step still holds for the
    // later ones.
    std::vector<Step> keys;
    // The whole file, line ends included; a "#" in it is text that the last keys typed, not a
    // marker that gets stripped.
    std::string saved;
};

std::string lines(int n, const std::string& at_3) {
    std::string s;
    // Counting starts at 1 so that i is the number printed. The parentheses keep the choice apart
    // from the concatenation, as + binds tighter than ?:.
    for (int i = 1; i <= n; ++i)
        s += "line " + std::to_string(i) + (i == 3 ? at_3 : "") + "\r\n";
    return s;
}

// Each row ends in text that tells a right undo from a near miss. With "ab", Right, "cd" the text
// is "abocdne"; one undo takes off only "cd", and "#" lands where it stood, giving "abo#ne". Had
// the move not ended the run, "ab" would be gone too.
TEST_F(CommandRun, UndoAndRedo) {
    // In the row with three letters the text grows from "ax" to "bax" to "cbax". Three undos lead
    // back to "x", two redos bring back "a" and then "b", and the cursor stands behind the "b",
    // hence "b#ax". The overwriting row presses Ins again before "#", so that the mark is inserted
    // and does not replace the "a".
    const Case cases[] = {
        {"a run of typing is one step; the cursor goes back where it began",
         "one\r\n",
         {keys("abc"), ext(alt_u), keys("#")},
         "#one\r\n"},
        {"a cursor move ends a run of typing",
         "one\r\n",
         {keys("ab"), ext(right), keys("cd"), ext(alt_u), keys("#")},
         "abo#ne\r\n"},
        {"a pause ends a run of typing",
         "one\r\n",
         {keys("ab"), test::polls(12000), keys("cd"), ext(alt_u), keys("#")},
         "ab#one\r\n"},
        {"a deleted word comes back, the cursor on it",
         "one two three\r\n",
         {ext(right), ext(right), ext(right), ext(right), keys("\x14"), ext(alt_u), keys("#")},
         "one #two three\r\n"},
        {"a deleted line comes back",
         "one\r\ntwo\r\nthree\r\n",
         {ext(down), keys("\x19"), ext(alt_u), keys("#")},
         "one\r\n#two\r\nthree\r\n"},
        {"an undelete is a step of its own",
         "one two\r\n",
         {keys("\x14"), ext(f10), ext(f10), ext(alt_u), keys("#")},
         "one #two\r\n"},
        {"a block MOVE is undone whole",
         "aaa bbb ccc\r\n",
         {ext(alt_m), ext(right), ext(right), ext(right), ext(alt_m), settle(), ext(f4), ext(alt_i),
          settle(), ext(alt_u), ext(alt_u), keys("#")},
         "#aaa bbb ccc\r\n"},
        {"steps come off last first and redo puts them back in order",
         "x\r\n",
         {keys("a"), ext(left), keys("b"), ext(left), keys("c"), ext(alt_u), ext(alt_u), ext(alt_u),
          ext(alt_y), ext(alt_y), keys("#")},
         "b#ax\r\n"},
        {"a redo after the window walked away keeps the document's start",
         "alpha beta\r\ngamma\r\n",
         {keys("new "), ext(alt_u), ext(ctrl_end), settle(), ext(alt_y), keys("#")},
         "new #alpha beta\r\ngamma\r\n"},
        {"redo after a walk to the end and an undo with nothing left",
         "alpha beta\r\ngamma\r\n",
         {keys("new "), ext(ctrl_end), settle(), ext(alt_u), ext(ctrl_end), settle(), ext(alt_u),
          ext(alt_y), ext(ctrl_end), settle(), keys("#")},
         "new alpha beta\r\ngamma\r\n#"},
        {"a change after an undo ends the redos",
         "x\r\n",
         {keys("a"), ext(alt_u), keys("b"), ext(alt_y), keys("#")},
         "b#x\r\n"},
        {"undo goes on after a save",
         "one\r\n",
         {keys("ab"), ext(alt_w), settle(), ext(alt_u), keys("#")},
         "#one\r\n"},
        {"an attribute typed and a character overwritten come back",
         "abc\r\n",
         {ext(f5), keys("X"), ext(f5), ext(ins), keys("Y"), ext(alt_u), ext(alt_u), ext(ins),
          keys("#")},
         "#abc\r\n"},
        {"the window follows an undo far above it",
         lines(40, ""),
         {ext(down), ext(down), ext(f4), keys(" extra"), ext(ctrl_end), settle(), ext(alt_u),
          keys("#")},
         lines(40, "#")},
    };
    // Rows share no text: each hands its own document to edit(), so a new row can go anywhere in
    // the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An EXPECT, so one failing row does not keep the others from running. The screen text is
        // streamed only on a failure, after edit() has returned.
        EXPECT_EQ(edit(c.doc, c.keys), c.saved) << last.last().text();
    }
}

// The command's key is pressed three times: to open the pattern field, to go on to the
// replacement, and to run. An empty replacement is therefore just two presses in a row.
TEST_F(CommandRun, ReplaceAllAndCase) {
    // Two rows fix the borders at the cursor. Going forward, one Right puts it inside the first
    // "ab", which began before it and stays: "ab X X". Going back from one left of the end, it
    // stands inside the last "ab", which is not wholly before it and stays: "X X ab".
    const Case cases[] = {
        {"every occurrence from the cursor on, the cursor on the last",
         "party x party y party\r\n",
         {ext(alt_a), keys("party"), ext(alt_a), keys("picnic"), ext(alt_a), settle(), keys("#")},
         "picnic x picnic y #picnic\r\n"},
        {"occurrences before the cursor stay going forward",
         "ab ab ab\r\n",
         {ext(right), ext(alt_a), keys("ab"), ext(alt_a), keys("X"), ext(alt_a), settle()},
         "ab X X\r\n"},
        {"going back: from the start up to the cursor, the cursor on the first",
         "ab ab ab\r\n",
         {ext(f4), ext(left), ext(alt_b), keys("ab"), ext(alt_b), keys("X"), ext(alt_b), settle(),
          keys("#")},
         "#X X ab\r\n"},
        {"a replace all is one step",
         "ab ab ab\r\n",
         {ext(alt_a), keys("ab"), ext(alt_a), keys("cd"), ext(alt_a), settle(), ext(alt_u),
          keys("#")},
         "#ab ab ab\r\n"},
        {"an empty replacement deletes them all",
         "a-b-c\r\n",
         {ext(alt_a), keys("-"), ext(alt_a), ext(alt_a), settle()},
         "abc\r\n"},
        {"the search is exact by default",
         "The the\r\n",
         {ext(alt_a), keys("the"), ext(alt_a), keys("a"), ext(alt_a), settle()},
         "The a\r\n"},
        {"Alt-K: replace all ignores letter case",
         "The THE the\r\n",
         {ext(alt_k), ext(alt_a), keys("the"), ext(alt_a), keys("a"), ext(alt_a), settle()},
         "a a a\r\n"},
        {"Alt-K: a find ignores letter case",
         "xx The end\r\n",
         {ext(alt_k), ext(f8), keys("the"), ext(f8), settle(), keys("#")},
         "xx #The end\r\n"},
        {"Alt-K twice: exact again",
         "xx The the\r\n",
         {ext(alt_k), ext(alt_k), ext(f8), keys("the"), ext(f8), settle(), keys("#")},
         "xx The #the\r\n"},
        {"the one-at-a-time replacement stays exact when case is ignored",
         "The the\r\n",
         {ext(alt_k), ext(shift_f8), keys("the"), ext(shift_f8), keys("a"), ext(shift_f8),
          settle()},
         "The a\r\n"},
        {"Escape in the replacement field changes nothing",
         "ab ab\r\n",
         {ext(alt_a), keys("ab"), ext(alt_a), keys("X\x1b"), keys("#")},
         "#ab ab\r\n"},
    };
    for (const Case& c : cases) {
        // Names the row in the failure output, as all rows fail at the same source line; it is
        // dropped at the end of each pass.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edit(c.doc, c.keys), c.saved) << last.last().text();
    }
}

// All messages come from one session, so the order of the keys counts: the first undo and redo
// must come before any change, and the letter case switched by Alt-K stays switched for both
// prompts after it.
TEST_F(CommandRun, UndoAndReplaceAllMessages) {
    // Three occurrences, the first at the very start where the edit begins, so the count in the
    // message must be 3.
    test::write_file(dir / "IN.DOC", "party x party y party\r\n");
    test::RunResult r = run(opened({ext(alt_u),
                                    test::snapshot("none"),
                                    ext(alt_y),
                                    test::snapshot("no redo"),
                                    ext(alt_a),
                                    keys("party"),
                                    test::snapshot("prompt"),
                                    ext(alt_a),
                                    keys("picnic"),
                                    ext(alt_a),
                                    settle(),
                                    test::snapshot("replaced"),
                                    ext(alt_a),
                                    ext(del),
                                    keys("zz"),
                                    ext(alt_a),
                                    ext(alt_a),
                                    settle(),
                                    test::snapshot("missing"),
                                    ext(alt_u),
                                    test::snapshot("undone"),
                                    ext(alt_k),
                                    test::snapshot("case"),
                                    ext(f8),
                                    test::snapshot("any case prompt"),
                                    keys("\x1b"),
                                    ext(shift_f8),
                                    test::snapshot("exact prompt"),
                                    keys("\x1b")}),
                            {"qe"});
    EXPECT_TRUE(shows(r.screen("none"), "UNDO: Nothing more to undo!"));
    EXPECT_TRUE(shows(r.screen("no redo"), "REDO: Nothing to redo!"));
    EXPECT_TRUE(shows(r.screen("replaced"), "3 occurrences replaced."));
    // The pattern was typed into the prompt as well, so its absence covers both the text and a
    // prompt left standing.
    EXPECT_FALSE(shows(r.screen("replaced"), "party"));
    EXPECT_TRUE(shows(r.screen("missing"), "SEARCH Pattern NOT Found!"));
    EXPECT_TRUE(shows(r.screen("undone"), "UNDO: Change undone."));
    // The search for "zz" in between changed nothing and must not count as a step; otherwise this
    // one undo would be spent on it and "picnic" would still be there.
    EXPECT_FALSE(shows(r.screen("undone"), "picnic"));
    EXPECT_TRUE(shows(r.screen("case"), "SEARCH Ignores Letter Case"));
    EXPECT_TRUE(shows(r.screen("any case prompt"), " ANY case: "));
    EXPECT_TRUE(shows(r.screen("exact prompt"), " for: "));
    // Letter case is still ignored here, yet this prompt must not say so, because the
    // one-at-a-time replacement matches exactly in either mode.
    EXPECT_FALSE(shows(r.screen("exact prompt"), "ANY case"));
}

} // namespace
