// The editor through the whole program on the headless backend: typing in
// both modes, the deletion keys and the undelete buffer, the attribute keys
// and their prompt, re-entry with Ctrl-Home, Escape with and without a
// marked block, the page-mode keys and the fill gauge's warning.
#include <gtest/gtest.h>

#include "support/files.h"
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/hooks.h"
#include "core/settings.h"
#include "editor/editor.h"
#include "support/headless.h"
#include "term/hooks.h"
#include "term/output.h"
#include "term/speaker.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

// Scan codes of the extended keys the tests press.
constexpr uint8_t s_f1 = 0x3B, s_f4 = 0x3E, s_f5 = 0x3F, s_f10 = 0x44, s_home = 0x47, s_pgup = 0x49,
                  s_left = 0x4B, s_right = 0x4D, s_down = 0x50, s_pgdn = 0x51, s_ins = 0x52,
                  s_del = 0x53, s_shift_f3 = 0x56, s_shift_f10 = 0x5D, s_alt_f9 = 0x70,
                  s_ctrl_right = 0x74, s_ctrl_end = 0x75, s_ctrl_home = 0x77, s_alt_1 = 0x78,
                  s_alt_8 = 0x7F, s_alt_x = 0x2D;

using test::read_file;
using test::write_file;

// The named tones as cycles, high and low counts: a function starts, a
// function ends, a warning that needs attention.
struct ToneKinds {
    Tone start, completion, attention;
};
ToneKinds tone_kinds() {
    return ToneKinds{{15, 55, 45, 0}, {40, 65, 55, 0}, {140, 26, 60, 0}};
}
bool same_tone(const Tone& a, const Tone& b) {
    return a.cycles == b.cycles && a.high == b.high && a.low == b.low;
}
// A tone's parameters in a form a failed expectation prints.
std::tuple<int, int, int> params_of(const Tone& t) {
    return {t.cycles, t.high, t.low};
}
int count_tones(const std::vector<Tone>& tones, const Tone& kind) {
    int n = 0;
    for (const Tone& t : tones)
        n += same_tone(t, kind);
    return n;
}

class EditorRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("editor");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult run(std::vector<Step> script, std::vector<std::string> args = {"qe", "-o"},
                  RunOptions o = {}) {
        if (!o.before) o.before = app::install_hooks;
        return headless_run(args, dir.string(), script, o);
    }

    // EDITs IN.DOC holding doc, presses the keys, saves with Alt-X and
    // leaves; returns the file as saved.
    std::string edit(const std::string& doc, std::vector<Step> keys_pressed) {
        write_file(dir / "IN.DOC", doc);
        std::vector<Step> script = {keys("2"), keys("IN.DOC\r")};
        script.insert(script.end(), keys_pressed.begin(), keys_pressed.end());
        script.push_back(ext(s_alt_x));
        script.push_back(keys("9"));
        RunResult r = run(script);
        EXPECT_EQ(r.status, 0) << r.last().text();
        return read_file(dir / "IN.DOC");
    }

    fs::path dir;
};

struct EditCase {
    const char* name;
    std::string doc;
    std::vector<Step> keys;
    std::string saved;
};

