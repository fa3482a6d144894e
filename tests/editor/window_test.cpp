// The typewriter window over real text stores and screen memory: the opening
// walk, the page and line counter with its stamps, the line tests, the three
// ways of scrolling, cursor movement by characters, words and lines with the
// typing attributes, and the page moves.
#include <string>
#include <vector>

#include "editor/cursor.h"
#include "editor/motion.h"
#include "editor/window_fixture.h"

namespace {

using namespace wintest;
using editor::win;

std::string numbered(int n, const char* stem = "line ") {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
        lines.push_back(stem + std::to_string(i));
    return paragraphs(lines);
}

// Adds nothing to WindowTest; it gives these tests a suite name apart from the property tests,
// which derive from the same fixture.
class Window : public WindowTest {};

TEST_F(Window, OpeningShowsBlankRowsThatEachMoveDownTakesAway) {
    open(numbered(30));
    const int top = settings.win_top, bottom = settings.win_bottom;
    // With the first line on the editing row there is no text for the rows above it, so they start
    // out counted as blank. The row checks below put the difference at 17, a window of 18 rows.
    EXPECT_EQ(editor::win.blank_rows, bottom - top);
    EXPECT_EQ(row_text(bottom), "line.1<");
    for (int r = top; r < bottom; ++r)
        EXPECT_EQ(row_text(r), "") << "row " << r;

    for (int moves = 1; moves <= bottom - top; ++moves) {
        ASSERT_EQ(editor::up_window(), 1);
        EXPECT_EQ(editor::win.blank_rows, bottom - top - moves);
        EXPECT_EQ(row_text(bottom - moves), "line.1<");
        EXPECT_EQ(row_text(bottom - moves - 1), "") << "row above the first line";
        EXPECT_EQ(row_text(bottom), "line." + std::to_string(moves + 1) + "<");
    }
    EXPECT_EQ(marks[text::top_line], marks[text::doc_start]);
    ASSERT_EQ(editor::up_window(), 1);
    EXPECT_EQ(row_text(top), "line.2<");
    EXPECT_EQ(row_text(settings.win_penult), "line.18<");
    EXPECT_EQ(row_text(settings.win_bottom), "line.19<");
}

TEST_F(Window, OpeningWalksDownToTheCursorCountingOnTheWay) {
    open(numbered(25), 72 + 5 * 9 + 3); // inside "line 15"
    EXPECT_EQ(editing_line(), "line 15\r");
    EXPECT_EQ(win.cur_page, 2);
    EXPECT_EQ(win.cur_line, 5);
    EXPECT_EQ(row_text(settings.win_penult), "line.14<");
}

TEST_F(Window, EndsOfTheDocumentStopTheWindow) {
    open(numbered(3));
    EXPECT_EQ(editor::dn_window(), 0);
    EXPECT_EQ(editor::up_window(), 1);
    EXPECT_EQ(editor::up_window(), 1);
    // Three text lines allow three moves, because the end byte stands on a line of its own that
    // can reach the editing row. The fourth move is refused and changes nothing.
    EXPECT_EQ(editor::up_window(), 1);
    EXPECT_EQ(editing_line(), "\x1a");
    EXPECT_EQ(editor::up_window(), 0);
    EXPECT_EQ(row_text(settings.win_bottom), "$");
    EXPECT_EQ(win.cur_line, 4);
}

// Page and line of every document line, going down and coming back up.
struct CountCase {
    const char* name;
    // Given without line ends; paragraphs() adds the hard returns, and the lines are short enough
    // not to wrap.
    std::vector<std::string> lines; // hard-return paragraphs, one line each
    uint16_t page_size;
    uint8_t page_mode;
    // Holds one entry more than lines, the last being for the end byte. An entry is the count
    // shown while that line is on the editing row.
    std::vector<std::pair<int, int>> counts; // per line: page, line
};

const CountCase count_cases[] = {
    {"page size 10: line 11 is page 2 line 1",
     {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
     10,
     1,
     {{1, 1},
      {1, 2},
      {1, 3},
      {1, 4},
      {1, 5},
      {1, 6},
      {1, 7},
      {1, 8},
      {1, 9},
      {1, 10},
      {2, 1},
      {2, 2},
      {2, 3}}},
    {"an AP line starts a new page at once",
     {"a", "b",
      "\x0b"
      "AP",
      "c", "d"},
     10,
     1,
     {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}},
    {"ap in lower case",
     {"a",
      "\x0b"
      "ap",
      "c"},
     10,
     1,
     {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
    {"AP is no page break outside page mode",
     {"a",
      "\x0b"
      "AP",
      "c"},
     10,
     0,
     {{1, 1}, {1, 2}, {1, 2}, {1, 3}}},
    {"a CD: line is not counted",
     {"a",
      "\x0b"
      "CD:next.doc",
      "b", "c"},
     10,
     1,
     {{1, 1}, {1, 2}, {1, 2}, {1, 3}, {1, 4}}},
    {"a centred line counts like text",
     {"a",
      "\x0b"
      "Ctitle",
      "b"},
     10,
     1,
     {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    {"other format lines are not counted",
     {"a",
      "\x0b"
      "LS2",
      "\x0b"
      "HEADER",
      "b"},
     10,
     1,
     {{1, 1}, {1, 2}, {1, 2}, {1, 2}, {1, 3}}},
    {"an SL line keeps the counts and stamps them",
     {"a", "b",
      "\x0b"
      "SL 5",
      "c"},
     10,
     1,
     {{1, 1}, {1, 2}, {1, 3}, {1, 3}, {1, 4}}},
    {"AP right after a page end",
     {"a", "b",
      "\x0b"
      "AP",
      "c"},
     2,
     1,
     {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}},
};

TEST_F(Window, PageAndLineCountsAgreeGoingDownAndUp) {
    for (const CountCase& c : count_cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the fixture is set up afresh for each; the page size
        // and mode are then put in before open() starts counting.
        SetUp();
        core::params.page_size = c.page_size;
        editor::win.page_mode = c.page_mode;
        open(paragraphs(c.lines));
        const size_t n = c.counts.size();
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(win.cur_page, c.counts[i].first) << "down, line " << i;
            EXPECT_EQ(win.cur_line, c.counts[i].second) << "down, line " << i;
            // The move from the last entry must be refused. It leaves the window on the end byte,
            // which is where the upward loop begins.
            EXPECT_EQ(editor::up_window(), i + 1 < n ? 1 : 0);
        }
        // Going up, the count before an AP or a page end can't be had by adding, so this pass
        // checks that it is recovered exactly. The index is tested before it is lowered, which
        // lets the unsigned loop include 0.
        for (size_t i = n; i-- > 0;) {
            EXPECT_EQ(win.cur_page, c.counts[i].first) << "up, line " << i;
            EXPECT_EQ(win.cur_line, c.counts[i].second) << "up, line " << i;
            EXPECT_EQ(editor::dn_window(), i > 0 ? 1 : 0);
        }
    }
}

TEST_F(Window, StampsGoIntoTheLettersOfAnApLine) {
    open(paragraphs({"a", "b", "c",
                     "\x0b"
                     "AP",
                     "d"}));
    // Four moves take the window from "a" past the AP line to "d"; the stamps are looked at once
    // the AP line has been left.
    for (int i = 0; i < 4; ++i)
        editor::up_window();
    // "a\r\nb\r\nc\r\n" is 9 cells, then the marker and the two letters.
    EXPECT_EQ(textdoc::attr_at(textdoc::cell_pos(9)), 0) << "marker keeps no attribute";
    EXPECT_EQ(textdoc::attr_at(textdoc::cell_pos(10)), 0x80 | 1);
    EXPECT_EQ(textdoc::attr_at(textdoc::cell_pos(11)), 0x80 | 4);
    // The stamps are attributes, so the characters of the document must be unchanged.
    EXPECT_EQ(textdoc::plain(), "a\r\nb\r\nc\r\n\x0b"
                                "AP\r\nd\r\n\x1a");
}

TEST_F(Window, StampsKeepPagesBeyond127AndLinesBeyond127) {
    // Page size 1: every text line is a page; 300 of them before the AP line.
    core::params.page_size = 1;
    open(numbered(300) +
         "\x0b"
         "AP\r\n" +
         numbered(2, "after "));
    // The assertion inside the loop also ends it: if the AP line were not found, up_window would
    // return 0 at the end of the document and fail the test instead of looping on.
    while (editing_line() != "\x0b"
                             "AP\r")
        ASSERT_EQ(editor::up_window(), 1);
    // 300 lines at one line to a page fill pages 1 to 300, so the AP line itself is page 301 and
    // the line after it page 302.
    EXPECT_EQ(win.cur_page, 301);
    editor::up_window();
    EXPECT_EQ(win.cur_page, 302);
    EXPECT_EQ(win.cur_line, 1);
    editor::dn_window();
    EXPECT_EQ(win.cur_page, 301);
    EXPECT_EQ(win.cur_line, 1);
    editor::dn_window();
    // One step further up leaves the AP line, so counting must go on correctly from the recovered
    // page.
    EXPECT_EQ(win.cur_page, 300);

    SetUp();
    // A page longer than the 150 lines keeps them all on page 1, so here it is the line number
    // that passes 127.
    core::params.page_size = 200;
    open(numbered(150) +
         "\x0b"
         "SL\r\n" +
         "x\r\n");
    while (editing_line() != "x\r")
        ASSERT_EQ(editor::up_window(), 1);
    // Steps back from "x" onto the SL line. SL is not counted, so both lines have the number 151.
    editor::dn_window();
    EXPECT_EQ(win.cur_page, 1);
    EXPECT_EQ(win.cur_line, 151);
}

struct LineTestCase {
    const char* line;
    // The results expected from is_ap_line, is_sl_line and is_c_line, which return 1 or 0.
    uint16_t ap, sl, c;
};

// The marker is required, both letters must be there, case doesn't matter, and what follows AP or
// SL is ignored. A C line is centred text unless it reads "CD:", so "CD" and "CDx" are still
// centred lines.
const LineTestCase line_tests[] = {
    {"\x0b"
     "AP",
     1, 0, 0},
    {"\x0b"
     "aP",
     1, 0, 0},
    {"\x0b"
     "Ap5",
     1, 0, 0},
    {"AP", 0, 0, 0},
    {"\x0b"
     "A",
     0, 0, 0},
    {"\x0b"
     "SL 3",
     0, 1, 0},
    {"\x0b"
     "sl",
     0, 1, 0},
    {"\x0b"
     "S",
     0, 0, 0},
    {"\x0b"
     "Ctext",
     0, 0, 1},
    {"\x0b"
     "c",
     0, 0, 1},
    {"\x0b"
     "CD:x",
     0, 0, 0},
    {"\x0b"
     "cd:x",
     0, 0, 0},
    {"\x0b"
     "CDx",
     0, 0, 1},
    {"\x0b"
     "CD",
     0, 0, 1},
    {"\x0b"
     "-L--R",
     0, 0, 0},
};

TEST_F(Window, LineTestsReadTheStatementAndKeepWorkPos) {
    for (const LineTestCase& c : line_tests) {
        SCOPED_TRACE(c.line);
        textdoc::load(std::string("x\r\n") + c.line + "\r\n");
        const text::Pos p = textdoc::cell_pos(3);
        // The work cursor is put on the '\r' of the first line with a wrong character in ch. The
        // tests must bring back the position, and they leave ch holding the character found there.
        editor::work.pos = textdoc::cell_pos(1);
        editor::work.ch = 0;
        EXPECT_EQ(editor::is_ap_line(p), c.ap);
        EXPECT_EQ(editor::is_sl_line(p), c.sl);
        EXPECT_EQ(editor::is_c_line(p), c.c);
        EXPECT_EQ(editor::work.pos, textdoc::cell_pos(1));
        EXPECT_EQ(editor::work.ch, '\r');
    }
    // Outside page mode a well-formed AP line must not test as one, which is why the page counter
    // doesn't break on it there.
    editor::win.page_mode = 0;
    textdoc::load("\x0b"
                  "AP\r\n");
    EXPECT_EQ(editor::is_ap_line(marks[text::doc_start]), 0);
}

// The start of the line before the one holding p, read against a list of the
// cells' characters: over many blocks, attribute bytes and free bytes.
TEST_F(Window, PrevLineStartFollowsTheCells) {
    // Line lengths run from 0 to 22, so empty lines occur. Lines end in "\n" and "\r\n" by turns,
    // and some characters get an attribute byte, which belongs to its character's cell and so has
    // no entry in cells.
    std::string bytes;
    std::vector<char> cells; // the character of each cell, as the model sees it
    for (int line = 0; line < 60; ++line) {
        for (int i = 0; i < (line * 7) % 23; ++i) {
            if ((line + i) % 5 == 0) bytes += '\x88';
            const char ch = char('a' + (line + i) % 26);
            bytes += ch;
            cells.push_back(ch);
        }
        if (line % 2) {
            bytes += '\r';
            cells.push_back('\r');
        }
        bytes += '\n';
        cells.push_back('\n');
    }
    textdoc::load(bytes);
    // Every 13th character goes, leaving free bytes where it was.
    for (size_t n = cells.size(); n-- > 1;) {
        // Line ends stay, so the line structure is unchanged. Working from the back keeps the
        // lower cell numbers valid after each deletion, and cells loses the same entry to stay in
        // step.
        if (n % 13 || cells[n] == '\n' || cells[n] == '\r') continue;
        editor::work.pos = textdoc::cell_pos(unsigned(n));
        text::get_char(editor::work);
        text::delete_cell(editor::work);
        cells.erase(cells.begin() + std::ptrdiff_t(n));
    }
    // Makes sure the text is long enough to spread over several blocks; a larger block size would
    // otherwise quietly turn this into a test within one block.
    ASSERT_GT(bytes.size(), 3u * text::block_text);
    for (size_t n = 1; n < cells.size(); ++n) {
        // From the cell before p unless p is a line end, back to the line end
        // before that; the line after it (the leading one before cell 0).
        size_t from = cells[n] == '\n' ? n : n - 1;
        // In "ab\ncd", p on 'c' (n = 3) gives from = 2; the scan begins below that, passes over
        // the line end before 'c' and reaches 0. With p on 'd' (n = 4) it meets that line end and
        // gives 3, the start of p's own line.
        size_t start = 0;
        for (size_t j = from; j-- > 0;)
            if (cells[j] == '\n') {
                start = j + 1;
                break;
            }
        EXPECT_EQ(editor::prev_line_start(textdoc::cell_pos(unsigned(n))),
                  textdoc::cell_pos(unsigned(start)))
            << "cell " << n;
    }
}

TEST_F(Window, PrevLineStartAndEnsureBreak) {
    textdoc::load("ab\ncd\r\nef\r\n");
    EXPECT_EQ(editor::prev_line_start(textdoc::cell_pos(3)), textdoc::cell_pos(0));
    EXPECT_EQ(editor::prev_line_start(textdoc::cell_pos(7)), textdoc::cell_pos(3));

    // A break goes in only where neither the cell nor the one before is a line end.
    marks[text::save_pos] = textdoc::cell_pos(1);
    editor::ensure_break(marks[text::save_pos]);
    // The break goes in before 'b', and the mark passed in moves along with its character.
    EXPECT_EQ(textdoc::text(), "a\nb\ncd\r\nef\r\n\x1a");
    EXPECT_EQ(textdoc::char_at(marks[text::save_pos]), 'b');
    // Neither call may add a break: the mark now has a line end just before it, and cell 1 is the
    // new line end itself.
    editor::ensure_break(marks[text::save_pos]);
    editor::ensure_break(textdoc::cell_pos(1));
    EXPECT_EQ(textdoc::text(), "a\nb\ncd\r\nef\r\n\x1a");
}

// The same walk down and back up with each way of scrolling gives the same
// screen memory.
TEST_F(Window, ScreenMemoryAndBiosScrollShowTheSameWindow) {
    std::vector<std::string> screens[2];
    for (int bios = 0; bios < 2; ++bios) {
        SetUp();
        // 0 scrolls through screen memory and 1 through the BIOS; it is set before open() so that
        // the opening is drawn the same way.
        settings.bios_scroll = uint16_t(bios);
        open(numbered(40));
        for (int i = 0; i < 25; ++i) {
            editor::up_window();
            screens[bios].push_back(window());
        }
        for (int i = 0; i < 12; ++i) {
            editor::dn_window();
            screens[bios].push_back(window());
        }
    }
    // Stops here if the counts differ, since the loop below uses one index for both lists.
    ASSERT_EQ(screens[0].size(), screens[1].size());
    for (size_t i = 0; i < screens[0].size(); ++i)
        EXPECT_EQ(screens[0][i], screens[1][i]) << "after move " << i;
    EXPECT_EQ(row_text(settings.win_top), "");
    EXPECT_EQ(row_text(settings.win_bottom - 13), "line.1<");
}

TEST_F(Window, AnsiScrollingGoesThroughTheShadowAndARedraw) {
    want_ansi = true;
    open(numbered(40));
    for (int i = 0; i < 20; ++i)
        editor::up_window();
    // In this mode scrolling changes the shadow and leaves a repaint pending; the terminal gets
    // the rows when redraw_text() runs, so the shadow is checked first and the terminal's screen
    // after it.
    EXPECT_EQ(term::shadow_repaint.pending, 1);
    EXPECT_EQ(shadow_row(settings.win_top), "line.4<");
    EXPECT_EQ(shadow_row(settings.win_bottom), "line.21<");
    term::redraw_text();
    test::VtermScreen vt;
    feed(vt);
    for (int r = settings.win_top; r <= settings.win_bottom; ++r)
        EXPECT_EQ(vt.row_text(r), "line." + std::to_string(r - settings.win_top + 4) + "<")
            << vt.dump();
}

// Cursor moves within one line: the column the cursor ends on.
struct MoveCase {
    const char* name;
    const char* line;
    unsigned from;
    bool right;
    // 0 moves by a character, 1 by a word, 2 to the end or start of the line.
    uint16_t kind;
    unsigned to;
};

// In "one two  three" the words start at columns 0, 4 and 9, and the hard return is at 14. A word
// move lands on a word's start, on the hard return or on the line start.
const MoveCase move_cases[] = {
    {"word right to the next word", "one two  three", 0, true, 1, 4},
    {"word right over two blanks", "one two  three", 4, true, 1, 9},
    {"word right from inside a word", "one two  three", 5, true, 1, 9},
    {"word right stops at the hard return", "one two  three", 9, true, 1, 14},
    {"word right treats - as a blank", "well-known fact", 0, true, 1, 5},
    {"word left from a word's start", "one two  three", 9, false, 1, 4},
    {"word left from inside a word", "one two  three", 6, false, 1, 4},
    {"word left to the line start", "one two  three", 4, false, 1, 0},
    {"word left over blanks", "one two  three", 8, false, 1, 4},
    {"one character right", "abc", 1, true, 0, 2},
    {"one character left", "abc", 2, false, 0, 1},
    {"end of line", "one two", 0, true, 2, 7},
    {"start of line", "one two", 5, false, 2, 0},
};

TEST_F(Window, CharacterWordAndLineMoves) {
    for (const MoveCase& c : move_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Lines on both sides give a wrong move somewhere to go. "first\r\n" is 7 cells, so column
        // n of the tested line is cell 7 + n.
        open(std::string("first\r\n") + c.line + "\r\nlast\r\n", 7 + c.from);
        ASSERT_EQ(editor::cursor_col, c.from);
        if (c.right)
            editor::rt_move(c.kind);
        else
            editor::lf_move(c.kind);
        EXPECT_EQ(editing_line(), std::string(c.line) + "\r");
        EXPECT_EQ(editor::cursor_col, c.to);
        EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(7 + c.to));
        // A move that succeeds without changing attributes leaves 1000 here; a refused move leaves
        // the count as it was.
        EXPECT_EQ(editor::typing.idle_count, 1000);
    }
}

TEST_F(Window, MovesAcrossLinesFollowTheWindow) {
    open("ab\r\ncd\r\n", 2);
    // The hard return is one stop for the cursor: from '\r' at cell 2 it goes to cell 4, past the
    // '\n', and the move left goes back from 4 to 2.
    editor::rt_move(0); // from the hard return onto the next line
    EXPECT_EQ(editing_line(), "cd\r");
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(4));
    editor::lf_move(0); // back onto the hard return of the line above
    EXPECT_EQ(editing_line(), "ab\r");
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(2));
    editor::lf_move(1); // word left from the hard return: the start of "ab"
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(0));
}

TEST_F(Window, MovesAtTheEndsBeepAndChangeNothing) {
    open("ab\r\n");
    // An arbitrary value that a completed move would overwrite, so finding 7 again shows that the
    // move was refused before it did anything.
    editor::typing.idle_count = 7;
    editor::lf_move(0);
    EXPECT_EQ(marks[text::edit_pos], marks[text::doc_start]);
    EXPECT_EQ(editor::typing.idle_count, 7);
    // The edit position is set by hand, so the row is laid out again and the window moved down to
    // bring the end byte onto the editing row.
    marks[text::edit_pos] = textdoc::cell_pos(4); // the end byte
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::up_window();
    editor::rt_move(1);
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(4));
    EXPECT_EQ(editor::typing.idle_count, 7);
    editor::line_down();
    EXPECT_EQ(editing_line(), "\x1a");
}

