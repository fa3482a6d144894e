// The checker as its user meets it, run headless over a document with the
// test dictionary: the keys of one session and the document's bytes after it,
// derived by hand from the document format.
#include <gtest/gtest.h>

#include "spell/checker.h"
#include "spell_fixture.h"
#include "support/headless.h"

#include <string>
#include <vector>

namespace {

using namespace test;

// A ruler line and a format line (never checked), a bold and an underlined
// misspelling, a soft line end after a word and one inside "and", a hard
// space next to a misspelling, a word to add and one to skip everywhere.
const std::string original = "\x0bL---------T-----R\r\n"
                             "\x0bHE Heder txet\r\n"
                             "The qick \x88"
                             "b\x88r\x88w\x88n fox \n"
                             "jumps ovr the \x81l\x81"
                             "a\x81z\x81y\x81y dog.\r\n"
                             "New\x1dYork is a citty\x1dhall, an\nd text.\r\n"
                             "Zork Zork blah blah\r\n";

const std::string checked = "\x0bL---------T-----R\r\n"
                            "\x0bHE Heder txet\r\n"
                            "The quick \x88"
                            "b\x88r\x88o\x88w\x88n fox \n"
                            "jumps ovr the \x81l\x81"
                            "a\x81z\x81y dog.\r\n"
                            "New\x1dYork is a city\x1dhall, an\nd text.\r\n"
                            "Zork Zork blah blah\r\n";

class CheckerRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(sd.dir.empty());
        write_file(sd.dir / "MEMO.DOC", original);
    }
    RunResult run(const std::vector<Step>& script, std::vector<std::string> args = {}) {
        RunOptions o;
        o.program = spell::checker_main;
        if (args.empty()) args = {"ririviv", "-d", sd.dict(), "MEMO.DOC", "KWSSPEC.DIC"};
        return headless_run(args, sd.dir.string(), script, o);
    }
    std::string doc() { return read_file(sd.dir / "MEMO.DOC"); }
    SpellDir sd;
};

std::string unknown(const std::string& word) {
    return "Not in the dictionary: " + word;
}

TEST_F(CheckerRun, ReplacingSkippingAndAddingChangeOnlyTheReplacedWords) {
    RunResult r = run({snapshot("qick"), keys("1"), snapshot("brwn"), keys("r"), keys("brown\r"),
                       snapshot("ovr"), keys("s"), snapshot("lazyy"), keys("R"), keys("lazy\r"),
                       snapshot("citty"), keys("r"), keys("city\r"), snapshot("Zork"), keys("d"),
                       snapshot("blah"), keys("a"), snapshot("done"), keys("x")});
    for (const char* w : {"qick", "brwn", "ovr", "lazyy", "citty", "Zork", "blah"})
        EXPECT_TRUE(shows(r.screen(w), unknown(w))) << w;
    EXPECT_TRUE(shows(r.screen("qick"), "1 quick"));
    EXPECT_TRUE(shows(r.screen("done"), "Spelling check complete: 4 words replaced."));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(doc(), checked);
    EXPECT_EQ(read_file(sd.dir / "KWSSPEC.DIC"), "Zork\n");

    // The word's own line is on row 7 with the word marked black on light
    // grey, the colour screen's reverse video, which differs from the
    // underlined "lazyy" below it (class 1 of the colours, 71h), from plain
    // text (17h) and from bold (class 8).
    const Screen& s = r.screen("brwn");
    EXPECT_EQ(s.line(7), "The quick brwn fox") << s.text();
    EXPECT_EQ(s.attr(7, 10), 0x70);
    EXPECT_EQ(s.attr(7, 9), 0x17);
    EXPECT_EQ(s.attr(8, 14), 0x71) << "underlined";
    EXPECT_EQ(s.line(6), "\x9fHE Heder txet\x14") << "the lines above";
    EXPECT_EQ(s.line(8), "jumps ovr the lazyy dog.\x14") << "and below";
}

TEST_F(CheckerRun, AddedWordsAreNotReportedInTheNextRun) {
    run({keys("1"), keys("s"), keys("s"), keys("s"), keys("s"), keys("d"), keys("q")});
    ASSERT_EQ(read_file(sd.dir / "KWSSPEC.DIC"), "Zork\n");
    RunResult r =
        run({snapshot("first"), keys("s"), snapshot("second"), keys("s"), snapshot("third"),
             keys("s"), keys("s"), keys("s"), snapshot("last"), keys("q")});
    EXPECT_TRUE(shows(r.screen("first"), unknown("brwn")));
    EXPECT_TRUE(shows(r.screen("second"), unknown("ovr")));
    EXPECT_TRUE(shows(r.screen("third"), unknown("lazyy")));
    EXPECT_TRUE(shows(r.screen("last"), unknown("blah"))) << "Zork is known now";
}

