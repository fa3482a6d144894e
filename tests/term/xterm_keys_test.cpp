// The real program in a real xterm on a virtual X server: keys are X key
// events (xdotool), so every byte is the one xterm sends, after the program
// has asked for its modes. F11 and F12 do nothing, Alt-F1 and Ctrl-minus
// toggle bold and underline, Alt-Backspace is dropped rather than taken for
// Escape, Ctrl-Return is not a Return; and the terminal's modes (bracketed
// paste, meta sends escape, modifyOtherKeys) are as before once the program
// has ended, normally or by a signal.
#include "support/files.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool have(const char* path) {
    return access(path, X_OK) == 0;
}

std::string tool(const char* name) {
    return (fs::path(QE_BINARY).parent_path() / name).string();
}

// Polls until pred holds (10 s at most).
template <class Pred> bool wait_until(Pred pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t spawn(const std::vector<std::string>& args, int out_fd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        if (out_fd >= 0) dup2(out_fd, 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A private X server and one xterm of 80x25 running a shell command.
class XtermRun : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* p : {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/xdotool"})
            if (!have(p))
                GTEST_SKIP() << p
                             << " is not installed (scripts/setup-deps.sh --tests installs it)";
        dir = test::sample_dir("xterm");
        ASSERT_FALSE(dir.empty());
        // A display number of this test's own: two servers that share one
        // (one starting as the other ends) can take each other's socket.
        std::string number;
        for (int attempt = 0; attempt < 20 && number.empty(); ++attempt) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            std::string want = std::to_string(100 + (getpid() * 7 + attempt * 13) % 800);
            xvfb = spawn({"Xvfb", ":" + want, "-displayfd", "1", "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp"},
                         fds[1]);
            close(fds[1]);
            char c;
            while (read(fds[0], &c, 1) == 1 && c != '\n')
                number += c;
            close(fds[0]);
            if (number.empty()) { // the number was taken: that server has ended
                waitpid(xvfb, nullptr, 0);
                xvfb = -1;
            }
        }
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
    }
    void TearDown() override {
        stop(xterm);
        stop(xvfb);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Starts the xterm on the command (run in dir) and gives it the focus.
    void start(const std::string& command) {
        xterm = spawn({"xterm", "-fa", "Monospace", "-geometry", "80x25", "-title", "qe-xterm-test",
                       "-l", "-lf", (dir / "xterm.log").string(), "-e", "sh", "-c",
                       "cd '" + dir.string() + "' && " + command});
        std::string id;
        ASSERT_TRUE(wait_until([&] {
            id = xdotool({"search", "--onlyvisible", "--name", "qe-xterm-test"});
            id = id.substr(0, id.find('\n'));
            return !id.empty();
        })) << "no xterm window";
        xdotool({"windowfocus", "--sync", id});
    }
    // xdotool's words; what it printed, without the line end.
    static std::string xdotool(const std::vector<std::string>& words) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), words.begin(), words.end());
        std::string out = test::run_output(argv);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // X key events, as xdotool names them ("F11", "alt+F1", "ctrl+Return").
    static void key(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"key", "--delay", "60"});
        xdotool(keys);
    }
    static void type(const std::string& text) { xdotool({"type", "--delay", "60", text}); }
    // Waits until the program has taken in the keys sent and shown what they
    // did: xterm's log of its output stays the same for half a second.
    void settle() {
        auto size = [this] {
            std::error_code ec;
            auto n = fs::file_size(dir / "xterm.log", ec);
            return ec ? std::uintmax_t(0) : n;
        };
        auto last = size();
        auto still = std::chrono::steady_clock::now();
        wait_until([&] {
            auto now = size();
            if (now != last) {
                last = now;
                still = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - still > std::chrono::milliseconds(500);
        });
    }
    bool wait_file(const std::string& name) {
        return wait_until([&] { return fs::exists(dir / name); });
    }
    // The modes' answers before and after, written by termmodes.
    void expect_modes_kept() {
        ASSERT_TRUE(wait_file("done")) << "the program did not end";
        std::string before = test::read_file(dir / "before"),
                    after = test::read_file(dir / "after");
        EXPECT_NE(before.find("2004;"), std::string::npos) << "xterm answered no mode: " << before;
        EXPECT_NE(before.find(">4;"), std::string::npos) << "xterm answered no modifyOtherKeys";
        EXPECT_EQ(after, before);
    }

    fs::path dir;
    std::string display;
    pid_t xvfb = -1, xterm = -1;
};