TEST_F(Window, TypingAttributesAreGivenMovingRightAndTakenMovingLeft) {
    open("abcd\r\n");
    editor::typing.type_attr = 0x08;
    editor::rt_move(0);
    editor::rt_move(0);
    editor::rt_move(0);
    // Each character passed gets the byte 88h, the attribute bit 08h with the 80h mark; 'd', where
    // the cursor stops, gets none.
    EXPECT_EQ(textdoc::text(), "\x88"
                               "a\x88"
                               "b\x88"
                               "cd\r\n\x1a");
    EXPECT_EQ(editor::typing.idle_count, 1);
    EXPECT_EQ(editor::render.full_redraw, 1);
    EXPECT_EQ(cell_attr(0, settings.win_bottom), mono_bright);
    // Moving left takes off the bits of type_attr that are there: 'c' and 'b' lose 08h and with it
    // their byte, and the 01h they lack is not put on. 'a' is not passed and keeps 88h.
    editor::typing.type_attr = 0x09; // a bit the text does not have is not added moving left
    editor::lf_move(0);
    editor::lf_move(0);
    EXPECT_EQ(textdoc::text(), "\x88"
                               "abcd\r\n\x1a");
    // The cursor is on 'b', so the move to the line end gives 89h (80h + 08h + 01h) to 'b', 'c'
    // and 'd'.
    editor::rt_move(2);
    EXPECT_EQ(textdoc::text(), "\x88"
                               "a\x89"
                               "b\x89"
                               "c\x89"
                               "d\r\n\x1a");
}

