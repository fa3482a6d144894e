// Keys typed ahead of the screen act as typed: the same keys delivered in
// one burst, in separate reads and slowly (each one after the program has
// settled) leave the same document, the same screen and the same cursor, in
// console and ANSI mode. In ANSI mode the screen is what a terminal emulator
// makes of the program's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_ctrl_home = 0x77, s_up = 0x48, s_down = 0x50, s_left = 0x4B, s_right = 0x4D,
                  s_ins = 0x52, s_alt_1 = 0x78, s_shift_f10 = 0x5D, s_alt_x = 0x2D, s_alt_f9 = 0x70,
                  s_home = 0x47;

// One key per step, so that a pacing can put polls between them.
std::vector<Step> typed(const std::string& text) {
    std::vector<Step> s;
    for (char c : text)
        s.push_back(keys(std::string(1, c)));
    return s;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Outcome::text holds the rows at a fixed size (UTF-8 rows in ANSI mode
// take up to three bytes a cell), so that a row is found by its number.
constexpr std::size_t text_row = 240;
std::string fixed_row(std::string row) {
    row.resize(text_row, ' ');
    return row;
}

std::vector<Step> key(uint8_t scan, int times = 1) {
    return std::vector<Step>(std::size_t(times), ext(scan));
}

// Lines "WORD FROM" to "WORD TO", each ended by a hard return.
std::string numbered(const std::string& word, int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i)
        s += word + " " + std::to_string(i) + "\r\n";
    return s;
}

// The first row where two screens differ, both ways round, for a failure
// message that shows the row and not the whole screen.
::testing::AssertionResult same_rows(const std::string& got, const std::string& want,
                                     std::size_t row_size) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    const std::size_t row = at / row_size;
    return ::testing::AssertionFailure()
           << "row " << row << " differs:\n  got  \"" << got.substr(row * row_size, row_size)
           << "\"\n  want \"" << want.substr(row * row_size, row_size) << "\"";
}

enum class Pace { burst, separate, slow };

const char* pace_name(Pace p) {
    return p == Pace::burst ? "burst" : p == Pace::separate ? "separate reads" : "slowly";
}

// What the user sees after the keys: the screen as rows of text, the
// attribute of every cell (console) or every cell's rendition (ANSI), the
// cursor, and the document as saved.
struct Outcome {
    std::string text;
    std::string looks;
    int cursor_row = -1, cursor_col = -1;
    std::string saved;
};

struct Case {
    const char* name;
    std::string doc;
    std::vector<Step> keys;
    std::string saved;       // the saved document, derived by hand ("" = not checked)
    int row_from_bottom = 0; // a row, win_bottom - n,
    std::string shows;       // a word that row shows
};

