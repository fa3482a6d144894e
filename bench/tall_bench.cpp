// Bytes per key at every screen height, in console mode and in ANSI mode
// (-a): qe in a pseudo-terminal of 80x25, 120x40 and 80x50 has 600
// characters of prose typed into
// a new document (each sent alone once the output has been quiet for 30 ms),
// then Enter at the bottom of the window ten times, then 100 characters in
// the middle of a line. A taller window must not make a typed character
// dearer: its bytes stay within 10 % of 80x25's in the same mode.
//
//   build/release/tall_bench            # QE_BINARY is built in
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/prose_doc.h"

namespace {

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

// qe in its terminal and the bytes read from it.
struct Run {
    int fd = -1;
    pid_t pid = -1;
    long bytes = 0;
};

// Reads until the terminal has been quiet for quiet_ms.
void settle(Run& r, int quiet_ms = 30) {
    auto quiet_since = clk::now();
    for (;;) {
        pollfd p{r.fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) > 0) {
            char buf[65536];
            const ssize_t n = read(r.fd, buf, sizeof buf);
            if (n <= 0) return;
            r.bytes += n;
            quiet_since = clk::now();
            continue;
        }
        if (clk::now() - quiet_since >= std::chrono::milliseconds(quiet_ms)) return;
    }
}

void send(Run& r, const std::string& s) {
    (void)!write(r.fd, s.data(), s.size());
}

Run start(const fs::path& dir, int cols, int rows, bool ansi) {
    Run r;
    winsize ws{};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(cols);
    r.pid = forkpty(&r.fd, nullptr, nullptr, &ws);
    if (r.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("COLORTERM");
        unsetenv("NO_COLOR");
        unsetenv("TMUX");
        if (ansi)
            execl(QE_BINARY, QE_BINARY, "-a", "-o", "-eTYPE.DOC", static_cast<char*>(nullptr));
        else
            execl(QE_BINARY, QE_BINARY, "-o", "-eTYPE.DOC", static_cast<char*>(nullptr));
        _exit(127);
    }
    settle(r, 300);
    return r;
}

std::vector<long> type_slowly(Run& r, const std::string& s) {
    std::vector<long> per;
    for (char c : s) {
        const long before = r.bytes;
        send(r, std::string(1, c));
        settle(r);
        per.push_back(r.bytes - before);
    }
    return per;
}

double mean(const std::vector<long>& v) {
    long s = 0;
    for (long x : v)
        s += x;
    return v.empty() ? 0 : double(s) / double(v.size());
}

double median(std::vector<long> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}

struct Figures {
    double typed_mean, typed_median, enter_median, mid_mean;
};

Figures measure(const fs::path& dir, int cols, int rows, bool ansi) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".$$$") fs::remove(e.path());
    std::ofstream(dir / "TYPE.DOC", std::ios::binary) << "\x1a";
    Run r = start(dir, cols, rows, ansi);
    std::string text;
    while (text.size() < 600)
        text += test::prose;
    text.resize(600);
    Figures f{};
    const std::vector<long> typed = type_slowly(r, text);
    f.typed_mean = mean(typed);
    f.typed_median = median(typed);
    f.enter_median = median(type_slowly(r, "\r\r\r\r\r\r\r\r\r\r"));
    send(r, "\033[A\033[A");
    settle(r);
    for (int i = 0; i < 30; ++i)
        send(r, "\033[D");
    settle(r);
    f.mid_mean = mean(type_slowly(r, std::string(test::prose).substr(0, 100)));
    kill(r.pid, SIGKILL);
    waitpid(r.pid, nullptr, 0);
    close(r.fd);
    return f;
}

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("qe-tall-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy(fs::path(__FILE__).parent_path().parent_path() / "sample", dir);
    struct Size {
        int cols, rows;
    } sizes[] = {{80, 25}, {120, 40}, {80, 50}};
    int worst = 0;
    for (const bool ansi : {false, true}) {
        Figures base{};
        for (const Size s : sizes) {
            const Figures f = measure(dir, s.cols, s.rows, ansi);
            if (s.rows == 25) base = f;
            const double ratio = base.typed_mean > 0 ? f.typed_mean / base.typed_mean : 0;
            std::printf("%s %dx%d: typed %.1f bytes mean (%.0f median, %.0f%% of 80x25), Enter "
                        "%.0f median, mid-line %.1f mean\n",
                        ansi ? "ANSI   " : "console", s.cols, s.rows, f.typed_mean, f.typed_median,
                        100.0 * ratio, f.enter_median, f.mid_mean);
            if (ratio > 1.10) worst = 1;
        }
    }
    fs::remove_all(dir);
    return worst;
}
