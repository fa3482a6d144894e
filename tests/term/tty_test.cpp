// The program in a real terminal (tmux): it leaves the terminal as it found
// it (cooked mode, cursor shown, autowrap on, the shell's screen back) after
// a normal exit and after SIGTERM, SIGHUP or a crash signal; the usage text
// waits for Enter on the normal screen; a small terminal gets a notice and
// the screen comes back when it grows.
#include "docs/docfile.h"
#include "platform/rescue.h"
#include "support/fake_clock.h"
#include "support/tmux.h"
#include "term/tty.h"
#include "text/store.h"
#include "text/store_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so callers that compare
// two files must also check that there is something in them.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Tty : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and test name keep tests that run at the same time apart; remove_all
        // clears what an earlier run with the same number may have left.
        dir = fs::temp_directory_path() /
              ("qe-tty-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(QE_SOURCE_DIR) / "sample" / "QE.PAR", dir / "QE.PAR");
    }
    void TearDown() override {
        // The server is ended before the directory goes, because its shell works in there.
        t.kill_server();
        fs::remove_all(dir);
    }
    // A shell in the test directory, with a line on its screen.
    void start_shell() {
        ASSERT_TRUE(t.start("cd '" + dir.string() + "' && exec sh", {"PS1=$ ", "LANG=C.UTF-8"}));
        // The terminal echoes the typed line, so the marker is written as a sum: the echo shows
        // $((40+2)), and SHELL-42 appears only once the command has run. The DONE-$? markers work
        // the same way.
        type("stty -g > before.txt; echo SHELL-$((40+2))");
        ASSERT_TRUE(t.wait_for("SHELL-42"));
    }
    void type(const std::string& line) {
        t.send_text(line);
        t.send_keys({"Enter"});
    }
    // Checks that the shell has its terminal back as it was.
    void expect_restored(const std::string& done) {
        // The caller must have SHELL-42 on the shell's screen and pass a marker printed after the
        // program has ended or stopped, so that the checks below see the shell's terminal and not
        // the program's.
        ASSERT_TRUE(t.wait_for(done)) << t.capture();
        EXPECT_EQ(t.format("#{alternate_on}"), "0");
        EXPECT_EQ(t.format("#{cursor_flag}"), "1");
        EXPECT_EQ(t.format("#{wrap_flag}"), "1");
        std::string screen = t.capture();
        EXPECT_NE(screen.find("SHELL-42"), std::string::npos) << "the shell's screen is back\n"
                                                              << screen;
        EXPECT_EQ(screen.find("Selection:"), std::string::npos) << screen;
        // The marker is printed after stty has finished, so after.txt is complete once SAVED-3
        // shows.
        type("stty -g > after.txt; echo SAVED-$((1+2))");
        ASSERT_TRUE(t.wait_for("SAVED-3"));
        EXPECT_EQ(slurp(dir / "before.txt"), slurp(dir / "after.txt")) << "terminal modes";
        // Two missing files would compare equal above, so this makes sure that the modes were
        // recorded at all.
        EXPECT_FALSE(slurp(dir / "before.txt").empty());
    }
    fs::path dir;
    test::Tmux t;
};

TEST_F(Tty, NormalExitGivesTheTerminalBack) {
    start_shell();
    type(std::string(QE_BINARY) + " -o; echo DONE-$?");
    ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
    // These two flags must differ from what expect_restored wants later; otherwise that check
    // would pass without the program restoring anything.
    EXPECT_EQ(t.format("#{alternate_on}"), "1");
    EXPECT_EQ(t.format("#{wrap_flag}"), "0");
    EXPECT_NE(t.capture().find("╔═══"), std::string::npos) << "line drawing as UTF-8";
    t.send_text("9");
    expect_restored("DONE-0");
}