class TypeAhead : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        dir = sample_dir("typeahead");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    bool ansi() const { return GetParam(); }
    // Bytes of one row of Outcome::looks.
    std::size_t looks_row() const { return ansi() ? 240 : 160; }

    // The program run on the script, which then saves and ends (Alt-X, 9).
    RunResult run_saving(std::vector<Step> script, bool waiting_reads_only = false) {
        script.push_back(ext(s_alt_x));
        script.push_back(keys("9"));
        std::vector<std::string> args = {"qe", "-o"};
        if (ansi()) args.push_back("-a");
        RunOptions o;
        o.before = app::install_hooks;
        o.waiting_reads_only = waiting_reads_only;
        return headless_run(args, dir.string(), script, o);
    }

    // The edit of IN.DOC: the steps before, then the search question of the
    // extended key scan (after a pause unless typed_ahead), and the answer
    // typed ahead behind it. Returns the 25 rows the terminal showed while
    // the question waited for more; then Escape.
    std::vector<std::string> run_asking(std::vector<Step> script, bool typed_ahead, uint8_t scan,
                                        const std::string& answer = "") {
        script.insert(script.begin(), {keys("2"), keys("IN.DOC\r")});
        if (!typed_ahead) script.push_back(polls(25000));
        script.push_back(ext(scan));
        if (!answer.empty()) script.push_back(keys(answer));
        script.push_back(polls(25000));
        script.push_back(snapshot("asked"));
        script.push_back(keys("\x1b"));
        const RunResult r = run_saving(script);
        EXPECT_EQ(r.status, 0);
        const Screen& s = r.screen("asked");
        std::vector<std::string> rows;
        VtermScreen vt;
        if (ansi()) vt.feed(std::string_view(r.out).substr(0, s.out_size));
        for (int row = 0; row < 25; ++row)
            rows.push_back(ansi() ? vt.row_text(row) : s.line(row));
        return rows;
    }

    Outcome run(const Case& c, Pace pace, bool waiting_reads_only = false) {
        write_file(dir / "IN.DOC", c.doc);
        std::vector<Step> script = {keys("2"), keys("IN.DOC\r"), polls(25000)};
        for (const Step& s : c.keys) {
            script.push_back(s);
            if (pace == Pace::separate) script.push_back(polls(1));
            if (pace == Pace::slow) script.push_back(polls(25000));
        }
        script.push_back(polls(25000));
        script.push_back(snapshot("after"));
        RunResult r = run_saving(script, waiting_reads_only);
        EXPECT_EQ(r.status, 0) << c.name << ", " << pace_name(pace) << r.last().text();
        const Screen& s = r.screen("after");
        Outcome out;
        out.saved = read_file(dir / "IN.DOC");
        if (!ansi()) {
            for (int row = 0; row < 25; ++row)
                out.text += fixed_row(s.line(row));
            for (int row = 0; row < 25; ++row)
                for (int col = 0; col < 80; ++col) {
                    out.looks += "0123456789ABCDEF"[s.attr(row, col) >> 4];
                    out.looks += "0123456789ABCDEF"[s.attr(row, col) & 15];
                }
            out.cursor_row = s.cursor_row;
            out.cursor_col = s.cursor_col;
            return out;
        }
        VtermScreen vt;
        vt.feed(std::string_view(r.out).substr(0, s.out_size));
        for (int row = 0; row < 25; ++row)
            out.text += fixed_row(vt.row_text(row));
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                const VtCell cell = vt.cell(row, col);
                out.looks += char('0' + (cell.fg & 15));
                out.looks += char('0' + (cell.bg & 15));
                out.looks += char('0' + cell.bold + 2 * cell.underline + 4 * cell.reverse);
            }
        out.cursor_row = vt.cursor_row();
        out.cursor_col = vt.cursor_col();
        return out;
    }

    fs::path dir;
};

constexpr int editing_row = 21; // win_bottom on a 25-row screen

const Case cases[] = {
    // Left margin 10: the text leaves the cursor at column 15, which Up aims
    // for on the line above (before the "5").
    {"text followed at once by Up", "0123456789ABCDEFGHIJ\r\n\r\n",
     key(s_down) + typed("abcde") + key(s_up) + typed("X"), "01234X56789ABCDEFGHIJ\r\nabcde\r\n", 0,
     ""},
    {"Right followed at once by Down", "0123456789\r\n0123456789\r\n",
     key(s_right) + key(s_right) + key(s_right) + key(s_right) + key(s_down) + typed("X"),
     "0123456789\r\n0123X456789\r\n", 0, ""},
    {"text followed at once by Alt-1", "\r\n", typed("hello") + key(s_alt_1), "", 0, "hello"},
    {"text followed at once by Ins", "\r\n", typed("hello") + key(s_ins), "", 0, "hello"},
    {"text followed at once by Shift-F10", "\r\n", typed("hello") + key(s_shift_f10), "", 0,
     "hello"},
    {"text followed at once by Down scrolls the new text up", "first\r\nsecond\r\n",
     typed("abc") + key(s_down), "abcfirst\r\nsecond\r\n", 1, "abcfirst"},
    // Columns 10 to 75 hold 66 characters: "thirteen" goes to the next line.
    {"a word wrapped down with an arrow typed ahead", "\r\n",
     typed("one two three four five six seven eight nine ten eleven twelve thirteen") + key(s_left),
     "one two three four five six seven eight nine ten eleven twelve \nthirteen\r\n", 1, "twelve"},
    // Extended display shows the lines below the editing line on the rows of
    // the ruler and the bars; a Return typed ahead moves them all.
    {"Return and text typed ahead in extended display", "one\r\ntwo\r\nthree\r\nfour\r\n",
     key(s_alt_f9) + typed("\r") + key(s_home) + typed("  n") + key(s_ins) + typed("5 Y"), "", 0,
     ""},
};

TEST_P(TypeAhead, BurstAndSeparateReadsMatchSlowTyping) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome slow = run(c, Pace::slow);
        if (!c.saved.empty()) {
            EXPECT_EQ(slow.saved, c.saved);
        }
        if (!c.shows.empty()) {
            // The row named by the case, from the slow run's screen.
            const std::string line =
                slow.text.substr(std::size_t(editing_row - c.row_from_bottom) * text_row, text_row);
            EXPECT_NE(line.find(c.shows), std::string::npos) << line;
        }
        for (Pace p : {Pace::burst, Pace::separate}) {
            SCOPED_TRACE(pace_name(p));
            const Outcome o = run(c, p);
            EXPECT_EQ(o.saved, slow.saved);
            EXPECT_TRUE(same_rows(o.text, slow.text, text_row));
            EXPECT_TRUE(same_rows(o.looks, slow.looks, looks_row()));
            EXPECT_EQ(o.cursor_row, slow.cursor_row);
            EXPECT_EQ(o.cursor_col, slow.cursor_col);
        }
    }
}