constexpr char modes_before[] = "termmodes before; ";
constexpr char modes_after[] = "; termmodes after; echo > done";

TEST_F(XtermRun, KeysReachTheEditorAsThePcGaveThem) {
    test::write_file(dir / "KEYS.DOC", "\x1a");
    start("PATH=" + fs::path(tool("termmodes")).parent_path().string() + ":$PATH; " + modes_before +
          QE_BINARY + " -o -eKEYS.DOC" + modes_after);
    ASSERT_TRUE(wait_file("KEYS.$$$")) << "the editor did not start";
    settle();
    type("ab");
    key({"F11", "F12"});
    type("cd");
    key({"alt+F1"});
    type("B");
    key({"alt+F1"});
    type("x");
    key({"alt+BackSpace"});
    type("y");
    key({"ctrl+minus"});
    type("U");
    key({"ctrl+minus"});
    key({"alt+x"});
    type("9");
    expect_modes_kept();
    // Bold is attribute byte 88h, underline 81h, before their character.
    EXPECT_EQ(test::read_file(dir / "KEYS.DOC"), "abcd\x88"
                                                 "Bxy\x81U");
}

// The command interpreter started with Alt-Z gets the terminal in the modes
// the program found (modifyOtherKeys off again), and the program takes its
// own back afterwards and gives the found ones back at its end.
TEST_F(XtermRun, AChildProgramGetsTheModesTheProgramFound) {
    test::write_file(dir / "KIDS.DOC", "\x1a");
    start("PATH=" + fs::path(tool("termmodes")).parent_path().string() +
          ":$PATH; unset COMSPEC; SHELL=/bin/sh; PS1='KID-PROMPT '; export SHELL PS1; " +
          modes_before + QE_BINARY + " -o -eKIDS.DOC" + modes_after);
    ASSERT_TRUE(wait_file("KIDS.$$$")) << "the editor did not start";
    settle();
    key({"alt+z"});
    // Keys go to the shell once it asks for them.
    ASSERT_TRUE(wait_until([&] {
        return test::read_file(dir / "xterm.log").find("KID-PROMPT") != std::string::npos;
    })) << "the shell did not start";
    type("termmodes child; echo > child.done; exit\n");
    ASSERT_TRUE(wait_file("child.done")) << "the shell did not run";
    settle();
    type("k");
    key({"alt+x"});
    type("9");
    expect_modes_kept();
    EXPECT_EQ(test::read_file(dir / "child"), test::read_file(dir / "before"));
    EXPECT_EQ(test::read_file(dir / "KIDS.DOC"), "k");
}

// Here bracketed paste and meta-sends-escape are on before the program
// starts, so giving them back means restoring them, not clearing them.
TEST_F(XtermRun, CtrlReturnIsNoReturnAndASignalGivesTheTerminalBack) {
    test::write_file(dir / "SIG.DOC", "\x1a");
    start("PATH=" + fs::path(tool("termmodes")).parent_path().string() + ":$PATH; " +
          "printf '\\033[?2004h\\033[?1036h'; " + modes_before + "sh -c 'echo $$ > qe.pid; exec " +
          QE_BINARY + " -o -eSIG.DOC'" + modes_after);
    ASSERT_TRUE(wait_file("SIG.$$$")) << "the editor did not start";
    settle();
    type("q");
    key({"ctrl+Return"});
    type("z");
    settle();
    pid_t qe = pid_t(std::atoi(test::read_file(dir / "qe.pid").c_str()));
    ASSERT_GT(qe, 0);
    kill(qe, SIGTERM);
    expect_modes_kept();
    // The rescued text: Ctrl-Return searched back (or said it cannot), and
    // put no paragraph end into the text.
    std::string rescued = test::read_file(dir / "SIG.R01");
    EXPECT_EQ(rescued.substr(0, 1), "q") << rescued;
    EXPECT_EQ(rescued.find('\r'), std::string::npos) << rescued;
}

} // namespace