TEST_F(Tty, SignalsGiveTheTerminalBackAndEndTheProgramBySignal) {
    struct Case {
        int sig;
        const char* name;
    };
    const Case cases[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGSEGV, "SEGV"}};
    start_shell();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the number of the round before, so that a stale one cannot be read and
        // signalled.
        fs::remove(dir / "qe.pid");
        // The inner shell writes its own process number and then becomes the program through exec,
        // which keeps the number. The single quotes leave $$ to that inner shell.
        type("sh -c 'echo $$ > qe.pid; exec " + std::string(QE_BINARY) + " -o'; echo DONE-$?-" +
             c.name);
        ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
        int pid = std::stoi(slurp(dir / "qe.pid"));
        // kill takes 0 and negative numbers as whole groups of processes, so a bad number must
        // stop the test here.
        ASSERT_GT(pid, 1);
        kill(pid, c.sig);
        // The shell reports a program ended by signal n as 128 + n: SIGTERM, 15, gives
        // DONE-143-TERM.
        expect_restored("DONE-" + std::to_string(128 + c.sig) + "-" + c.name);
        // Wipes this round's SAVED-3, which would otherwise satisfy the wait of the next round
        // before after.txt is written anew, and puts back the SHELL-42 that expect_restored looks
        // for.
        type("clear; echo SHELL-$((40+2))");
        ASSERT_TRUE(t.wait_for("SHELL-42"));
    }
}

// A stop sent with kill (Ctrl-Z is a key in raw mode) gives the shell its
// terminal as it was; fg brings the program back, its screen repainted.
TEST_F(Tty, AStopGivesTheTerminalBackAndFgRepaints) {
    start_shell();
    for (const char* mode : {"", " -a"}) {
        SCOPED_TRACE(*mode ? "ANSI" : "console");
        fs::remove(dir / "qe.pid");
        type("sh -c 'echo $$ > qe.pid; exec " + std::string(QE_BINARY) + mode +
             " -o'; echo DONE-$?");
        ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
        const int pid = std::stoi(slurp(dir / "qe.pid"));
        ASSERT_GT(pid, 1);
        kill(pid, SIGTSTP);
        // A stopped job is reported as 128 plus the signal as well, so the number also shows that
        // it was SIGTSTP that stopped the program.
        expect_restored("DONE-" + std::to_string(128 + SIGTSTP)); // the shell goes on
        type("fg; echo BACK-$?");
        ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
        EXPECT_EQ(t.format("#{alternate_on}"), "1");
        EXPECT_EQ(t.format("#{wrap_flag}"), "0");
        const std::string screen = t.capture();
        EXPECT_NE(screen.find("6 DELETE a document"), std::string::npos) << screen;
        // SAVED-3 was printed on the shell's screen during the stop; if any of it showed here, the
        // menu would have been drawn over the shell's text.
        EXPECT_EQ(screen.find("SAVED-3"), std::string::npos) << "the menu painted whole";
        t.send_text("9");
        // fg returns the status of the program it resumed, so 0 means a normal exit after the
        // stop.
        ASSERT_TRUE(t.wait_for("BACK-0")) << t.capture();
        type("clear; echo SHELL-$((40+2))");
        ASSERT_TRUE(t.wait_for("SHELL-42"));
    }
}

TEST_F(Tty, UsageWaitsForEnterOnTheShellsScreen) {
    start_shell();
    type(std::string(QE_BINARY) + " -%; echo DONE-$?");
    ASSERT_TRUE(t.wait_for("Press <Enter> to continue...")) << t.capture();
    // Without the pause the next check would prove little, as the rest of the usage text might
    // just not have arrived yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(t.capture().find("-t<FILE>"), std::string::npos) << "it waits";
    EXPECT_EQ(t.format("#{alternate_on}"), "0") << "nothing drawn";
    EXPECT_NE(t.capture().find("QE: Illegal option \"%\""), std::string::npos);
    // Any characters left unread would go to the shell as a command. Had the program read only the
    // x, the shell would answer "yz: not found"; had it read none, "xyz: not found", which
    // contains the same words.
    t.send_text("xyz");
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("DONE-1")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find("Example: qe -amw0"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("yz: not found"), std::string::npos) << "the rest of the line is dropped";
}