// Ctrl-Home builds the view again from the document start: the window model
// says the rows above the first line are blank, whatever they showed before.
TEST_P(TypeAhead, CtrlHomeLeavesTheRowsAboveTheDocumentBlank) {
    std::string doc;
    for (int i = 1; i <= 12; ++i)
        doc += "line " + std::to_string(i) + "\r\n";
    std::vector<Step> down;
    for (int i = 0; i < 11; ++i)
        down.push_back(ext(s_down));
    // From line 12 the window shows lines 1 to 12 on rows 10 to 21; the
    // cursor then goes to line 5, which Ctrl-Home puts on row 21 again.
    std::vector<Step> up;
    for (int i = 0; i < 7; ++i)
        up.push_back(ext(s_up));
    const Case c = {"Ctrl-Home", doc, down + up + key(s_ctrl_home), "", 0, ""};
    const Outcome o = run(c, Pace::slow);
    for (int row = 4; row < 17; ++row)
        EXPECT_EQ(o.text.substr(std::size_t(row) * text_row, text_row), fixed_row(""))
            << "row " << row;
    for (int n = 1; n <= 5; ++n) {
        const std::string line = o.text.substr(std::size_t(16 + n) * text_row, text_row);
        EXPECT_NE(line.find("line"), std::string::npos) << line;
        EXPECT_NE(line.find(std::to_string(n)), std::string::npos) << line;
    }
}

// Backspace at the start of the text has nothing to delete: the cursor stays
// there, whatever the screen's last paint left behind, and text typed next
// goes in at the start. Each way in leaves the cursor at the start.
TEST_P(TypeAhead, BackspaceAtTheStartOfTheTextKeepsTheCursor) {
    constexpr uint8_t s_f7 = 0x41, s_ctrl_end = 0x75;
    const std::string doc = "first\r\nsecond\r\n" + numbered("line", 3, 40);
    const std::vector<Step> ups = key(s_up, 39);
    struct Way {
        const char* name;
        std::vector<Step> keys;
        std::string typed; // what goes in before the Y
    };
    const Way ways[] = {
        {"opened", {}, ""},
        {"text, then Left typed ahead", typed("X") + key(s_left), "X"},
        {"Down, then Up typed ahead", key(s_down) + key(s_up), ""},
        {"a search back that finds nothing", key(s_f7) + typed("zz") + key(s_f7), ""},
        {"a search back over many lines that finds nothing",
         key(s_ctrl_end) + key(s_f7) + typed("zz") + key(s_f7), ""},
        {"Up from the end, then Home", key(s_ctrl_end) + ups + key(s_home), ""},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Backspace comes at once, as the first key the idle work reads
        // (keys typed one at a time: the idle work's repaint follows it), or
        // once the idle work is done; Y comes at once or after a while.
        for (int gap : {0, 1, 25000})
            for (Pace p : {Pace::burst, Pace::slow}) {
                SCOPED_TRACE(std::to_string(gap) + " polls, then " + pace_name(p));
                std::vector<Step> keys = w.keys;
                if (gap) keys.push_back(polls(gap));
                keys.push_back(test::keys("\b"));
                if (p == Pace::slow) keys.push_back(polls(25000));
                keys.push_back(test::keys("Y"));
                const Outcome o = run({"Backspace", doc, keys, "", 0, ""}, Pace::burst, gap == 1);
                EXPECT_EQ(o.saved, "Y" + w.typed + doc);
            }
    }
}