// Taking the typing attribute off a character that has no other attribute
// takes its attribute byte out: a bare 80h byte is never left behind.
TEST_F(Window, TakingTheLastAttributeOffRemovesTheAttributeByte) {
    open("abc\r\n");
    editor::typing.type_attr = 0x08;
    editor::rt_move(0);
    editor::rt_move(0);
    ASSERT_EQ(textdoc::text(), "\x88"
                               "a\x88"
                               "bc\r\n\x1a");
    editor::lf_move(1); // a word left over both
    EXPECT_EQ(textdoc::text(), "abc\r\n\x1a");
    // Taking the bytes out shifts the text under the cursor, so the position and column are
    // checked as well as the text.
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(0));
    EXPECT_EQ(editor::cursor_col, 0);
    // Other attributes stay in their byte.
    editor::typing.type_attr = 0x09;
    editor::rt_move(0);
    editor::typing.type_attr = 0x01;
    // 'a' has 89h from the move right; taking off 01h leaves 88h, so the byte stays.
    editor::lf_move(0);
    EXPECT_EQ(textdoc::text(), "\x88"
                               "abc\r\n\x1a");
    EXPECT_EQ(editor::cursor_col, 0);
}

// A ruler line whose right margin lies left of its left margin: the window
// still walks down past it to the cursor, each line below holding one
// character.
TEST_F(Window, WalkingPastARulerWithItsRightMarginLeftOfTheLeft) {
    // The ruler line is 14 cells (marker, 11 columns, "\r\n") and "ab cd\r\n" is 7, so the cursor
    // opens on the 't' of "last".
    open("\x0b--R-------L\r\nab cd\r\nlast\r\n", 14 + 7 + 3);
    // L is in column 11 and R in column 3, and they are taken as they stand, without being
    // swapped.
    EXPECT_TRUE(same_ruler(editor::rulers.cur_ruler, ruler(11, 126, 3)));
    EXPECT_EQ(editing_line(), "t\r");
    EXPECT_EQ(row_text(settings.win_penult), std::string(11, ' ') + "s");
    // The breaks added are bare '\n' and the hard returns stay "\r\n". A blank stays on the line
    // of the character before it, so "b " holds two cells.
    EXPECT_EQ(textdoc::plain(), "\x0b--R-------L\r\na\nb \nc\nd\r\nl\na\ns\nt\r\n\x1a");
    EXPECT_EQ(editor::up_window(), 1);
    EXPECT_EQ(editing_line(), "\x1a");
}

