// The headless runner: runs the whole program in a forked child with a
// scripted keyboard and no terminal, and hands back what it showed.
//
//   using namespace test;
//   RunResult r = headless_run({"qe", "-o"}, dir,
//                              {keys("2"), snapshot("menu"), keys("MEMO.DOC\r"),
//                               ext(0x3B) /* F1 */, gap_ms(300), polls(2000), snapshot()});
//   EXPECT_EQ(r.status, 0);            // -1 when the keys ran out first
//   r.screen("menu").text();            // 25 lines of screen memory
//   r.screen("menu").attr(3, 10);       // attribute byte of row 3, column 10
//   r.last();                           // the last snapshot ("end" after the run)
//   r.out;                              // every byte written to standard output
//   r.tones;                            // speaker_tone calls, in order
//
// Each step is taken when the program polls the keyboard: bytes are handed
// out one a poll, a gap answers "no key" until that long has passed, polls
// answers "no key" that many times, and a snapshot first lets the program
// settle (settle_polls empty polls) and then records screen memory, the
// BIOS cursor, the ANSI shadow and how much standard output there is; a call
// runs a function in the child at that point (another program's doings,
// such as writing a file the program has open), then the script goes on. When
// the script is used up the program settles, a last snapshot is taken and
// the run ends with ran_out set. The child's files are real files in dir.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct Step {
    enum Kind { bytes, extended, gap, idle, snap, call, resize } kind;
    std::string data;       // bytes to type, or the snapshot's label
    int n = 0;              // scan code, milliseconds, polls or rows
    void (*fn)() = nullptr; // what a call runs
};

Step keys(const std::string& text); // DOS key bytes, e.g. "\r", "\x1b"
Step ext(uint8_t scan);             // an extended key: 00h then the scan code
Step gap_ms(int ms);
Step polls(int n);
Step call(void (*fn)()); // runs in the child, in the working directory
Step snapshot(const std::string& label = "");
// The stand-in terminal of RunOptions::rows has rows rows from here on, as
// after a resize (80 columns; fewer than 25 rows: too small).
Step resize_rows(int rows);

struct Screen {
    std::string label;
    uint8_t cells[25 * 80 * 2] = {}; // screen memory rows 0-24: character, attribute
    uint8_t shadow[25 * 80] = {};    // the ANSI shadow screen (spaces when there is none)
    int cursor_col = 0, cursor_row = 25;
    std::size_t out_size = 0; // bytes of standard output written by then
    // The shadow's rows from 25 on, with RunOptions::rows (80 bytes a row).
    std::string shadow_more;

    uint8_t ch(int row, int col) const { return cells[(row * 80 + col) * 2]; }
    uint8_t attr(int row, int col) const { return cells[(row * 80 + col) * 2 + 1]; }
    // Row as text: code page 437 bytes, 00h shown as a space, trailing blanks cut.
    std::string line(int row) const;
    // All 25 rows joined by "\n".
    std::string text() const;
    // The shadow's row, trailing blanks cut (rows past 24 from shadow_more).
    std::string shadow_line(int row) const;
    // The shadow's cell; a space outside what was recorded.
    uint8_t shadow_at(int row, int col) const;
    // The shadow's row as a UTF-8 terminal shows it (code page 437 glyphs),
    // trailing blanks cut.
    std::string shadow_utf8(int row) const;
};

// Whether the screen's text holds text. The message names the screen and
// shows it whichever way it went, so EXPECT_TRUE and EXPECT_FALSE both print
// what was there.
::testing::AssertionResult shows(const Screen& s, const std::string& text);

struct Tone {
    uint16_t cycles, high, low;
    std::size_t out_size; // standard output written before the tone
};

struct RunOptions {
    // NAME=VALUE sets, a bare NAME removes. Applied after the defaults:
    // TERM=xterm, LANG=C.UTF-8, and no LC_ALL, LC_CTYPE, NO_COLOR, COLORTERM,
    // COMSPEC or QE_DRIVES.
    std::vector<std::string> env;
    std::string stdin_bytes; // standard input (end of file after them)
    int settle_polls = 300;  // empty polls before a snapshot and at the end
    int timeout_s = 30;      // the child is killed after this long
    uint16_t heap_size = 0;  // near heap size, 0 = the default
    // Keys typed one at a time: a look-ahead never sees a key, only a reader
    // that waits for one takes it (a look-ahead's poll counts for nothing).
    bool waiting_reads_only = false;
    // A fake local clock (year 0 = the host's clock), frozen unless advancing.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool clock_advancing = false;
    // Run in the child before the program starts (e.g. to fill screen memory).
    void (*before)() = nullptr;
    // Above 25: the program follows a stand-in terminal of 80 columns and
    // this many rows (resize_rows changes them), and snapshots keep the
    // shadow's rows up to the tallest screen.
    int rows = 25;
    // The program's entry; null runs the word processor (app::qe_main).
    int (*program)(int argc, char** argv) = nullptr;
};

struct RunResult {
    int status = -1;      // exit status; -1 when the keys ran out or it was killed
    bool ran_out = false; // the script was used up before the program ended
    int signal = 0;       // the signal that killed the child (SIGALRM: timeout)
    std::vector<Screen> screens;
    std::string out; // standard output, byte for byte
    std::vector<Tone> tones;

    // The snapshot labelled label. A label the run did not record (the
    // program ended or was killed before that step) or recorded more than
    // once is a test failure at the caller's line that names the labels
    // there are; a blank screen labelled "(missing)" then stands in, so the
    // test goes on to fail on its own checks instead of reading past the end.
    // (file and line are the caller's, filled in by the compiler.)
    const Screen& screen(const std::string& label, const char* file = __builtin_FILE(),
                         int line = __builtin_LINE()) const;
    // The last snapshot: "end" when the run ended or ran out of keys. None at
    // all is a test failure, and the blank screen stands in.
    const Screen& last(const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;
    // The labels in the order they were taken, quoted: "menu", "help", "end".
    std::string labels() const;
};

// args[0] is the program name; dir becomes the working directory.
RunResult headless_run(const std::vector<std::string>& args, const std::string& dir,
                       const std::vector<Step>& script, const RunOptions& options = {});

} // namespace test