TEST_F(EditorRun, EditingKeys) {
    const EditCase cases[] = {
        {"typing at the document start makes the document's first characters",
         "world\r\n",
         {keys("Hello ")},
         "Hello world\r\n"},
        {"type-over: Return goes to the line end, Tab does nothing, text overwrites, and on "
         "the hard return Return and text are inserted",
         "abc def\r\n",
         {ext(s_ins), keys("\t"), keys("X"), keys("\r"), keys("\r"), keys("Z")},
         "Xbc def\r\nZ\r\n"},
        {"type-over of a space is an ordinary overwrite",
         "a b\r\n",
         {ext(s_ins), ext(s_right), keys("-")},
         "a-b\r\n"},
        {"Del on the last character of a line takes the line end too",
         "ab\r\ncd\r\n",
         {ext(s_right), ext(s_del), ext(s_del)},
         "acd\r\n"},
        {"Backspace at a line start takes the line end and the character before it",
         "ab\r\ncd\r\n",
         {ext(s_down), keys("\x08")},
         "abcd\r\n"},
        {"Backspace at the document start changes nothing", "ab\r\n", {keys("\x08")}, "ab\r\n"},
        {"Del on the end byte changes nothing",
         "ab",
         {ext(s_ctrl_end), ext(s_right), ext(s_del)},
         "ab"},
        {"Ctrl-T deletes a word and its blanks; F10 puts it back at every press",
         "one two three\r\n",
         {ext(s_ctrl_right), keys("\x14"), ext(s_f10), ext(s_f10)},
         "one two two three\r\n"},
        {"Ctrl-Y anywhere in a line deletes the line and its line end",
         "first\r\nsecond line\r\nthird\r\n",
         {ext(s_down), ext(s_right), ext(s_right), keys("\x19")},
         "first\r\nthird\r\n"},
        {"Shift-F3 deletes to the end of the line, its hard return included",
         "abc def\r\nx\r\n",
         {ext(s_ctrl_right), ext(s_shift_f3)},
         "abc x\r\n"},
        {"characters and an arrow key typed ahead: the burst takes the text, then the arrow",
         "",
         {keys("abc"), ext(s_left), keys("X")},
         "abXc"},
        {"bold typing gives the attribute byte to each character",
         "",
         {ext(s_f5), keys("ab"), ext(s_f5), keys("c")},
         "\x88"
         "a\x88"
         "bc"},
        {"moving right with bold on gives it to the characters passed",
         "abc\r\n",
         {ext(s_f5), ext(s_right), ext(s_right), ext(s_f5)},
         "\x88"
         "a\x88"
         "bc\r\n"},
        {"Ctrl-P inserts a format-line marker without attributes; the text typed ahead after "
         "it keeps the typing attributes",
         "",
         {ext(s_f5), keys("\x10"), keys("x"), ext(s_f5)},
         "\n\x0b\x88x"},
        {"Ctrl-P and then text typed slowly: the same",
         "",
         {ext(s_f5), keys("\x10"), polls(2000), keys("x"), ext(s_f5)},
         "\n\x0b\x88x"},
        {"Home, F4 and word moves put the cursor where typing lands",
         "alpha beta gamma\r\n",
         {ext(s_f4), keys("!"), ext(s_home), keys("["), ext(s_ctrl_right), ext(s_f1), keys("_")},
         "_[alpha beta gamma!\r\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edit(c.doc, c.keys), c.saved);
    }
}

// F4 on a line that wraps stops on its last character, the blank before the
// soft line end, as Down onto a shorter line does; on the last line of the
// paragraph it stops on the hard return. Margins 1 and 11 wrap after "bbbb ".
TEST_F(EditorRun, EndOfLineIsTheLastCharacterOfTheLine) {
    const std::string ruler_line = "\x0bL---------R\r\n";
    const std::string doc = ruler_line + "aaaa bbbb cccc dddd\r\n";
    auto text_after_ruler = [](const std::string& saved) {
        const size_t at = saved.find("aaaa");
        return at == std::string::npos ? saved : saved.substr(at);
    };
    EXPECT_EQ(text_after_ruler(edit(doc, {ext(s_down), ext(s_f4), keys("!")})),
              "aaaa bbbb! \ncccc dddd\r\n");
    EXPECT_EQ(text_after_ruler(edit(doc, {ext(s_down), ext(s_f4), ext(s_f4), keys("!")})),
              "aaaa bbbb! \ncccc dddd\r\n");
    EXPECT_EQ(text_after_ruler(edit(doc, {ext(s_down), ext(s_down), ext(s_f4), keys("!")})),
              "aaaa bbbb \ncccc dddd!\r\n");
}

// Text without its soft line ends (LF not after CR).
std::string joined(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '\n' || (i && s[i - 1] == '\r')) out += s[i];
    return out;
}

// Passing a ruler line stashes the ruler before it in its attribute bytes,
// one value v a cell as v | 80h: here the ruler of the line above it, left
// 6, paragraph 11, right 23 and a tab at 17.
TEST_F(EditorRun, APassedRulerLineKeepsThePreviousRulerAsItsAttributeBytes) {
    const std::string doc =
        "\x0b-----L----P-----T-----R\r\nfirst\r\n\x0bL---------R\r\nsecond\r\nthird\r\n\x1a";
    const std::string saved =
        edit(doc, {ext(s_down), ext(s_down), ext(s_down), ext(s_down), ext(s_down)});
    const std::string stashed = "\x86\x0b\x8bL\x97-\x91--------R\r\n";
    EXPECT_NE(saved.find("first\r\n" + stashed + "second\r\n"), std::string::npos) << saved;
}

