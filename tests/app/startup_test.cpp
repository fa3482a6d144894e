// The whole program started headless: the usage text, the exit status, the
// rows above -w, the ANSI mode's bytes read back through a terminal, the
// key file, the rows kept by -g, the tones and a failed shadow screen.
#include "support/headless.h"
#include "support/pty_run.h"
#include "support/vterm_screen.h"
#include "term/cp437.h"
#include "term/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace test;

// Starts the whole editor with chosen options and scripted keys, then checks what it leaves in
// screen memory, on standard output, in the exit status and in the list of tones. Apart from one
// test, the runs go through the fixture's run(), which returns labelled snapshots followed by one
// taken at the end. The position of the key strings depends on a terminal's own cursor, so that
// test runs the binary in a pseudo-terminal and replays its bytes. ANSI output is replayed through
// the same terminal model and compared with a console run.
const std::string usage_text =
    "\nQE: Illegal option \"%\"\n"
    "Usage: qe -a -c\\COMMAND.COM -dC -eFILE -h\\qe\\help -m -pFILE -rSTRING\n"
    "       -fy  -sSTRING -tFILE -uFILE -wNUMBER -z\\qe\\qe.exe\n"
    "-a         TOGGLE ANSI  terminal mode (Default = CONSOLE)\n"
    "-c<PATH>   SET    path & filename of \"COMMAND.COM\" (Default = root directory)\n"
    "-d<DISK>   SET    default disk drive (single letter)\n"
    "-e<FILE>   EDIT   specified text file\n"
    "-f<COLOR>  SET    colors R)ed,G)rn,Y)el,I)nv or BG/FG (0 thru 7)\n"
    "-g         SAVE   display and restore it upon exit (Not in ANSI Mode)\n"
    "-h<PATH>   SET    path to help files (ex. -hqe)\n"
    "-i         RESET  critical error handler\n"
    "-j         SET    terminal size to 24 lines (vs. 25)\n"
    "-k         USE    bold for menu selections\n"
    "-l         SET    display to start from bottom to top\n"
    "-m         MENU   displays menu with standard characters\n"
    "-n         SET    network support on\n"
    "-o         SET    audio off (No audio complaining)\n"
    "-p<FILE>   PRINT  specified text file\n"
    "-r<STRING> SET    replacement string default\n"
    "-s<STRING> SET    search string default\n"
    "\t\tPress <Enter> to continue..."
    "-t<FILE>   SET    cut/paste document name default\n"
    "-u<FILE>   USE    printer parameter file\n"
    "-v         SET    type-over edit mode\n"
    "-w<NUMBER> SET    top window line number (0 thru 10)\n"
    "-x<PATH>   SET    path & filename of special dictionary\n"
    "-y         USE    BIOS for screen functions\n"
    "-z<PATH>   SET    path & filename of \"QE.EXE\" (Default = current directory)\n"
    "Example: qe -amw0 -tTEMP.DOC -eMEMO.DOC\n";

// The directory name holds the process number and the test name, so tests running side by side do
// not delete each other's files. opts lasts for the whole test: a hook or input text set for one
// run() also applies to the next one unless it is replaced.
class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qe-startup-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run leaves its directory behind and process numbers come round again. Without
        // this, copy_file would throw on a QE.PAR that already exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(QE_SOURCE_DIR) / "sample" / "QE.PAR", dir / "QE.PAR");
        opts.year = 2024;
        opts.month = 3;
        opts.day = 5;
        opts.hour = 14;
        opts.minute = 30;
    }
    void TearDown() override { fs::remove_all(dir); }
    RunResult run(std::vector<std::string> args, std::vector<Step> script = {}) {
        args.insert(args.begin(), "qe");
        return headless_run(args, dir.string(), script, opts);
    }
    fs::path dir;
    RunOptions opts;
};

// Decodes the cells from CP437 and drops trailing blanks before encoding, so the result can be
// compared directly with a row read back from the terminal model. Blanks at the start stay, which
// keeps columns significant.
std::string utf8_line(const Screen& s, int row) {
    std::u32string line;
    for (int c = 0; c < 80; ++c)
        line += term::cp437_unicode(s.ch(row, c));
    while (!line.empty() && line.back() == U' ')
        line.pop_back();
    std::string out;
    for (char32_t c : line)
        out += test::utf8_of(c);
    return out;
}

