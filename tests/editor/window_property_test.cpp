// Random documents (words, tabs, hard returns, ruler lines and format lines)
// walked down to the end with up_window and back up with dn_window: every
// line must show the same screen rows, rulers and counters in both
// directions, the rulers must be those the ruler lines above set, and a
// page move drawn at once must end exactly where the line-by-line move ends.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editor/window_fixture.h"

namespace {

using namespace wintest;
using editor::Ruler;

struct Doc {
    std::string bytes;
};

// A ruler line for the ruler r: "-" everywhere, the letters at their columns.
std::string ruler_line(const Ruler& r) {
    // Column c of the ruler is index c - 1 here and index c once the marker byte stands in front.
    // Left 1, para 3, right 16 and a tab at 5 give "L-P-T----------R".
    std::string pattern(r.right, '-');
    pattern[r.left - 1] = 'L';
    if (r.para != editor::ruler_no_para) pattern[r.para - 1] = 'P';
    for (unsigned i = 0; r.tabs[i] != editor::ruler_tab_end; ++i)
        pattern[r.tabs[i] - 1] = 'T';
    pattern[r.right - 1] = 'R';
    return "\x0b" + pattern;
}

// Keeps the margins, the para column and the tabs on different columns, because a ruler line has
// room for one letter per column and would otherwise lose one. The para column is at most left + 8
// while the right margin is at least left + 15, so those two cannot meet.
Ruler random_ruler(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return int(std::uniform_int_distribution<>(lo, hi)(rng)); };
    Ruler r{};
    r.left = uint8_t(pick(1, 20));
    r.right = uint8_t(pick(r.left + 15, 79));
    r.para = pick(0, 2) ? uint8_t(pick(r.left + 1, r.left + 8)) : editor::ruler_no_para;
    unsigned n = 0;
    // The columns rise by at least 3 and stop short of the column before the right margin: left 5
    // and right 20 allow tabs in 7 to 18. A column that falls on para is passed over.
    for (int col = r.left + pick(2, 9); col < r.right - 1 && n < 6; col += pick(3, 12))
        if (col != r.para) r.tabs[n++] = uint8_t(col);
    r.tabs[n] = editor::ruler_tab_end;
    return r;
}

// spread: the larger, the rarer ruler and format lines are.
std::string random_doc(std::mt19937& rng, std::vector<Ruler>& rulers_used, int spread = 19) {
    auto pick = [&](int lo, int hi) { return int(std::uniform_int_distribution<>(lo, hi)(rng)); };
    static const char* const statements[] = {"AP",   "ap",           "SL 3", "Ctitle of it",
                                             "cD:x", "CD:next.doc",  "LS2",  "HEADER page",
                                             "C",    "Cvery centred"};
    std::string doc;
    const int paragraphs = pick(40, 120);
    for (int p = 0; p < paragraphs; ++p) {
        // With spread 19 one paragraph in 20 is a ruler line, three are format lines, one is empty
        // and the other 15 are words. With spread 120 a ruler line is one in 121.
        const int kind = pick(0, spread);
        if (kind == 0) {
            const Ruler r = random_ruler(rng);
            rulers_used.push_back(r);
            doc += ruler_line(r);
        } else if (kind <= 3) {
            // The upper bound of pick must stay the last index of statements; change both
            // together.
            doc += std::string("\x0b") + statements[pick(0, 9)];
        } else if (kind == 4) {
            // an empty paragraph
        } else {
            const int words = pick(1, 45);
            for (int w = 0; w < words; ++w) {
                const int len = pick(1, 11);
                for (int i = 0; i < len; ++i)
                    doc += char('a' + pick(0, 25));
                const int sep = pick(0, 15);
                // Of 16 draws, one gives a tab, one a hyphen, one the byte 1Dh and 13 a blank, so
                // lines get several kinds of places to break. The last word gets a separator too,
                // which puts it right before the hard return.
                doc += sep == 0 ? "\t" : sep == 1 ? "-" : sep == 2 ? "\x1d" : " ";
            }
        }
        doc += "\r\n";
    }
    return doc;
}

// Holds copies of the rulers and counters, not references, so a state taken on the way down can
// still be compared after the editor has moved on.
struct State {
    std::string rows, line;
    Ruler top, pen, cur;
    uint16_t page, line_no, blank;
};

std::string describe(const Ruler& r) {
    std::string s = std::to_string(r.left) + "/" + std::to_string(r.para) + "/" +
                    std::to_string(r.right) + " tabs";
    for (unsigned i = 0; i < sizeof r.tabs && r.tabs[i] != editor::ruler_tab_end; ++i)
        s += " " + std::to_string(r.tabs[i]);
    return s;
}

