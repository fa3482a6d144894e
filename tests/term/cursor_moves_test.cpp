// The cursor moves chosen between two cells, by hand and through a terminal
// emulator, for what each kind of terminal can do.
#include "term/cursor_moves.h"

#include "tests/support/vterm_screen.h"
#include "tests/support/xorshift.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string move(int from_row, int from_col, int row, int col) {
    char s[24];
    std::size_t n = term::cursor_move(from_row, from_col, row, col, s);
    return std::string(s, n);
}

class CursorMoves : public ::testing::Test {
  protected:
    void TearDown() override { term::term_caps_use(nullptr); }
};

TEST_F(CursorMoves, ShortestFormOfEachMoveByHand) {
    struct Case {
        const char* term;
        int from_row, from_col, row, col;
        const char* bytes;
    };
    const Case cases[] = {
        // Unknown place: a full position, parameters of 1 left out.
        {"xterm", -1, -1, 0, 0, "\033[H"},
        {"xterm", -1, -1, 3, 0, "\033[4H"},
        {"xterm", -1, -1, 3, 5, "\033[4;6H"},
        {"xterm", -1, -1, 25, 0, "\033[26H"},
        {"xterm", 4, 7, 4, 7, ""},
        // One row: index or reverse index, the column kept.
        {"xterm", 21, 12, 22, 11, "\033D\b"},
        {"xterm", 22, 13, 21, 13, "\033M"},
        {"xterm", 0, 0, 1, 0, "\033D"},
        {"xterm", 24, 5, 23, 5, "\033M"},
        // Back one or two cells by backspace, further by CSI D; right by C.
        {"xterm", 0, 79, 0, 77, "\b\b"},
        {"xterm", 0, 79, 0, 76, "\033[3D"},
        {"xterm", 3, 5, 3, 6, "\033[C"},
        {"xterm", 3, 5, 3, 0, "\r"},
        // Corner to corner: a full position beats the relative moves.
        {"xterm", 24, 79, 0, 0, "\033[H"},
        {"xterm", 0, 0, 24, 79, "\033[25;80H"},
        // Past the last column only the row is known: a return first, then
        // the column; never a relative move from the unknown column.
        {"xterm", 5, -1, 6, 0, "\r\033D"},
        {"xterm", 5, -1, 5, 10, "\033[11G"},
        {"xterm", 5, -1, 7, 3, "\033[8;4H"},
        // The VT100 has no column move: a return and a move right.
        {"vt100", 5, -1, 5, 10, "\r\033[10C"},
        {"vt100", 21, 12, 22, 11, "\033D\b"},
        // A dumb terminal gets full positions only.
        {"dumb", 21, 12, 22, 11, "\033[23;12H"},
        {"dumb", 3, 5, 3, 0, "\033[4H"},
    };
    for (const Case& c : cases) {
        term::term_caps_use(c.term);
        EXPECT_EQ(move(c.from_row, c.from_col, c.row, c.col), c.bytes)
            << c.term << " from " << c.from_row << "," << c.from_col << " to " << c.row << ","
            << c.col;
    }
}

TEST_F(CursorMoves, TerminalNamesSelectTheirSequences) {
    struct Case {
        const char* term;
        bool column, index, save, insert;
    };
    const Case cases[] = {
        {nullptr, true, true, true, true},    {"xterm-256color", true, true, true, true},
        {"linux", true, true, true, true},    {"screen.xterm", true, true, true, true},
        {"vt100", false, true, true, false},  {"vt220", false, true, true, true},
        {"dumb", false, false, false, false},
    };
    for (const Case& c : cases) {
        term::term_caps_use(c.term);
        SCOPED_TRACE(c.term ? c.term : "(none)");
        EXPECT_EQ(term::term_caps.column, c.column);
        EXPECT_EQ(term::term_caps.index, c.index);
        EXPECT_EQ(term::term_caps.save, c.save);
        EXPECT_EQ(term::term_caps.insert, c.insert);
    }
}

// Every move lands where it says on an emulated terminal and scrolls
// nothing, from anywhere to anywhere, the edges included, and from a
// column past the last one (the cursor held at the margin after a write
// into column 80 with autowrap off).
TEST_F(CursorMoves, EveryMoveLandsOnItsCellWithoutScrolling) {
    test::Xorshift rng{29};
    for (const char* name : {"xterm", "vt100", "dumb"}) {
        term::term_caps_use(name);
        test::VtermScreen vt;
        vt.feed("\033[?7l\033[HT\033[25;1HB");
        for (int i = 0; i < 3000; ++i) {
            const int edge[] = {0, 1, 23, 24};
            auto pick = [&](int n, const int* ends) {
                return rng.below(3) == 0 ? ends[rng.below(4)] : rng.below(n);
            };
            const int cols_edge[] = {0, 1, 78, 79};
            int fr = pick(25, edge), fc = pick(80, cols_edge);
            const int r = pick(25, edge), c = pick(80, cols_edge);
            std::string at = "\033[" + std::to_string(fr + 1) + ";" + std::to_string(fc + 1) + "H";
            bool margin = rng.below(5) == 0;
            if (margin) {
                // Writing into the last column leaves the cursor there.
                at = "\033[" + std::to_string(fr + 1) + ";80Hx";
                fc = -1;
            }
            vt.feed(at);
            if (margin) {
                ASSERT_EQ(vt.cursor_col(), 79);
            }
            vt.feed(move(fr, fc, r, c));
            ASSERT_EQ(vt.cursor_row(), r)
                << name << " " << fr << "," << fc << " to " << r << "," << c;
            ASSERT_EQ(vt.cursor_col(), c)
                << name << " " << fr << "," << fc << " to " << r << "," << c;
            ASSERT_EQ(vt.cell(0, 0).ch, U'T') << "nothing scrolled";
            ASSERT_EQ(vt.cell(24, 0).ch, U'B') << "nothing scrolled";
        }
    }
}

} // namespace