TEST_F(Tty, AnsiModeShowsTheNoticeToAndRepaintsTheScreenAsItWas) {
    // A clock that stands still, so that the screen after is the one before.
    test::FakeClock clock(dir.string() + ".clock");
    if (!clock.available()) GTEST_SKIP() << "libfaketime is not installed";
    clock.set("2024-03-05 14:30:00");
    start_shell();
    type(clock.env() + QE_BINARY + " -a -o; echo DONE-$?");
    ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
    // The clock is the last the menu draws.
    ASSERT_TRUE(t.wait_for("Tue Mar  5 02:30 pm 2024")) << t.capture();
    std::string before = t.capture(true);
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for("at least 80 x 25")) << t.capture();
    EXPECT_NE(t.capture().find("60 x 20"), std::string::npos);
    EXPECT_EQ(t.capture().find("Selection:"), std::string::npos) << "no torn screen";
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
    ASSERT_TRUE(t.wait_for("at least 80 x 25", 5000, true)) << t.capture();
    // The repaint can reach the pane in pieces.
    EXPECT_TRUE(t.wait_until([&](const std::string& s) { return s == before; }, 5000, true))
        << "the same screen, renditions included:\n"
        << t.capture(true) << "\nnot\n"
        << before;
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
}

TEST_F(Tty, TerminalWithoutCursorAddressingIsRefusedWithOneLine) {
    start_shell();
    // The first two change TERM for the one command only, while the third removes it from the
    // shell itself, which is why each round ends by exporting it again.
    const char* settings[] = {"TERM=dumb", "TERM=", "unset TERM;"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(settings[i]);
        // The round number keeps a marker still on the screen from an earlier round from matching.
        std::string done = "DONE" + std::to_string(i) + "-";
        type(std::string(settings[i]) + " " + QE_BINARY + " -o 2>err.txt; echo " + done + "$?");
        ASSERT_TRUE(t.wait_for(done + "1")) << t.capture();
        EXPECT_EQ(t.format("#{alternate_on}"), "0");
        std::string err = slurp(dir / "err.txt");
        EXPECT_NE(err.find("cannot place the cursor"), std::string::npos) << err;
        // The first line end must be the last byte. An empty file would pass as well, both sides
        // being npos, but the check before rules that out.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        type("clear; export TERM=screen");
    }
}

TEST_F(Tty, SmallTerminalShowsANoticeAndResizingRepaints) {
    start_shell();
    type(std::string(QE_BINARY) + " -o; echo DONE-$?");
    ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for("at least 80 x 25")) << t.capture();
    EXPECT_NE(t.capture().find("60 x 20"), std::string::npos);
    // None of the menu may remain beside the notice, even where it would fit in 60 columns.
    EXPECT_EQ(t.capture().find("Selection:"), std::string::npos);
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for("Selection:")) << t.capture();
    EXPECT_EQ(t.capture().find("at least 80 x 25"), std::string::npos);
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
}

} // namespace

namespace {

// The rescue on SIGTERM and SIGHUP: it runs before the program ends, the
// changed text of the store is found in the rescue file, and the program
// still ends by the signal.
TEST(HangupRescue, RunsOnTermAndHupAndTheSignalStillEndsTheProgram) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        char tmpl[] = "/tmp/qe-hangup-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const fs::path dir = tmpl;
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(2);
            const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            close(err);
            if (!store_test::fresh_store()) _exit(3);
            platform::rescue_prepare(""); // an untitled text
            text::Cursor c;
            c.pos = text::marks[text::doc_start];
            for (char ch : std::string("typed so far"))
                text::insert_cell(c, 0, uint8_t(ch));
            docs::set_doc_start(); // as after a load: the document starts at the text
            text::text_changed = 1;
            term::tty_start(); // standard output is no terminal: handlers only
            raise(sig);
            _exit(0);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st;
        EXPECT_EQ(WTERMSIG(st), sig);
        EXPECT_EQ(slurp(dir / "UNTITLED.R01"), "typed so far");
        EXPECT_EQ(slurp(dir / "stderr.txt"), "qe: unsaved text written to UNTITLED.R01\n");
        fs::remove_all(dir);
    }
}

} // namespace
