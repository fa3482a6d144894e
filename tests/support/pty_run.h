// A program in a pseudo-terminal of 80x25 for tests: what it writes is read
// and kept (so it never waits for the terminal), keys are written to it.
//
//   test::PtyRun run(QE_BINARY, dir, {"-o"});   // TERM=xterm, LANG=C.UTF-8
//   run.wait_for("Selection", 10000);
//   run.type("9");
//   EXPECT_EQ(run.finish(10000), 0);
//   run.output();                              // every byte it sent
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The program in a pseudo-terminal of 80x25; what it writes is read and
// kept, so that it never waits for the terminal.
class PtyRun {
  public:
    PtyRun(const std::string& program, const std::filesystem::path& dir,
           const std::vector<std::string>& args) {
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
            std::string prog = program;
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
    // Every byte the program has written so far.
    const std::string& output() const { return out_; }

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
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            drain(20);
        }
        return true;
    }
    void type(const std::string& s) { (void)!write(master_, s.data(), s.size()); }
    // Pauses for ms while reading the output.
    void pause(int ms) { pause_us(int64_t(ms) * 1000); }
    // Pauses for us microseconds while reading the output; the end is kept to
    // the microsecond, so gaps shorter than a millisecond are what they say.
    void pause_us(int64_t us) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
        for (;;) {
            const int64_t left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     end - std::chrono::steady_clock::now())
                                     .count();
            if (left <= 0) return;
            const timespec ts{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
            pollfd p{master_, POLLIN, 0};
            if (ppoll(&p, 1, &ts, nullptr) <= 0) continue;
            char buf[65536];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return;
            out_.append(buf, size_t(n));
        }
    }
    // Waits for the exit (status, or -1 after ms).
    int finish(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            drain(10);
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    std::string out_;
};

} // namespace test