TEST_F(EditorRun, WordDeletionStopsAtTheUndeleteBufferSize) {
    // One run of 200 non-blank characters spans several lines: one Ctrl-T
    // takes 136 cells (135 of them and a soft line end), all of which F10 can
    // bring back.
    const std::string word(200, 'w');
    EXPECT_EQ(joined(edit(word + " end\r\n", {keys("\x14")})), std::string(65, 'w') + " end\r\n");
    EXPECT_EQ(joined(edit(word + " end\r\n", {keys("\x14"), ext(s_f10)})), word + " end\r\n");
}

TEST_F(EditorRun, AttributeKeysSoundTheirTonesAndColourThePrompt) {
    const ToneKinds k = tone_kinds();
    RunResult r = run({keys("1"), ext(s_alt_1), snapshot("on"), ext(s_alt_1), snapshot("off"),
                       ext(s_alt_8), snapshot("clear")},
                      {"qe"});
    ASSERT_EQ(r.screens.size(), 4u);
    // Alt-1 on, Alt-1 off, Alt-8 with nothing on.
    std::vector<Tone> seen;
    for (const Tone& t : r.tones)
        if (same_tone(t, k.start) || same_tone(t, k.completion)) seen.push_back(t);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(params_of(seen[0]), params_of(k.start));
    EXPECT_EQ(params_of(seen[1]), params_of(k.completion));
    EXPECT_EQ(params_of(seen[2]), params_of(k.completion));

    const Screen& on = r.screen("on");
    const Screen& off = r.screen("off");
    EXPECT_EQ(on.line(24),
              " Use 'ALT' with Digit: 1=BOLD 2=UNDL 3=SYLL 4=ITAL 5=COND 6=SUPR 7=SUBS "
              "8=CLEAR");
    // BOLD (columns 25-28) is highlighted while it is the typing attribute.
    EXPECT_NE(on.attr(24, 25), on.attr(24, 32));
    EXPECT_EQ(off.attr(24, 25), off.attr(24, 32));
    EXPECT_EQ(r.screen("clear").line(24), on.line(24));
}

