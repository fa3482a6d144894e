// Typing through a real pseudo-terminal: words sent one write at a time with
// random gaps of up to 50 ms, as a fast typist or a slow link delivers them,
// then saved; the document holds the words in the order they were typed, in
// console and in ANSI mode. QE_PTY_WORDS sets the number of words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// The program in a pseudo-terminal of 80x25; what it writes is read and
// kept, so that it never waits for the terminal.
class PtyRun {
  public:
    PtyRun(const fs::path& dir, const std::vector<std::string>& args) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            unsetenv("NO_COLOR");
            std::vector<char*> argv;
            std::string prog = QE_BINARY;
            argv.push_back(prog.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool started() const { return pid_ > 0 && master_ >= 0; }

    // Reads what is there, waiting at most ms for the first byte.
    void drain(int ms) {
        pollfd p{master_, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            char buf[65536];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return;
            out_.append(buf, size_t(n));
            ms = 0;
        }
    }
    // Waits until the output holds text (true) or ms have passed.
    bool wait_for(const std::string& text, int ms) {
        const auto end = clock_type::now() + std::chrono::milliseconds(ms);
        while (out_.find(text) == std::string::npos) {
            if (clock_type::now() > end) return false;
            drain(20);
        }
        return true;
    }
    void type(const std::string& s) { (void)!write(master_, s.data(), s.size()); }
    // Pauses for ms while reading the output.
    void pause(int ms) {
        const auto end = clock_type::now() + std::chrono::milliseconds(ms);
        while (clock_type::now() < end)
            drain(1);
    }
    // Waits for the exit (status, or -1 after ms).
    int finish(int ms) {
        const auto end = clock_type::now() + std::chrono::milliseconds(ms);
        for (;;) {
            drain(10);
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            if (clock_type::now() > end) return -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    std::string out_;
};

// The document's text without soft line ends (an LF not after a CR).
std::string without_soft_ends(const std::string& doc) {
    std::string t;
    for (size_t i = 0; i < doc.size(); ++i)
        if (doc[i] != '\n' || (i > 0 && doc[i - 1] == '\r')) t += doc[i];
    return t;
}

class TypingPty : public ::testing::TestWithParam<bool> {};

TEST_P(TypingPty, WordsTypedWithGapsArriveInOrder) {
    const fs::path dir = test::sample_dir("typing-pty");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "\r\n");
    std::vector<std::string> args = {"-o", "-eMEMO.DOC"};
    if (GetParam()) args.insert(args.begin(), "-a");
    std::string expected;
    {
        PtyRun run(dir, args);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for("Help!", 10000)) << "the editor did not start";
        run.pause(100);
        const char* words_env = std::getenv("QE_PTY_WORDS");
        const int words = words_env && *words_env ? std::atoi(words_env) : 250;
        uint32_t seed = GetParam() ? 11u : 7u;
        for (int i = 0; i < words; ++i) {
            const std::string w = "w" + std::to_string(i) + " ";
            expected += w;
            run.type(w);
            // Every other gap lies close to 50 ms, where ANSI mode's idle
            // work (500 polls) begins as the next word arrives.
            seed = seed * 1103515245u + 12345u;
            const int r = int(seed >> 16);
            run.pause(i % 2 ? r % 51 : 42 + r % 9);
        }
        run.pause(300);
        run.type("\x1bx"); // Alt-X: save and end the edit
        ASSERT_TRUE(run.wait_for("EXIT", 10000)) << "the menu did not come back";
        run.pause(100);
        run.type("9");
        EXPECT_EQ(run.finish(10000), 0);
    }
    const std::string saved = without_soft_ends(test::read_file(dir / "MEMO.DOC"));
    EXPECT_EQ(saved, expected + "\r\n");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Modes, TypingPty, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Ansi") : std::string("Console");
                         });

} // namespace