TEST_F(CheckerRun, QuittingKeepsTheChangesAndAbandoningLeavesTheFile) {
    RunResult r = run({keys("1"), keys("\x1b"), snapshot("asked"), keys("y")});
    EXPECT_TRUE(shows(r.screen("asked"), "Abandon the changes made? (Y/N)"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(doc(), original) << "byte for byte";

    r = run({keys("1"), keys("\x1b"), keys("n"), snapshot("still"), keys("q")});
    EXPECT_TRUE(shows(r.screen("still"), unknown("brwn"))) << "N goes on checking";
    std::string quick = original;
    quick.replace(quick.find("qick"), 4, "quick");
    EXPECT_EQ(doc(), quick) << "Q keeps the replacement";

    r = run({keys("s"), keys("\x1b")});
    EXPECT_EQ(r.status, 0) << "with nothing changed Escape just ends";
    EXPECT_EQ(doc(), quick);
}

// Escape leaves the typed replacement; a key that is none of the checker's
// (a digit without a suggestion, the word processor's shell key) only beeps.
TEST_F(CheckerRun, EscapeAtTheReplacementGoesBackToTheWord) {
    RunResult r = run({keys("r"), keys("zz"), keys("\x1b"), snapshot("back"), keys("9"), ext(0x2C),
                       snapshot("beeped"), keys("q")});
    EXPECT_TRUE(shows(r.screen("back"), unknown("qick")));
    EXPECT_TRUE(shows(r.screen("beeped"), unknown("qick")));
    int error_tones = 0;
    for (const Tone& t : r.tones)
        error_tones += t.cycles == 200 && t.high == 20 && t.low == 15;
    EXPECT_EQ(error_tones, 2);
    EXPECT_EQ(doc(), original) << "nothing replaced, nothing written";
}

TEST_F(CheckerRun, UsageAndFailures) {
    RunResult r = run({}, {"ririviv", "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: ririviv [-a] [-d DICTIONARY] [--] DOCUMENT [SPECIAL]\n", 0), 0u)
        << r.out;
    r = run({}, {"ririviv"});
    EXPECT_EQ(r.status, 2);
    r = run({}, {"ririviv", "-q", "MEMO.DOC"});
    EXPECT_EQ(r.status, 2);

    // The special dictionary and hunspell's own files are no documents: they
    // are refused, not checked and rewritten.
    write_file(sd.dir / "KWSSPEC.DIC", "Zork\n");
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"ririviv", "-d", sd.dict(), "KWSSPEC.DIC"},
         "KWSSPEC.DIC is the special dictionary, not a document"},
        {{"ririviv", "-d", sd.dict(), "kwsspec.dic"},
         "kwsspec.dic is the special dictionary, not a document"},
        {{"ririviv", "-d", sd.dict(), "MEMO.DOC", "MEMO.DOC"},
         "MEMO.DOC is the special dictionary, not a document"},
        {{"ririviv", "-d", sd.dict(), "dict/xx_TEST.dic"}, "is hunspell's dictionary"},
        {{"ririviv", "-d", sd.dict(), "dict/xx_TEST.aff"}, "is hunspell's dictionary"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.args.back());
        r = run({snapshot("said"), keys("x")}, c.args);
        EXPECT_TRUE(shows(r.screen("said"), c.message)) << r.screen("said").text();
        EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(read_file(sd.dir / "KWSSPEC.DIC"), "Zork\n");
    EXPECT_EQ(read_file(sd.dir / "dict" / "xx_TEST.dic"), "16\n" + std::string(test_words));

    r = run({snapshot("said"), keys("x")}, {"ririviv", "-d", sd.dict(), "NONE.DOC"});
    EXPECT_TRUE(shows(r.screen("said"), "Cannot read NONE.DOC!"));
    EXPECT_EQ(r.status, 1);
    r = run({snapshot("said"), keys("x")}, {"ririviv", "-d", "zz_ZZ", "MEMO.DOC"});
    EXPECT_TRUE(shows(r.screen("said"), "No hunspell dictionary zz_ZZ"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(doc(), original);
}

// After "--" every word is a name: a document whose name begins with "-"
// is checked, and the dictionary it would name as an option is not taken.
TEST_F(CheckerRun, WordsAfterTheEndOfOptionsAreNames) {
    write_file(sd.dir / "-den_US", "The qick fox\r\n");
    write_file(sd.dir / "-h", "A brwn dog\r\n");
    RunResult r = run({snapshot("doc"), keys("1"), snapshot("done"), keys("x")},
                      {"ririviv", "-d", sd.dict(), "--", "-den_US", "-h"});
    EXPECT_TRUE(shows(r.screen("doc"), unknown("qick"))) << r.screen("doc").text();
    EXPECT_TRUE(shows(r.screen("doc"), "+ -h")) << "the special dictionary named -h";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(sd.dir / "-den_US"), "The quick fox\r\n");
    EXPECT_EQ(read_file(sd.dir / "-h"), "A brwn dog\r\n");

    r = run({}, {"ririviv", "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ririviv (Quorvel) 3.1\n");
    r = run({}, {"ririviv", "-d", sd.dict(), "--", "-den_US", "-h", "third"});
    EXPECT_EQ(r.status, 2) << "two names at most";
}

// ANSI mode draws the same screen as escape sequences on standard output.
TEST_F(CheckerRun, AnsiModeShowsTheWordOnStandardOutput) {
    RunResult r =
        run({snapshot("qick"), keys("q")}, {"ririviv", "-a", "-d", sd.dict(), "MEMO.DOC"});
    EXPECT_NE(r.out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(r.out.find("Not in the dictionary:"), std::string::npos);
    EXPECT_EQ(r.screen("qick").shadow_line(14), " Not in the dictionary: qick");
    EXPECT_EQ(r.status, 0);
}

} // namespace