// The page and line counter shows the editing line's number once the keys
// have been handled, however they came: Down 19 times from line 1 is line
// 20, and so is a line deleted there; 19 lines read in at line 1 (Alt-R)
// leave the cursor on line 20 too.
TEST_P(TypeAhead, ThePageAndLineCounterShowsTheEditingLine) {
    constexpr uint8_t s_alt_d = 0x20, s_alt_r = 0x13;
    const std::string doc = numbered("line", 1, 40);
    write_file(dir / "MORE.DOC", numbered("more", 1, 19));
    const std::vector<Step> downs = key(s_down, 19);
    struct Way {
        const char* name;
        std::vector<Step> keys;
    };
    const Way ways[] = {
        {"Down", downs},
        {"Down, then Alt-D", downs + key(s_alt_d)},
        {"Down, then Alt-D and text", downs + key(s_alt_d) + typed("&")},
        {"Alt-R", key(s_alt_r) + typed("MORE.DOC\r")},
        {"Alt-R, then text and Alt-D",
         key(s_alt_r) + typed("MORE.DOC\r") + typed("RD") + key(s_alt_d) + typed("&")},
        // The window's redraw is finished while a dialogue waits.
        {"Down, then a dialogue left with Escape",
         downs + typed("\x0e") + std::vector<Step>{polls(25000)} + typed("\x1b")},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        for (int gap : {0, 1, 25000}) {
            SCOPED_TRACE(std::to_string(gap) + " polls between keys");
            std::vector<Step> keys;
            for (const Step& s : w.keys) {
                keys.push_back(s);
                if (gap) keys.push_back(polls(gap));
            }
            const Outcome o = run({"counter", doc, keys, "", 0, ""}, Pace::burst, gap == 1);
            const std::string labels = o.text.substr(text_row, text_row);
            const std::string counts = o.text.substr(2 * text_row, text_row);
            EXPECT_NE(labels.find("Page Line"), std::string::npos) << labels;
            EXPECT_EQ(counts.substr(71, 9), " 1    20 ") << counts; // page at 72, line at 77
        }
    }
}

// The attribute prompt on the last row comes with the view, also when the
// first key is already waiting as the edit begins (F7 typed with the name:
// the search question takes the keys and the editor has no idle moment).
TEST_P(TypeAhead, TheAttributePromptComesWithTheView) {
    write_file(dir / "IN.DOC", "some text\r\n");
    const std::string prompt =
        " Use 'ALT' with Digit: 1=BOLD 2=UNDL 3=SYLL 4=ITAL 5=COND 6=SUPR 7=SUBS 8=CLEAR";
    for (bool typed_ahead : {true, false}) {
        SCOPED_TRACE(typed_ahead ? "F7 typed ahead" : "F7 after a pause");
        const std::vector<std::string> rows = run_asking({}, typed_ahead, 0x41); // F7
        const std::string &search_row = rows[1], &prompt_row = rows[24];
        // The question's arrow is a glyph of the console's character set.
        EXPECT_EQ(search_row.find(" Search "), 0u) << search_row;
        EXPECT_NE(search_row.find(" for:"), std::string::npos) << search_row;
        EXPECT_EQ(prompt_row, prompt);
    }
}

// Extended display shows the three lines below the editing line. A word
// deleted at the start of a wrapped line lets the line above take the next
// word, and the window moves down to that line: the rows below then show the
// rest of the paragraph and the lines after it.
TEST_P(TypeAhead, ExtendedDisplayFollowsTheLineThatTookTheWord) {
    const std::string doc = std::string(58, 'A') + " BBBBBBBBB CC " + std::string(40, 'D') +
                            "\r\nthird\r\nfourth\r\nfifth\r\n";
    for (Pace p : {Pace::burst, Pace::slow}) {
        SCOPED_TRACE(pace_name(p));
        const Outcome o =
            run({"Ctrl-T", doc, key(s_alt_f9) + key(s_down) + typed("\x14"), "", 0, ""}, p);
        auto row = [&](int r) { return o.text.substr(std::size_t(r) * text_row, text_row); };
        // (A blank of the text shows as a dot.)
        EXPECT_EQ(row(editing_row).find(std::string(58, 'A')), 10u) << row(editing_row);
        EXPECT_NE(row(editing_row).find("CC"), std::string::npos) << row(editing_row);
        EXPECT_EQ(row(22).find(std::string(40, 'D')), 10u) << row(22);
        EXPECT_NE(row(23).find("third"), std::string::npos) << row(23);
        EXPECT_NE(row(24).find("fourth"), std::string::npos) << row(24);
    }
}