class WindowProperty : public WindowTest {
  protected:
    State state() const {
        return State{rows_text(settings.win_top, settings.win_bottom + 2),
                     editing_line(),
                     editor::rulers.top_ruler,
                     editor::rulers.pen_ruler,
                     editor::rulers.cur_ruler,
                     editor::win.cur_page,
                     editor::win.cur_line,
                     editor::win.blank_rows};
    }

    // Uses EXPECT throughout so that one failure shows each part that differs; the callers look at
    // HasFailure afterwards and stop there.
    static void expect_same(const State& a, const State& b, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.page, b.page);
        EXPECT_EQ(a.line_no, b.line_no);
        EXPECT_EQ(a.blank, b.blank);
        EXPECT_TRUE(same_ruler(a.top, b.top)) << describe(a.top) << " vs " << describe(b.top);
        EXPECT_TRUE(same_ruler(a.pen, b.pen)) << describe(a.pen) << " vs " << describe(b.pen);
        EXPECT_TRUE(same_ruler(a.cur, b.cur)) << describe(a.cur) << " vs " << describe(b.cur);
        EXPECT_EQ(a.rows, b.rows);
    }

    // Walks from the document start to its end; states[k] is the window
    // with the k-th line on the editing row.
    std::vector<State> walk_down(const std::string& doc) {
        // states[0] is the window as open leaves it, so the result has one entry more than the
        // number of moves that succeeded. The editor is left on the last line, which is where the
        // walk back up begins.
        open(doc);
        std::vector<State> states{state()};
        while (editor::up_window()) {
            states.push_back(state());
            // Ends the walk if up_window never reports the end of the document.
            if (states.size() > 20000) break;
        }
        return states;
    }
};

// The ruler each line of the walk should have: the one of the parameters
// (start) until a ruler line is passed, then the one that ruler line sets.
void expect_rulers_follow_the_ruler_lines(const std::vector<State>& states, const Ruler& start) {
    // Works the rulers out from the captured line texts alone, so the editor's own rulers are
    // checked against a separate reading. A ruler line still has the ruler from above it; its own
    // ruler starts on the line after.
    Ruler expected = start;
    const int above = settings.win_bottom - settings.win_top;
    std::vector<Ruler> at_line;
    for (size_t k = 0; k < states.size(); ++k) {
        if (k > 0) {
            const std::string& left = states[k - 1].line;
            // An L followed by S is the start of a statement such as "LS2", not a left margin, so
            // such a line must leave the ruler as it was.
            if (left.size() > 1 && left[0] == '\x0b' &&
                (left[1] == '-' || left[1] == 'T' ||
                 (left[1] == 'L' && left.size() > 2 && left[2] != 'S'))) {
                Ruler r{};
                r.para = editor::ruler_no_para;
                unsigned n = 0;
                // A ruler line without L or R keeps the margins in force above it, while the para
                // column and the tabs start empty each time.
                r.left = expected.left;
                r.right = expected.right;
                // The marker is at index 0, so the index of a letter is already its column,
                // counted from 1.
                for (size_t i = 1; i < left.size() && left[i] != '\r'; ++i) {
                    const char c = left[i];
                    if (c == 'L')
                        r.left = uint8_t(i);
                    else if (c == 'P')
                        r.para = uint8_t(i);
                    else if (c == 'R')
                        r.right = uint8_t(i);
                    else if (c == 'T')
                        r.tabs[n++] = uint8_t(i);
                }
                r.tabs[n] = editor::ruler_tab_end;
                expected = r;
            }
        }
        at_line.push_back(expected);
        SCOPED_TRACE("line " + std::to_string(k) + ": " + states[k].line + " prev: " +
                     (k ? states[k - 1].line : std::string()) + " expected " + describe(expected));
        EXPECT_TRUE(same_ruler(states[k].cur, expected)) << describe(states[k].cur);
        // The pen ruler belongs to the line just above the editing row, so it is checked once at
        // least one row above is filled.
        if (k >= 1 && states[k].blank < above) {
            EXPECT_TRUE(same_ruler(states[k].pen, at_line[k - 1]));
        }
        if (states[k].blank == 0 && k >= size_t(above)) {
            EXPECT_TRUE(same_ruler(states[k].top, at_line[k - above]));
        }
    }
}