// Meant for opts.before, so the pattern is in place when the program starts. A cell is two bytes,
// the character at the even offset and its attribute at the odd one; any cell that no longer reads
// X with 0x4F was written by the program.
void fill_screen() {
    for (unsigned i = 0; i < 25 * 80; ++i) {
        term::video_mem[2 * i] = 'X';
        term::video_mem[2 * i + 1] = 0x4F;
    }
}

// Stricter than an empty-looking screen: a cell cleared to a space (0x20) or given an attribute is
// nonzero and fails.
bool blank_memory(const Screen& s) {
    for (uint8_t b : s.cells)
        if (b) return false;
    return true;
}

TEST_F(Startup, NonLetterOptionPrintsUsageWaitsAndEndsWithStatus1) {
    struct Case {
        std::vector<std::string> words;
        char shown;
        std::string input;
    };
    const Case cases[] = {
        {{"-%"}, '%', ""},    // end of input counts as the key
        {{"-j0"}, '0', "\n"}, // -j0: the 0 is read as an option letter
        {{"-m", "-o7"}, '7', "abc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        opts.stdin_bytes = c.input;
        RunResult r = run(c.words);
        std::string want = usage_text;
        // Index 21 is the % between the quotes: the leading newline is index 0, the opening quote
        // index 20. A change to the first line of usage_text has to move this index too.
        want[21] = c.shown;
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.ran_out);
        EXPECT_EQ(r.out, want);
        // last() needs at least one screen, so an empty list must stop the test here.
        ASSERT_FALSE(r.screens.empty());
        EXPECT_TRUE(blank_memory(r.last())) << "nothing was drawn";
    }
}

TEST_F(Startup, ExitEndsWithStatus0AndRunningOutOfKeysIsReported) {
    RunResult done = run({"-o"}, {snapshot("menu"), keys("9")});
    EXPECT_EQ(done.status, 0);
    EXPECT_FALSE(done.ran_out);
    // One labelled snapshot and the one taken at the end make two.
    ASSERT_EQ(done.screens.size(), 2u);
    EXPECT_NE(done.screen("menu").text().find("Selection:"), std::string::npos)
        << done.screen("menu").text();
    EXPECT_EQ(done.last().cursor_row, 24) << "the exit leaves the cursor on row 24";
    EXPECT_EQ(done.last().cursor_col, 0);

    RunResult waiting = run({"-o"}, {});
    EXPECT_TRUE(waiting.ran_out);
    // A run still waiting when its script is used up has no exit status of its own, and -1 stands
    // for that.
    EXPECT_EQ(waiting.status, -1);
    EXPECT_NE(waiting.last().text().find("Selection:"), std::string::npos);
}

// With -w3 the program owns rows 3 to 24. Rows 0 to 2 must keep both character and attribute while
// the menu shows and after the clear at exit, so both screens are checked.
TEST_F(Startup, ClearScreenAfterW3LeavesRows0To2Alone) {
    opts.before = fill_screen;
    RunResult r = run({"-w3"}, {snapshot("menu"), keys("9")});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.screens.size(), 2u) << r.labels(); // the menu and the end
    for (const Screen& s : r.screens) {
        SCOPED_TRACE(s.label);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 80; ++col) {
                ASSERT_EQ(s.ch(row, col), 'X') << row << "," << col;
                ASSERT_EQ(s.attr(row, col), 0x4F) << row << "," << col;
            }
    }
    EXPECT_EQ(r.screen("menu").ch(3, 0), 0xC9) << "the frame starts on row 3";
    EXPECT_EQ(r.last().ch(3, 0), ' ') << "rows from 3 down are cleared at exit";
}

