// The real program in a real xterm on a virtual X server: keys are X key
// events (xdotool), so every byte is the one xterm sends, after the program
// has asked for its modes. F11 and F12 do nothing, Alt-F1 and Ctrl-minus
// toggle bold and underline, Alt-Backspace is dropped rather than taken for
// Escape, Ctrl-Return is not a Return; and the terminal's modes (bracketed
// paste, meta sends escape, modifyOtherKeys) are as before once the program
// has ended, normally or by a signal.
#include "support/files.h"
#include "support/run.h"
#include "support/vterm_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <random>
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

// Polls until pred holds (30 s at most: a bound for a busy machine, which a
// working program never comes near).
template <class Pred> bool wait_until(Pred pred, int timeout_ms = 30000) {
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

// A cookie file that lets in whoever holds it, on any display of this host
// (the family FamilyWild and an empty display number match them all), in
// the format that the X server's -auth and the clients' XAUTHORITY read.
bool write_cookie_file(const fs::path& path) {
    std::random_device random;
    std::string cookie;
    for (int i = 0; i < 16; ++i)
        cookie += char(random() & 0xFF);
    auto counted = [](const std::string& s) {
        return std::string{char(s.size() >> 8), char(s.size() & 0xFF)} + s;
    };
    test::write_file(path, std::string("\xFF\xFF") + counted("") + counted("") +
                               counted("MIT-MAGIC-COOKIE-1") + counted(cookie));
    return fs::file_size(path) == 2 + 2 + 2 + 2 + 18 + 2 + 16;
}

// Reads the line the child writes on fd (the display number), waiting up to
// timeout_ms for it; empty when the child ends or stays silent.
std::string read_line(int fd, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return "";
        char c;
        if (read(fd, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
    }
}

// A private X server and one xterm of 80x25 running a shell command.
//
// Xvfb picks a free display number itself and writes it on a pipe once it
// accepts clients (-displayfd), so parallel tests never share one. It lets
// in only clients with its cookie (-auth), and it does not reset when its
// last client leaves (-noreset): a reset closes every connection still
// being set up, which dropped the xterm ("Can't open display") whenever a
// window search by xdotool ended as the xterm connected.
class XtermRun : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* p : {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/xdotool"})
            if (!have(p))
                GTEST_SKIP() << p
                             << " is not installed (scripts/setup-deps.sh --tests installs it)";
        dir = test::sample_dir("xterm");
        ASSERT_FALSE(dir.empty());
        const fs::path cookies = dir / "Xauthority";
        ASSERT_TRUE(write_cookie_file(cookies));
        setenv("XAUTHORITY", cookies.c_str(), 1);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = spawn({"Xvfb", "-displayfd", "1", "-auth", cookies.string(), "-noreset", "-nolisten",
                      "tcp", "-screen", "0", "1024x768x24"},
                     fds[1]);
        close(fds[1]);
        const std::string number = read_line(fds[0], 30000);
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        // A client with the cookie gets in and is answered.
        ASSERT_EQ(xdotool({"getdisplaygeometry"}), "1024 768") << "no client gets into " << display;
    }
    void TearDown() override {
        stop(xterm);
        stop(xvfb);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Starts the xterm on the command (run in dir) and gives it the focus;
    // resources are -xrm settings over the installed defaults.
    void start(const std::string& command, const std::vector<std::string>& resources = {}) {
        std::vector<std::string> args{
            "xterm",  "-fa",           "Monospace", "-geometry", "80x25",
            "-title", "qe-xterm-test", "-l",        "-lf",       (dir / "xterm.log").string()};
        for (const std::string& r : resources)
            args.insert(args.end(), {"-xrm", r});
        args.insert(args.end(), {"-e", "sh", "-c", "cd '" + dir.string() + "' && " + command});
        xterm = spawn(args);
        std::string id;
        bool ended = false;
        ASSERT_TRUE(wait_until([&] {
            ended = waitpid(xterm, nullptr, WNOHANG) == xterm;
            id = xdotool({"search", "--onlyvisible", "--name", "qe-xterm-test"});
            id = id.substr(0, id.find('\n'));
            return ended || !id.empty();
        })) << "no xterm window";
        if (ended) xterm = -1;
        ASSERT_FALSE(ended) << "xterm ended before its window showed";
        xdotool({"windowfocus", "--sync", id});
        window = id;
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
    // What the xterm shows, as a terminal emulator makes it of xterm's log of
    // everything written to it.
    std::string screen() {
        test::VtermScreen vt(25, 80);
        vt.feed(test::read_file(dir / "xterm.log"));
        return vt.alt_screen ? vt.dump() : "";
    }
    // Waits until the program's own (alternate) screen shows text. The
    // program asks for its keyboard modes before it takes that screen, so
    // xterm has them by then and encodes the keys sent next in them.
    bool wait_screen(const std::string& text) {
        std::string shown;
        bool ok = wait_until([&] { return (shown = screen()).find(text) != std::string::npos; });
        EXPECT_TRUE(ok) << "the screen never showed \"" << text << "\":\n" << shown;
        return ok;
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

    // The window's pixel under the middle of text cell (col, row), 0-based,
    // from its size: 80x25 cells inside xterm's border of 2 pixels.
    std::vector<std::string> cell_at(int col, int row) {
        const std::string geo = xdotool({"getwindowgeometry", "--shell", window});
        auto value = [&](const std::string& name) {
            const size_t at = geo.find(name + "=");
            return at == std::string::npos ? 0 : std::atoi(geo.c_str() + at + name.size() + 1);
        };
        const int cw = (value("WIDTH") - 4) / 80, ch = (value("HEIGHT") - 4) / 25;
        return {"mousemove", "--window", window, std::to_string(2 + col * cw + cw / 2),
                std::to_string(2 + row * ch + ch / 2)};
    }
    static void mouse(const std::vector<std::string>& words) {
        xdotool(words);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    fs::path dir;
    std::string display;
    std::string window;
    pid_t xvfb = -1, xterm = -1;
};

constexpr char modes_before[] = "termmodes before; ";
constexpr char modes_after[] = "; termmodes after; echo > done";

TEST_F(XtermRun, KeysReachTheEditorAsThePcGaveThem) {
    test::write_file(dir / "KEYS.DOC", "\x1a");
    start("PATH=" + fs::path(tool("termmodes")).parent_path().string() + ":$PATH; " + modes_before +
          QE_BINARY + " -o -eKEYS.DOC" + modes_after);
    ASSERT_TRUE(wait_file("KEYS.$$$")) << "the editor did not start";
    ASSERT_TRUE(wait_screen("Doc: KEYS.DOC"));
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
    ASSERT_TRUE(wait_screen("Doc: KIDS.DOC"));
    key({"alt+z"});
    // Keys go to the shell once it asks for them.
    ASSERT_TRUE(wait_until([&] {
        return test::read_file(dir / "xterm.log").find("KID-PROMPT") != std::string::npos;
    })) << "the shell did not start";
    type("termmodes child; echo > child.done; exit\n");
    ASSERT_TRUE(wait_file("child.done")) << "the shell did not run";
    // The program has its screen, and so its modes, back.
    ASSERT_TRUE(wait_screen("Doc: KIDS.DOC"));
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
    ASSERT_TRUE(wait_screen("Doc: SIG.DOC"));
    type("q");
    key({"ctrl+Return"});
    type("z");
    // Ctrl-Return asked for a text to search back for, and z went into it.
    ASSERT_TRUE(wait_screen(" for: z"));
    pid_t qe = pid_t(std::atoi(test::read_file(dir / "qe.pid").c_str()));
    ASSERT_GT(qe, 0);
    kill(qe, SIGTERM);
    expect_modes_kept();
    // The rescued text: Ctrl-Return put no paragraph end into it.
    std::string rescued = test::read_file(dir / "SIG.R01");
    EXPECT_EQ(rescued.substr(0, 1), "q") << rescued;
    EXPECT_EQ(rescued.find('\r'), std::string::npos) << rescued;
}

// xterm as installed (Alt as the eighth bit) running tmux: tmux hands the
// program "\u00e8" for Alt-H, which the program cannot tell from a typed
// letter, so it names the setting; with that setting Alt-H is Alt-H again.
TEST_F(XtermRun, AltKeysInsideTmuxWorkWithTheSettingTheMessageNames) {
    if (!have("/usr/bin/tmux")) GTEST_SKIP() << "tmux is not installed";
    test::write_file(dir / "ALT.DOC", "Alt\r\n");
    test::write_file(dir / "tmux.conf", "set -g status off\n"); // all 25 rows for the pane
    const std::string server = "qe-xterm-" + std::to_string(getpid());
    const std::string tmux = "tmux -L " + server + " -f tmux.conf new-session 'LANG=C.UTF-8 " +
                             QE_BINARY + " -o -eALT.DOC'";
    struct Case {
        std::vector<std::string> resources;
        const char* shown; // after Alt-H
    } cases[] = {{{}, "Alt-H? XTerm*metaSendsEscape: true"},
                 {{"XTerm*metaSendsEscape: true"}, "Would you like some \"Help\"?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources.empty() ? "as installed" : "metaSendsEscape");
        fs::remove(dir / "xterm.log");
        start("LANG=C.UTF-8 LC_ALL=C.UTF-8 " + tmux, c.resources);
        ASSERT_TRUE(wait_screen("Doc: ALT.DOC"));
        key({"alt+h"});
        ASSERT_TRUE(wait_screen(c.shown));
        stop(xterm);
        xterm = -1;
        test::run_output({"tmux", "-L", server, "kill-server"});
    }
}

// The mouse in xterm: a click puts the cursor on the character clicked, the
// wheel moves the window as Up and Down, and with Shift the mouse is still
// xterm's own: a Shift-drag selects, and Shift with the middle button pastes
// the selection (which arrives as a paste).
TEST_F(XtermRun, ClickWheelAndShiftDrag) {
    std::string doc;
    for (int i = 1; i <= 40; ++i)
        doc += std::string("Line ") + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    test::write_file(dir / "M.DOC", doc);
    start(std::string("LANG=C.UTF-8 ") + QE_BINARY + " -o -eM.DOC; echo > done");
    ASSERT_TRUE(wait_screen("Doc: M.DOC"));
    key(std::vector<std::string>(25, "Down"));
    ASSERT_TRUE(wait_screen("Line\xc2\xb7"
                            "26"));
    // "Line 12" is on row 7: a click on its "n" (column 12).
    std::vector<std::string> at = cell_at(12, 7);
    at.insert(at.end(), {"click", "1"});
    mouse(at);
    type("X");
    ASSERT_TRUE(wait_screen("LiXne\xc2\xb7"
                            "12"));
    // The wheel: two lines down, one up; the column is kept as by Down and Up.
    for (const char* button : {"5", "5", "4"})
        mouse({"click", button});
    type("Y");
    ASSERT_TRUE(wait_screen("LinYe\xc2\xb7"
                            "13"));
    // With Shift, a drag over the start of the row above the editing row
    // ("LiXne·12") selects in xterm; Shift with the middle button pastes the
    // selection at the cursor (the pixel ends are a cell or so uncertain).
    std::vector<std::string> from = cell_at(10, 20), to = cell_at(15, 20);
    std::vector<std::string> drag{"keydown", "shift"};
    drag.insert(drag.end(), from.begin(), from.end());
    drag.insert(drag.end(), {"mousedown", "1"});
    drag.insert(drag.end(), to.begin(), to.end());
    drag.insert(drag.end(), {"mouseup", "1", "click", "2", "keyup", "shift"});
    mouse(drag);
    ASSERT_TRUE(wait_screen("LinYLiX"));
    key({"alt+x"});
    type("9");
    ASSERT_TRUE(wait_file("done")) << screen();
    const std::string saved = test::read_file(dir / "M.DOC");
    std::string want = doc;
    want.replace(want.find("Line 12") + 2, 0, "X");
    const size_t line13 = want.find("Line 13");
    ASSERT_EQ(saved.substr(0, line13), want.substr(0, line13));
    // Line 13: "Lin", Y, the pasted start of "LiXne.12" (a blank pastes as
    // the dot xterm showed, made plain), then "e 13".
    const std::string line = saved.substr(line13, saved.find("\r\n", line13) - line13);
    ASSERT_EQ(line.substr(0, 7), "LinYLiX") << line;
    ASSERT_GE(line.size(), 11u) << line;
    EXPECT_EQ(line.substr(line.size() - 4), "e 13") << line;
    EXPECT_EQ(std::string("LiXne.12").rfind(line.substr(4, line.size() - 8), 0), 0u) << line;
    EXPECT_EQ(saved.substr(saved.find("\r\n", line13)), want.substr(want.find("\r\n", line13)));
}

// lxterminal in the alternate screen (the program's) passes Shift-PgUp,
// Shift-PgDn, Shift-Home and Shift-End on; only Shift-Ins it keeps (for its
// paste), as the README's table says.
TEST_F(XtermRun, LxterminalPassesTheShiftedPagingKeys) {
    if (!have("/usr/bin/lxterminal")) GTEST_SKIP() << "lxterminal is not installed";
    const fs::path out = dir / "keys.txt";
    const pid_t lx =
        spawn({"lxterminal", "--title=qe-lxterminal-test", "-e",
               "sh -c 'printf \"\\033[?1049h\"; " + tool("keyecho") + " " + out.string() + "'"});
    std::string id;
    ASSERT_TRUE(wait_until([&] {
        id = xdotool({"search", "--onlyvisible", "--name", "qe-lxterminal-test"});
        id = id.substr(0, id.find('\n'));
        return !id.empty() && fs::exists(out);
    })) << "no lxterminal window running keyecho";
    xdotool({"windowfocus", "--sync", id});
    key({"F1", "shift+Prior", "shift+Next", "shift+Home", "shift+End", "shift+Insert", "F2"});
    std::string got;
    EXPECT_TRUE(wait_until([&] {
        return (got = test::read_file(out)).find("00 3C") != std::string::npos;
    })) << got;
    // F1, then PgUp, PgDn, Home and End as without Shift, nothing for Shift-Ins, F2.
    EXPECT_EQ(got.substr(got.find("00 3B")), "00 3B\n00 49\n00 51\n00 47\n00 4F\n00 3C\n");
    stop(lx);
}

} // namespace