// ANSI mode sends the column marker and the page-start marker only when
// they change: a character typed at the end of the first line moves the
// marker once ("^" at most once: the terminal may shift it along the rule)
// and leaves the page-start marker (">") alone.
TEST(AnsiMarkers, SentOnlyWhenTheyChange) {
    const fs::path dir = sample_dir("markers");
    ASSERT_FALSE(dir.empty());
    write_file(dir / "IN.DOC", "\r\n");
    RunOptions o;
    o.before = app::install_hooks;
    RunResult r =
        headless_run({"qe", "-o", "-a"}, dir.string(),
                     {keys("2"), keys("IN.DOC\r"), polls(25000), snapshot("before"), keys("x"),
                      polls(25000), snapshot("typed"), keys("y"), polls(25000), snapshot("again")},
                     o);
    for (const char* pair : {"typed", "again"}) {
        SCOPED_TRACE(pair);
        const Screen& from = r.screen(pair == std::string("typed") ? "before" : "typed");
        const Screen& to = r.screen(pair);
        const std::string sent = r.out.substr(from.out_size, to.out_size - from.out_size);
        size_t carets = 0, pointers = 0;
        for (char c : sent) {
            carets += c == '^';
            pointers += c == '>';
        }
        EXPECT_LE(carets, 1u) << sent;
        EXPECT_EQ(pointers, 0u) << sent;
    }
    fs::remove_all(dir);
}

// A dialogue never sits over a half-painted window: PgDn with F8 typed
// behind it cuts the window's repaint short, yet while the search question
// waits the terminal shows the same window as when F8 came after a pause,
// also when the first letters of the answer were typed ahead too.
TEST_P(TypeAhead, TheSearchQuestionWaitsOverTheWholeWindow) {
    std::string doc;
    for (int i = 1; i <= 80; ++i)
        doc += "line " + std::to_string(i) + "\r\n";
    write_file(dir / "IN.DOC", doc);
    struct Asking {
        const char* name;
        bool typed_ahead;
        const char* answer;
    } askings[] = {{"F8 after a pause", false, ""},
                   {"F8 typed ahead", true, ""},
                   {"F8 and letters typed ahead", true, "li"}};
    std::string windows[3];
    for (int i = 0; i < 3; ++i) {
        const Asking& c = askings[i];
        SCOPED_TRACE(c.name);
        const std::vector<std::string> rows =
            run_asking({polls(25000), ext(0x51)}, c.typed_ahead, 0x42, c.answer); // PgDn, F8
        EXPECT_NE(rows[1].find(" for:"), std::string::npos) << rows[1];
        for (int row = 4; row < 24; ++row)
            windows[i] += rows[std::size_t(row)] + "\n";
        if (i > 0) {
            EXPECT_EQ(windows[i], windows[0]);
        }
    }
    int lines = 0;
    for (std::size_t at = windows[0].find("line"); at != std::string::npos;
         at = windows[0].find("line", at + 1))
        ++lines;
    EXPECT_GE(lines, 15) << windows[0];
}

INSTANTIATE_TEST_SUITE_P(Modes, TypeAhead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Ansi") : std::string("Console");
                         });

} // namespace

namespace {

// Lines deleted near the top leave free bytes in their blocks; text then
// typed at the end fills the store. Typed slowly, idle compaction frees those
// bytes between the keys; typed ahead, it never runs: the store must still
// take as much text, since what is kept may not depend on typing speed.
TEST(TypeAheadFullStore, TextTypedAheadFillsTheStoreAsTypedSlowly) {
    constexpr uint8_t s_ctrl_end = 0x75;
    const fs::path dir = sample_dir("typeahead-full");
    ASSERT_FALSE(dir.empty());
    std::string doc;
    for (int i = 0; i < 60; ++i)
        doc += "line " + std::to_string(100 + i) + " of the text\r\n";
    auto run = [&](Pace pace) {
        write_file(dir / "IN.DOC", doc);
        std::vector<Step> script = {keys("2"), keys("IN.DOC\r"), polls(25000)};
        for (int i = 0; i < 12; ++i)
            script.push_back(keys("\x19")); // Ctrl-Y: a line goes
        script.push_back(ext(s_ctrl_end));
        for (int i = 0; i < 1800; ++i) {
            script.push_back(keys(i % 10 == 9 ? "\r" : "x"));
            if (pace == Pace::slow) script.push_back(polls(12000));
        }
        script.push_back(polls(25000));
        script.push_back(ext(s_alt_x));
        script.push_back(keys("9"));
        RunOptions o;
        o.before = app::install_hooks;
        o.heap_size = 0x2000;
        RunResult r = headless_run({"qe", "-o"}, dir.string(), script, o);
        EXPECT_EQ(r.status, 0) << pace_name(pace) << r.last().text();
        return read_file(dir / "IN.DOC");
    };
    const std::string slow = run(Pace::slow);
    // The store filled up: not all 1,800 keys went in.
    EXPECT_LT(slow.size(), doc.size() - 12 * 22 + 1800);
    const std::string burst = run(Pace::burst);
    EXPECT_EQ(burst.size(), slow.size());
    EXPECT_EQ(burst, slow);
    fs::remove_all(dir);
}

} // namespace