TEST_F(Window, UpAndDownAimAtTheStartingColumn) {
    const std::string long_line(50, 'x'), short_line(20, 'y');
    // The lines start at cells 0, 52, 74 and 126: 50, 20 and 50 characters, each with two cells
    // for the hard return.
    open(paragraphs({long_line, short_line, long_line, "z"}), 40);
    editor::show_column(editor::cursor_col);
    editor::line_down();
    EXPECT_EQ(editing_line(), short_line + "\r");
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(52 + 20)) << "on the hard return";
    EXPECT_EQ(editor::status.marker_col, 20);
    editor::line_down();
    // The short line held the cursor at column 20, but the aim is still column 40, so the next
    // long line gets it back there.
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(74 + 40));
    EXPECT_EQ(editor::status.marker_col, 40);
    editor::line_down();
    EXPECT_EQ(editing_line(), "z\r");
    editor::line_up();
    editor::line_up();
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(52 + 20));
    editor::line_up();
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(40));
    editor::line_up();
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(40)) << "first line: nothing moves";
}

TEST_F(Window, LineEndOfAContinuedLineStaysInTheLine) {
    settings.right_col = 79;
    // A right margin of 120 keeps the 100 characters on one line although it is wider than the
    // screen.
    set_params(0, 126, 120, {});
    open(std::string(100, 'w') + "\r\nx\r\n");
    editor::line_end();
    EXPECT_EQ(marks[text::edit_pos], textdoc::cell_pos(100));
    EXPECT_EQ(editor::cursor_col, 100);
    // The marker has 80 columns to move in, so column 100 shows as 100 - 80 = 20, while text_col
    // keeps the true column.
    EXPECT_EQ(editor::status.marker_col, 20);
    EXPECT_EQ(editor::status.text_col, 100);
}