// Without -w the menu's frame starts at row 0 and overwrites the pattern. Seeing its corner first
// proves there was something to restore; then all 2000 cells must match, attributes included.
TEST_F(Startup, PreservedRowsComeBackAtExit) {
    opts.before = fill_screen;
    RunResult r = run({"-g"}, {snapshot("menu"), keys("9")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.screen("menu").ch(0, 0), 0xC9);
    for (int i = 0; i < 25 * 80; ++i) {
        ASSERT_EQ(r.last().cells[2 * i], 'X') << "cell " << i;
        ASSERT_EQ(r.last().cells[2 * i + 1], 0x4F) << "cell " << i;
    }
}

TEST_F(Startup, KeyFileGetsTheResetStringsAtStartAndIsReplayedAtExit) {
    // The file mixes line ends on purpose: the CR LF must come out unchanged, while the bare LF
    // between X and Y must come out as CR LF.
    std::ofstream(dir / "KEYS.ANS", std::ios::binary) << "\033[0;68;\"dir\";13p\r\nX\nY";
    RunResult r = run({"-a:KEYS.ANS", "-o"}, {keys("9")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\033[0;59;0;59p\033[0;60;0;60p\033[0;61;0;61p\033[0;62;0;62p"
                     "\033[0;63;0;63p\033[0;64;0;64p\033[0;65;0;65p\033[0;66;0;66p"
                     "\033[0;67;0;67p\033[0;68;0;68p"
                     "\033[0;68;\"dir\";13p\r\nX\r\nY")
        << "console mode: only the key strings reach standard output";

    // A key file that does not exist is no reason to stop: the run still ends normally, just
    // without the file's strings.
    RunResult missing = run({"-a:NONE.ANS", "-o"}, {keys("9")});
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out.find("dir"), std::string::npos);
}

// Runs qe in a pseudo-terminal of 80x25 in dir, types keys once it has drawn
// its menu, and returns every byte it sent to the terminal until it ended.
std::string terminal_bytes(const fs::path& dir, const std::vector<std::string>& args,
                           const std::string& keys_typed) {
    PtyRun run(QE_BINARY, dir, args);
    // When the program does not start or the menu does not appear in time, the bytes so far are
    // returned. A mark missing from them then shows up in cursor_before as (-1, -1), and the
    // caller's comparison fails.
    if (!run.started() || !run.wait_for("Selection", 10000)) return run.output();
    run.type(keys_typed);
    run.finish(10000);
    return run.output();
}

// The terminal's cursor (row, column) after the bytes before the first
// occurrence of mark; (-1, -1) when mark was never sent.
std::pair<int, int> cursor_before(const std::string& bytes, const std::string& mark) {
    const size_t at = bytes.find(mark);
    if (at == std::string::npos) return {-1, -1};
    VtermScreen vt;
    // Only the bytes ahead of the mark are replayed, so the cursor is where the terminal would
    // have it at the moment the mark arrives.
    vt.feed(std::string_view(bytes).substr(0, at));
    return {vt.cursor_row(), vt.cursor_col()};
}

// The key strings go to the terminal at column 0 of the -w row, where the
// terminal's own cursor stands, not only the one in screen memory.
TEST_F(Startup, KeyStringsGoOutAtColumn0OfTheTopTextRow) {
    std::ofstream(dir / "KEYS.ANS", std::ios::binary) << "\033[0;68;\"dir\";13p\r\n";
    for (const char* mode : {"", "-a"}) {
        SCOPED_TRACE(*mode ? "ANSI mode" : "console mode");
        std::vector<std::string> args = {"-a:KEYS.ANS", "-w3", "-o"};
        // Both modes name the key file with -a:KEYS.ANS; a separate plain -a in front is what
        // switches the second pass to ANSI.
        if (*mode) args.insert(args.begin(), mode);
        const std::string bytes = terminal_bytes(dir, args, "9");
        EXPECT_EQ(cursor_before(bytes, "\033[0;59;0;59p"), std::make_pair(3, 0));
        EXPECT_EQ(cursor_before(bytes, "\033[0;68;\"dir\""), std::make_pair(3, 0));
    }
}

TEST_F(Startup, TonesAreWatchedAndSilencedByO) {
    RunResult loud = run({}, {keys("x"), snapshot(), keys("9")});
    RunResult quiet = run({"-o"}, {keys("x"), snapshot(), keys("9")});
    EXPECT_FALSE(loud.tones.empty()) << "a wrong key in the menu complains";
    EXPECT_EQ(quiet.tones.size(), 0u);
}

TEST_F(Startup, ShadowThatCannotBeAllocatedEndsWithStatus1) {
    // Fewer bytes than the 2000 cells of an 80x25 screen, so the shadow cannot fit even at one
    // byte a cell.
    opts.heap_size = 1500;
    RunResult r = run({"-a"});
    EXPECT_EQ(r.status, 1);
    const std::string msg = "Cannot allocate screen buffer!\n";
    // Guards the subtraction below: with shorter output it would wrap round to a huge offset and
    // substr would throw.
    ASSERT_GE(r.out.size(), msg.size());
    EXPECT_EQ(r.out.substr(r.out.size() - msg.size()), msg);
}

// The positions in ANSI mode's bytes, parsed the way a terminal reads them: CSI
// sequences, and characters (UTF-8) that move the cursor one column.
struct AnsiCheck {
    int redundant_positions = 0; // a position where the last character left the cursor
    int positions = 0;
};

// Follows the cursor through positions and printed characters. For example, ESC[5;10H sets row 4,
// column 9, one character makes it column 10, and an ESC[5;11H straight after is counted as
// redundant.
AnsiCheck check_ansi(const std::string& s) {
    AnsiCheck out;
    int row = -1, col = -1;
    bool after_char = false;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\033' && i + 1 < s.size() && s[i + 1] == '[') {
            std::size_t j = i + 2;
            // A CSI sequence ends at its first byte from 0x40 to 0x7E. If the text stops before
            // that, j equals the size, s[j] reads as a null character and the loop ends.
            while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E))
                ++j;
            std::string params = s.substr(i + 2, j - i - 2);
            char final = s[j];
            if (final == 'H') {
                int r = 0, c = 0;
                std::sscanf(params.c_str(), "%d;%d", &r, &c);
                ++out.positions;
                // Other sequences, such as a colour change, do not clear after_char, so a position
                // sent after a character and a colour change still counts as redundant.
                if (after_char && r - 1 == row && c - 1 == col) ++out.redundant_positions;
                row = r - 1;
                col = c - 1;
                after_char = false;
            }
            i = j + 1;
            continue;
        }
        unsigned char b = static_cast<unsigned char>(s[i]);
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so the frame corner E2 95 94 moves the
        // column once, not three times.
        if (b >= 0x20 && (b & 0xC0) != 0x80) {
            ++col;
            after_char = true;
        }
        ++i;
    }
    return out;
}

TEST_F(Startup, AnsiModeBytesReadBackAsTheConsoleScreen) {
    RunResult console = run({"-o"}, {snapshot("menu"), keys("9")});
    RunResult ansi = run({"-a"}, {snapshot("menu"), keys("9")});
    ASSERT_EQ(ansi.status, 0);
    ASSERT_EQ(ansi.screens.size(), 2u);
    // out_size is the length of the output when the snapshot was taken. Cutting there keeps the
    // clearing at exit out of the replay.
    std::string menu = ansi.out.substr(0, ansi.screen("menu").out_size);

    test::VtermScreen vt;
    vt.feed(menu);
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(vt.row_text(row), utf8_line(console.screen("menu"), row)) << "row " << row;
    // The highlighted menu item in reverse, the product name bright.
    std::string item = vt.row_text(7);
    // find gives a byte offset, and frame characters take several bytes in UTF-8, so it only
    // proves that the item is there; the cells below are addressed by fixed columns. A missing
    // item becomes -1 and fails the check.
    int at = int(std::string(item).find("2 EDIT"));
    ASSERT_GT(at, 0);
    EXPECT_TRUE(vt.cell(7, 8).reverse) << item;
    // The row above must be normal, or a menu drawn wholly in reverse would pass.
    EXPECT_FALSE(vt.cell(6, 8).reverse);
    EXPECT_TRUE(vt.cell(2, 33).bold) << vt.row_text(2);
    EXPECT_TRUE(vt.cursor_visible);

    AnsiCheck c = check_ansi(ansi.out);
    EXPECT_GT(c.positions, 0);
    EXPECT_EQ(c.redundant_positions, 0) << "a position sent for the cell right after";
    // A position per cell would need about 2000 for one full screen.
    EXPECT_LT(c.positions, 120) << "frame rows are sent without a position per cell";

    // The shadow screen holds what the terminal shows.
    for (int row = 0; row < 25; ++row) {
        std::string shadow = ansi.screen("menu").shadow_line(row);
        std::string shown;
        // The shadow holds CP437 bytes. Reading them as unsigned keeps codes from 0x80 up, such as
        // the frame's, from turning negative before the lookup.
        for (unsigned char ch : shadow)
            shown += test::utf8_of(term::cp437_unicode(ch));
        EXPECT_EQ(shown, vt.row_text(row)) << "row " << row;
    }
}

} // namespace