TEST_F(WindowProperty, RandomDocumentsWalkDownAndUpAlike) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The framework calls SetUp once per test, so each seed calls it again to start from fresh
        // settings. It resets the page size and the margins, so both are set after it and before
        // the walk.
        SetUp();
        std::mt19937 rng(seed);
        std::vector<Ruler> rulers;
        const std::string doc = random_doc(rng, rulers);
        core::params.page_size = uint16_t(std::uniform_int_distribution<>(3, 40)(rng));
        const uint8_t para = seed % 2 ? editor::ruler_no_para : 9;
        set_params(5, para, 70, {12, 30});
        const std::vector<State> down = walk_down(doc);
        ASSERT_GT(down.size(), 60u);
        expect_rulers_follow_the_ruler_lines(down, ruler(5, para, 70, {12, 30}));
        // The window already shows the last state, so the first move up must match the one before
        // it; k runs from size - 2 down to 0.
        for (size_t k = down.size() - 1; k-- > 0;) {
            ASSERT_EQ(editor::dn_window(), 1) << "line " << k;
            expect_same(state(), down[k], "up at line " + std::to_string(k));
            // Stops at the first line that differs, since the lines after it start from the wrong
            // window.
            if (HasFailure()) return;
        }
        EXPECT_EQ(editor::dn_window(), 0);
    }
}

TEST_F(WindowProperty, PageMovesEndWhereLineMovesEnd) {
    const int rows = settings.text_bottom - settings.text_top + 1;
    for (unsigned seed = 21; seed <= 28; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SetUp();
        std::mt19937 rng(seed);
        std::vector<Ruler> rulers;
        // Fewer format lines in these documents so that the fast way is taken
        // often; ruler lines still stop it now and then.
        std::string doc = random_doc(rng, rulers, seed % 2 ? 19 : 120);
        // Kept in a variable because the SetUp before each start puts the page size back to 10.
        const uint16_t page_size = uint16_t(std::uniform_int_distribution<>(3, 40)(rng));
        core::params.page_size = page_size;
        const std::vector<State> down = walk_down(doc);
        const int last = int(down.size()) - 1;
        // The starts 17 to 19 lie around the point where the blank rows are used up and lines
        // begin to leave at the top. Those near last make PgDn run into the end of the document.
        // Values outside a short document are skipped.
        for (int start : {0, 3, 17, 18, 19, 40, last / 2, last - 20, last - 5, last}) {
            if (start < 0 || start > last) continue;
            SetUp();
            core::params.page_size = page_size;
            open(doc);
            for (int i = 0; i < start; ++i)
                editor::up_window();
            editor::page_fwd();
            const int fwd = std::min(start + rows, last);
            expect_same(state(), down[size_t(fwd)],
                        "PgDn from " + std::to_string(start) + " to " + std::to_string(fwd));
            EXPECT_EQ(marks[text::edit_pos], marks[text::line_pos]);
            editor::page_back();
            // Counted from where PgDn really ended, not from start: when the end of the document
            // cut PgDn short, PgUp does not return to start.
            const int back = std::max(fwd - rows, 0);
            expect_same(state(), down[size_t(back)],
                        "PgUp from " + std::to_string(fwd) + " to " + std::to_string(back));
            editor::page_back();
            expect_same(state(), down[size_t(std::max(back - rows, 0))], "second PgUp");
            if (HasFailure()) return;
        }
    }
}

} // namespace

namespace {

// Every cell of the screen: characters and attribute bytes, as shown.
std::string whole_screen() {
    std::string s;
    for (int r = 0; r < 25; ++r) {
        s += row_text(r) + "|";
        for (int c = 0; c < 80; ++c)
            s += char(cell_attr(c, r));
        s += "\n";
    }
    return s;
}

} // namespace

// Runs of moves up and down with nothing shown in between (as in a search):
// when the screen is shown at the end of a run it holds what showing it
// after every move of the same runs leaves, rows, counter and attributes.
TEST_F(WindowProperty, RowsHeldBackShowWhatEachMoveShows) {
    for (unsigned seed = 31; seed <= 38; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        std::vector<Ruler> rulers;
        const std::string doc = random_doc(rng, rulers, seed % 2 ? 19 : 60);
        const auto page_size = uint16_t(std::uniform_int_distribution<>(3, 40)(rng));
        std::vector<int> runs; // moves down (> 0) or up (< 0)
        for (int run = 0; run < 40; ++run)
            runs.push_back(std::uniform_int_distribution<>(-30, 60)(rng) | 1);
        auto walk = [&](bool each_move) {
            SetUp();
            core::params.page_size = page_size;
            set_params(5, 9, 70, {12, 30});
            open(doc);
            std::vector<std::string> screens;
            for (int moves : runs) {
                for (int i = 0; i < std::abs(moves); ++i) {
                    if (moves > 0) editor::up_window();
                    if (moves < 0) editor::dn_window();
                    if (each_move) whole_screen();
                }
                screens.push_back(whole_screen());
            }
            return screens;
        };
        const std::vector<std::string> stepped = walk(true), held = walk(false);
        for (size_t run = 0; run < runs.size(); ++run)
            ASSERT_EQ(held[run], stepped[run]) << "after run " << run;
    }
}