// A page move drawn at once ends exactly where rows single moves end.
TEST_F(Window, PageMovesMatchLineByLineMoves) {
    const std::string doc = numbered(80);
    struct State {
        std::string screen;
        text::Pos line, top, pen, edit;
        uint16_t page, line_no, blank;
    };
    // The marks are compared as raw positions, which works because both runs open the same
    // document after a fresh SetUp().
    auto state = [&] {
        return State{window(),
                     marks[text::line_pos],
                     marks[text::top_line],
                     marks[text::pen_line],
                     marks[text::edit_pos],
                     win.cur_page,
                     win.cur_line,
                     editor::win.blank_rows};
    };
    auto expect_same = [](const State& a, const State& b) {
        EXPECT_EQ(a.screen, b.screen);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.pen, b.pen);
        EXPECT_EQ(a.edit, b.edit);
        EXPECT_EQ(a.page, b.page);
        EXPECT_EQ(a.line_no, b.line_no);
        EXPECT_EQ(a.blank, b.blank);
    };
    const int rows = settings.text_bottom - settings.text_top + 1;
    // The starts cover a window with 17 blank rows, one with 12 and a full one; 80 lines keep the
    // page move clear of the document's end.
    for (int start : {0, 5, 30}) {
        SCOPED_TRACE("from line " + std::to_string(start));
        SetUp();
        open(doc);
        for (int i = 0; i < start; ++i)
            editor::up_window();
        editor::page_fwd();
        const State fast = state();
        SetUp();
        open(doc);
        for (int i = 0; i < start + rows; ++i)
            editor::up_window();
        // A page move leaves the cursor at the start of the editing line and up_window does not,
        // so the slow run is brought to the same place by hand.
        marks[text::edit_pos] = marks[text::line_pos];
        expect_same(fast, state());

        // Starts from the state reached line by line, which was just compared with the fast one,
        // so a difference below comes from page_back itself.
        editor::page_back();
        const State back = state();
        SetUp();
        open(doc);
        for (int i = 0; i < start + rows; ++i)
            editor::up_window();
        for (int i = 0; i < rows; ++i)
            editor::dn_window();
        marks[text::edit_pos] = marks[text::line_pos];
        // The fast way paints the whole window while the line-by-line way
        // only paints what scrolls in; both show the same.
        expect_same(back, state());
    }
}

} // namespace