TEST_F(EditorRun, ExtendedModeHidesThePromptUntilAnAttributeIsOn) {
    write_file(dir / "IN.DOC", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
    RunResult r = run({keys("2"), keys("IN.DOC\r"), ext(s_alt_f9), polls(12000), snapshot("ext"),
                       ext(s_alt_1), snapshot("bold")});
    const Screen& ext_on = r.screen("ext");
    // The rows below the editing line show the text that follows it.
    EXPECT_EQ(ext_on.line(22).substr(0, 13), "          two");
    EXPECT_EQ(ext_on.line(24).find("Use 'ALT'"), std::string::npos) << ext_on.text();
    const Screen& bold = r.screen("bold");
    EXPECT_NE(bold.text().find("<Alt/F9> to reactivate extended mode."), std::string::npos)
        << bold.text();
    EXPECT_EQ(bold.line(24).substr(0, 10), " Use 'ALT'") << bold.text();
}

TEST_F(EditorRun, CtrlHomeEntersAgainCountingFromPageOne) {
    std::string doc;
    for (int i = 1; i <= 40; ++i)
        doc += "line " + std::to_string(i) + "\r\n";
    write_file(dir / "IN.DOC", doc);
    std::vector<Step> script = {keys("2"), keys("IN.DOC\r")};
    for (int i = 0; i < 30; ++i)
        script.push_back(ext(s_down));
    script.push_back(keys("x")); // changes the text, so that a count from the start shows
    script.push_back(snapshot("before"));
    script.push_back(ext(s_ctrl_home));
    script.push_back(snapshot("after"));
    RunResult r = run(script);
    const Screen& before = r.screen("before");
    const Screen& after = r.screen("after");
    EXPECT_EQ(after.line(21), before.line(21));
    EXPECT_EQ(after.line(21).substr(0, 18), "          xline\xFA"
                                            "31");
    // The page and line counter of the same line, counted again from page 1.
    EXPECT_EQ(after.line(2).substr(70), before.line(2).substr(70));
    EXPECT_EQ(after.line(2), std::string(72, ' ') + "1    31") << "page 1 holds 54 lines";
    EXPECT_NE(after.text().find("Use ALT/H for Help!"), std::string::npos) << after.text();
    EXPECT_EQ(after.line(20), before.line(20));
}

TEST_F(EditorRun, EscapeCancelsAMarkedBlockElseEndsTheEdit) {
    // Alt-C marks a block beginning; the first Escape cancels only that.
    RunResult r = run({keys("1"), keys("text"), ext(0x2E), keys("\x1b"), snapshot("cancelled"),
                       keys("\x1b"), snapshot("ends")});
    EXPECT_EQ(r.screen("cancelled").text().find("Save document?"), std::string::npos);
    EXPECT_TRUE(shows(r.screen("cancelled"), "Text Block Function Cancelled."));
    EXPECT_NE(r.screen("ends").text().find("Save document?"), std::string::npos);

    // With no block part at all Escape goes straight to the question.
    RunResult plain = run({keys("1"), keys("text"), keys("\x1b"), snapshot("ends")});
    EXPECT_NE(plain.screen("ends").text().find("Save document?"), std::string::npos);
}

TEST_F(EditorRun, PageKeysWithPageModeOffOnlyRepaint) {
    std::string doc;
    for (int i = 1; i <= 60; ++i)
        doc += "row " + std::to_string(i) + "\r\n";
    write_file(dir / "IN.DOC", doc);
    RunResult r = run({keys("2"), keys("IN.DOC\r"), ext(s_pgdn), snapshot("paged"),
                       ext(s_shift_f10), snapshot("off"), ext(s_pgdn), snapshot("still"),
                       ext(s_shift_f10), ext(s_pgup), snapshot("back")});
    // Page mode: PgDn moves the window by its 18 text rows (4 to 21), so the
    // top row shows the line after the old editing line and the editing line
    // is row 19, counted as line 19 of page 1.
    const Screen& paged = r.screen("paged");
    EXPECT_EQ(paged.line(4).substr(10), "row\xFA"
                                        "2\x14")
        << paged.text();
    EXPECT_EQ(paged.line(21).substr(10), "row\xFA"
                                         "19\x14")
        << paged.text();
    EXPECT_EQ(paged.line(2), std::string(72, ' ') + "1    19");
    EXPECT_NE(r.screen("off").text().find("Page mode toggled!"), std::string::npos);
    EXPECT_EQ(r.screen("off").line(2).size(), 0u) << "the counter is blanked";
    EXPECT_EQ(r.screen("still").line(21), r.screen("off").line(21));
    EXPECT_EQ(r.screen("back").line(21).substr(10), "row\xFA"
                                                    "1\x14")
        << r.screen("back").text();
}

TEST_F(EditorRun, FullStoreWarnsAfterEvery1001stGaugeCheck) {
    const ToneKinds k = tone_kinds();
    RunOptions o;
    o.heap_size = 0x2000;
    std::vector<Step> base = {keys("1"), keys(std::string(3000, 'a')), snapshot("full")};
    RunResult a = run(base, {"qe"}, o);
    ASSERT_NE(a.screen("full").text().find("Text buffer full -- please end edit."),
              std::string::npos)
        << a.screen("full").text();
    EXPECT_NE(a.screen("full").line(0).find("100%"), std::string::npos) << a.screen("full").line(0);
    std::vector<Step> longer = base;
    longer.push_back(polls(5005));
    RunResult b = run(longer, {"qe"}, o);
    const int extra = count_tones(b.tones, k.attention) - count_tones(a.tones, k.attention);
    EXPECT_GE(extra, 4);
    EXPECT_LE(extra, 6);
}

} // namespace

namespace {

// Alt-H and keys that are bound to nothing ask for the editor's help; the
// text stays as it was.
TEST_F(EditorRun, UnboundKeysOfferTheHelp) {
    constexpr uint8_t s_alt_h = 0x23, s_alt_p = 0x19;
    for (uint8_t scan : {s_alt_h, s_alt_p}) {
        SCOPED_TRACE(int(scan));
        RunResult r =
            run({keys("1"), keys("ab"), ext(scan), snapshot("asked"), keys("n"), snapshot("back")});
        EXPECT_NE(r.screen("asked").text().find("Would you like some \"Help\"?"), std::string::npos)
            << r.screen("asked").text();
        EXPECT_EQ(r.screen("back").line(21).substr(1), "         ab\x11")
            << r.screen("back").text();
    }
}

} // namespace

namespace {

TEST_F(EditorRun, AnEmptyUserAttributeNameShowsNothingAfterItsDigit) {
    // The first user attribute's name field lies 33 bytes into the record.
    std::string par = read_file(dir / "QE.PAR");
    ASSERT_EQ(par.size(), 227u);
    for (int i = 33; i < 38; ++i)
        par[i] = 0;
    write_file(dir / "QE.PAR", par);
    RunResult r = run({keys("1"), ext(s_alt_8), snapshot("prompt")});
    EXPECT_EQ(r.screen("prompt").line(24),
              " Use 'ALT' with Digit: 1=BOLD 2=UNDL 3=SYLL 4=     5=COND 6=SUPR "
              "7=SUBS 8=CLEAR");
}

} // namespace
