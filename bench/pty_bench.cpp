// The whole program in an 80x25 pseudo-terminal, as a user meets it, in both
// output modes: bytes and CPU per typed character (600 characters of prose,
// each sent alone once the output has been quiet for 30 ms), a character
// typed in the middle of a line, Enter at the bottom of the window, Ctrl-End
// on a 48 KB document, F8 for a word at the end of the largest document (and
// F7 from its end for one at its start), 437
// replacements by Shift-F8, and the system calls, wake-ups and CPU of the 5 s
// after the last key (in the editor and in the menu with its clock).
// Start-up: from the fork of qe to the last byte of the first full menu
// screen, the output read until it holds the clock (the menu's last drawn
// element) and then stays quiet for 30 ms; the median of 41 runs. Peak
// memory: qe's VmHWM (peak resident set) after loading the 48 KB document and
// Ctrl-End, read just before it is killed (MB here are 1024 KB).
//
//   build/release/pty_bench            # both modes; QE_BINARY is built in
//   build/release/pty_bench -a         # ANSI mode only
//   build/release/pty_bench -e [RUNS]  # Ctrl-End alone, 48 KB and 30 KB, median of RUNS (9)
//   build/release/pty_bench -s [RUNS]  # start-up (median of RUNS, 41) and peak memory alone
//   build/release/pty_bench -f [RUNS]  # F8 (median of RUNS, 9) and 437 Shift-F8 replacements
//   build/release/pty_bench -t         # the typing figures alone
//   QE_BENCH_BINARY=old/qe pty_bench   # measures another build of qe
//
// System calls are counted with strace when it is installed and may attach.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/prose_doc.h"

namespace {

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

using test::prose;

// The program measured: QE_BENCH_BINARY when set (an older build, to compare
// with), else the one built beside this benchmark.
std::string qe_binary() {
    const char* b = std::getenv("QE_BENCH_BINARY");
    return b && *b ? b : QE_BINARY;
}

struct Qe {
    int fd = -1;
    pid_t pid = -1;
    long bytes = 0;  // read from the terminal so far
    std::string out; // the same bytes
    clk::time_point spawned, last_byte;
};

// Reads what is there, waiting up to ms for the first byte; false at end.
bool pump(Qe& q, int ms) {
    pollfd p{q.fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buf[65536];
    ssize_t n = read(q.fd, buf, sizeof buf);
    if (n <= 0) return false;
    q.bytes += n;
    q.out.append(buf, std::size_t(n));
    q.last_byte = clk::now();
    return true;
}

// Waits until the terminal has been quiet for quiet_ms.
void settle(Qe& q, int quiet_ms = 30) {
    auto quiet_since = clk::now();
    for (;;) {
        long before = q.bytes;
        if (!pump(q, quiet_ms)) return;
        if (q.bytes != before) {
            quiet_since = clk::now();
            continue;
        }
        if (clk::now() - quiet_since >= std::chrono::milliseconds(quiet_ms)) return;
    }
}

void send(Qe& q, const std::string& s) {
    (void)!write(q.fd, s.data(), s.size());
}

// Starts qe without waiting for its output.
Qe spawn(const fs::path& dir, const std::vector<std::string>& args) {
    // A killed run leaves its in-use markers behind.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".$$$") fs::remove(e.path());
    Qe q;
    q.spawned = clk::now();
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    q.pid = forkpty(&q.fd, nullptr, nullptr, &ws);
    if (q.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("COLORTERM");
        unsetenv("NO_COLOR");
        unsetenv("TMUX");
        std::vector<char*> argv;
        std::string prog = qe_binary();
        argv.push_back(prog.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    q.last_byte = clk::now();
    return q;
}

Qe start(const fs::path& dir, const std::vector<std::string>& args) {
    Qe q = spawn(dir, args);
    settle(q, 300);
    return q;
}

// Peak resident set size so far, in KB. (wait4's ru_maxrss would also count
// the forked copy of this program before the exec.)
long peak_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void stop(Qe& q) {
    kill(q.pid, SIGKILL);
    waitpid(q.pid, nullptr, 0);
    close(q.fd);
}

// CPU time of the process so far, in nanoseconds.
long long cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long on_cpu = 0;
    in >> on_cpu;
    return on_cpu;
}

long switches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long total = 0;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atol(line.c_str() + line.find(':') + 1);
    return total;
}

struct Figures {
    double bytes_mean = 0, bytes_median = 0, bytes_max = 0, mid_mean = 0, mid_median = 0;
    double cpu_us_per_char = 0;
    double enter_median = 0, enter_max = 0;
    double end_ms = 0;
    long end_bytes = 0, end_peak_kb = 0;
    double startup_ms = 0;
    double find_ms = 0, replace_ms = 0, replace_total_ms = 0, replace_cpu_ms = 0;
    long find_bytes = 0, replace_bytes = 0;
    int replaced = 0;
    long idle_syscalls = -1;
    std::string idle_detail;
    double idle_cpu_pct = 0, menu_cpu_pct = 0;
    long idle_wakeups = 0, menu_wakeups = 0;
    long menu_syscalls = -1;
};

double median(std::vector<long> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}

double mean(const std::vector<long>& v) {
    if (v.empty()) return 0;
    long s = 0;
    for (long x : v)
        s += x;
    return double(s) / double(v.size());
}

// Types s one character at a time, each once the terminal is quiet.
std::vector<long> type_slowly(Qe& q, const std::string& s) {
    std::vector<long> per;
    for (char c : s) {
        long before = q.bytes;
        send(q, std::string(1, c));
        settle(q);
        per.push_back(q.bytes - before);
    }
    return per;
}

// The 5 s after the last key: strace's count of system calls, and the CPU
// and wake-ups (context switches) of seconds 2 to 5.
void idle_figures(Qe& q, long& calls, std::string& detail, double& cpu_pct, long& wakeups) {
    char cmd[256];
    std::snprintf(cmd, sizeof cmd, "timeout -s INT 5 strace -q -c -p %d -o /dev/stdout 2>&1",
                  int(q.pid));
    FILE* p = popen(cmd, "r");
    usleep(2'000'000);
    long long c0 = cpu_ns(q.pid);
    long w0 = switches(q.pid);
    usleep(3'000'000);
    long long c1 = cpu_ns(q.pid);
    long w1 = switches(q.pid);
    cpu_pct = double(c1 - c0) / 3e9 * 100.0;
    wakeups = w1 - w0;
    calls = -1;
    detail.clear();
    if (p) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) {
            double pct, secs;
            long usecs, n, errors;
            char name[64];
            if (std::sscanf(line, "%lf %lf %ld %ld %ld %63s", &pct, &secs, &usecs, &n, &errors,
                            name) == 6 ||
                std::sscanf(line, "%lf %lf %ld %ld %63s", &pct, &secs, &usecs, &n, name) == 5) {
                if (std::strcmp(name, "total") == 0)
                    calls = n;
                else
                    detail += std::string(" ") + name + "=" + std::to_string(n);
            }
        }
        pclose(p);
    }
    // strace missing or not allowed to attach: none counted.
}

std::string make_doc(const fs::path& dir, std::size_t size = 48'000) {
    std::ofstream(dir / "BIG.DOC", std::ios::binary) << test::prose_doc(size);
    return "BIG.DOC";
}

// qe editing the document `name` of dir, its screen settled.
Qe edit(const std::vector<std::string>& base, const fs::path& dir, const std::string& name,
        int quiet_ms) {
    std::vector<std::string> args = base;
    args.push_back("-e" + name);
    Qe q = start(dir, args);
    settle(q, quiet_ms);
    return q;
}

// Sends a key and waits until the terminal has been quiet for quiet_ms: the
// time from the key to the last byte, in ms, and the bytes it brought.
double timed_key(Qe& q, const std::string& key, int quiet_ms, long& bytes) {
    long before = q.bytes;
    auto t0 = clk::now();
    send(q, key);
    settle(q, quiet_ms);
    bytes = q.bytes - before;
    return std::chrono::duration<double, std::milli>(q.last_byte - t0).count();
}

// Ctrl-End on a fresh edit of a document of about size bytes: the time from
// the key to the last byte the terminal received, the bytes, and qe's peak
// memory after it.
void ctrl_end(const std::vector<std::string>& base, const fs::path& dir, std::size_t size,
              double& ms, long& bytes, long& peak) {
    Qe q = edit(base, dir, make_doc(dir, size), 200);
    ms = timed_key(q, "\033[1;5F", 100, bytes);
    peak = peak_kb(q.pid);
    stop(q);
}

// Presses of the search keys in xterm's encoding.
constexpr const char* f7 = "\033[18~";
constexpr const char* f8 = "\033[19~";
constexpr const char* shift_f8 = "\033[19;2~";

// The document of the find: prose_doc of about size bytes, a word found
// nowhere else on a line of its own at its end.
std::string make_find_doc(const fs::path& dir, std::size_t size) {
    std::string d = test::prose_doc(size);
    d.insert(d.size() - 1, "Zanzibar\r\n");
    std::ofstream(dir / "FIND.DOC", std::ios::binary) << d;
    return "FIND.DOC";
}

// The largest documents of the find in each mode (the ANSI shadow screen
// takes its room from the text store's heap).
std::size_t find_doc_size(bool ansi) {
    return ansi ? 51'000 : 57'000;
}

// A find for "Zanzibar" in the document `name`, from a fresh edit after the
// keys `before`: the time from the find key that ends the pattern to the
// last byte the terminal received, and the bytes. The median of runs.
void time_find(const std::vector<std::string>& base, const fs::path& dir, const std::string& name,
               const std::string& before, const char* key, int runs, double& ms, long& bytes) {
    std::vector<double> times;
    std::vector<long> sent;
    for (int i = 0; i < runs; ++i) {
        Qe q = edit(base, dir, name, 100);
        if (!before.empty()) {
            send(q, before);
            settle(q, 100);
        }
        send(q, std::string(key) + "Zanzibar");
        settle(q, 50);
        long b = 0;
        times.push_back(timed_key(q, key, 100, b));
        sent.push_back(b);
        stop(q);
    }
    std::sort(times.begin(), times.end());
    ms = times[times.size() / 2];
    bytes = long(median(sent));
}

// F8 for the word at the end, from the document's start.
void find_at_end(const std::vector<std::string>& base, const fs::path& dir, std::size_t size,
                 int runs, double& ms, long& bytes) {
    time_find(base, dir, make_find_doc(dir, size), "", f8, runs, ms, bytes);
}

// F7 for a word on the first line, from the end of a document of the same
// size (reached by Ctrl-End first, so the scan back lays out no new line).
void find_at_start(const std::vector<std::string>& base, const fs::path& dir, std::size_t size,
                   int runs, double& ms, long& bytes) {
    std::string d = test::prose_doc(size);
    d.insert(0, "Zanzibar\r\n");
    std::ofstream(dir / "BACK.DOC", std::ios::binary) << d;
    time_find(base, dir, "BACK.DOC", "\033[1;5F", f7, runs, ms, bytes);
}

std::size_t count_of(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// "the" replaced by "thy", occurrence after occurrence, by Shift-F8 taking
// both fields as they stand (the first time typed): for each, the time from
// the key that accepts the replacement to the last byte the terminal
// received (mean and sum), and qe's CPU time for all the keys of all the
// replacements. The document holds `wanted` occurrences.
void replace_each(const std::vector<std::string>& base, const fs::path& dir, int wanted,
                  double& mean_ms, double& total_ms, long& bytes_each, int& done, double& cpu_ms) {
    std::string d;
    for (std::size_t size = 1'000; count_of(d, "the") < std::size_t(wanted); size += 500)
        d = test::prose_doc(size);
    std::ofstream(dir / "REPL.DOC", std::ios::binary) << d;
    Qe q = edit(base, dir, "REPL.DOC", 100);
    std::vector<double> times;
    std::vector<long> sent;
    const long long cpu0 = cpu_ns(q.pid);
    for (int i = 0; i < wanted; ++i) {
        // The dialogue's keys; the last one starts the search.
        send(q, i == 0 ? std::string(shift_f8) + "the" + shift_f8 + "thy"
                       : std::string(shift_f8) + shift_f8);
        settle(q, 20);
        long b = 0;
        times.push_back(timed_key(q, shift_f8, 30, b));
        sent.push_back(b);
    }
    cpu_ms = double(cpu_ns(q.pid) - cpu0) / 1e6;
    stop(q);
    done = int(times.size());
    total_ms = 0;
    for (double t : times)
        total_ms += t;
    mean_ms = times.empty() ? 0 : total_ms / double(times.size());
    bytes_each = long(median(sent));
}

// The arguments of qe in either output mode.
std::vector<std::string> mode_args(bool ansi) {
    std::vector<std::string> base = {"-o"};
    if (ansi) base.insert(base.begin(), "-a");
    return base;
}

// Ctrl-End alone, runs times in each mode and for each size: the median.
void ctrl_end_only(const fs::path& dir, int runs) {
    for (bool ansi : {false, true})
        for (std::size_t size : {std::size_t(48'000), std::size_t(30'000)}) {
            std::vector<std::string> base = mode_args(ansi);
            std::vector<double> times;
            std::vector<long> sent;
            for (int i = 0; i < runs; ++i) {
                double ms = 0;
                long bytes = 0, peak = 0;
                ctrl_end(base, dir, size, ms, bytes, peak);
                times.push_back(ms);
                sent.push_back(bytes);
            }
            std::sort(times.begin(), times.end());
            std::printf("%s mode, Ctrl-End on a %zu KB document: %.2f ms median (%.2f-%.2f), "
                        "%.0f bytes median\n",
                        ansi ? "ANSI" : "console", size / 1000, times[times.size() / 2],
                        times.front(), times.back(), median(sent));
        }
}

// The time from the fork of qe to the last byte of its first menu screen:
// the output is read until it holds the clock ("am " or "pm " and the year), drawn
// last, and then stays quiet for 30 ms. The median of runs starts.
double startup_ms(const std::vector<std::string>& base, const fs::path& dir, int runs) {
    std::time_t now = std::time(nullptr);
    std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Qe q = spawn(dir, base);
        while (q.out.find("am " + year) == std::string::npos &&
               q.out.find("pm " + year) == std::string::npos && pump(q, 1000) &&
               clk::now() - q.spawned < std::chrono::seconds(5)) {
        }
        settle(q);
        times.push_back(std::chrono::duration<double, std::milli>(q.last_byte - q.spawned).count());
        stop(q);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Start-up and peak memory (the median of 5 Ctrl-End runs) alone, in each mode.
void startup_only(const fs::path& dir, int runs) {
    for (bool ansi : {false, true}) {
        std::vector<std::string> base = mode_args(ansi);
        std::vector<long> peaks;
        for (int i = 0; i < 5; ++i) {
            double ms = 0;
            long bytes = 0, peak = 0;
            ctrl_end(base, dir, 48'000, ms, bytes, peak);
            peaks.push_back(peak);
        }
        double peak = median(peaks);
        std::printf("%s mode: start-up to the first menu screen %.2f ms median of %d; peak "
                    "memory after Ctrl-End on a 48 KB document %.2f MB (%.0f KB) median of 5\n",
                    ansi ? "ANSI" : "console", startup_ms(base, dir, runs), runs, peak / 1024.0,
                    peak);
    }
}

// The find and the replacements alone, in each mode.
void find_only(const fs::path& dir, int runs) {
    for (bool ansi : {false, true}) {
        std::vector<std::string> base = mode_args(ansi);
        double ms = 0, mean_ms = 0, total_ms = 0, cpu_ms = 0;
        long bytes = 0, each = 0;
        int done = 0;
        find_at_end(base, dir, find_doc_size(ansi), runs, ms, bytes);
        double back_ms = 0;
        long back_bytes = 0;
        find_at_start(base, dir, find_doc_size(ansi), runs, back_ms, back_bytes);
        replace_each(base, dir, 437, mean_ms, total_ms, each, done, cpu_ms);
        std::printf("%s mode: F8 for the last word of a %zu KB document %.2f ms median of %d, "
                    "%ld bytes; F7 from its end for the first word %.2f ms median, %ld bytes; %d "
                    "replacements by Shift-F8 %.2f ms each (mean, %.1f ms in all), "
                    "%.2f ms CPU in all, %ld bytes each (median)\n",
                    ansi ? "ANSI" : "console", find_doc_size(ansi) / 1000, ms, runs, bytes, back_ms,
                    back_bytes, done, mean_ms, total_ms, cpu_ms, each);
    }
}

// Typing: 600 characters of prose into a new document, the idle seconds
// after them unless typing_only, Enter at the bottom of the window and 100
// characters typed mid-line.
void typing(bool ansi, const fs::path& dir, Figures& f, bool typing_only) {
    std::vector<std::string> base = mode_args(ansi);

    // Typing into a new document.
    std::ofstream(dir / "TYPE.DOC", std::ios::binary) << "\x1a"; // an empty document
    std::vector<std::string> args = base;
    args.push_back("-eTYPE.DOC");
    Qe q = start(dir, args);
    std::string text;
    while (text.size() < 600)
        text += prose;
    text.resize(600);
    long long cpu0 = cpu_ns(q.pid);
    std::vector<long> per = type_slowly(q, text);
    long long cpu1 = cpu_ns(q.pid);
    f.bytes_mean = mean(per);
    f.bytes_median = median(per);
    f.bytes_max = double(*std::max_element(per.begin(), per.end()));
    f.cpu_us_per_char = double(cpu1 - cpu0) / 1000.0 / double(per.size());
    if (!typing_only)
        idle_figures(q, f.idle_syscalls, f.idle_detail, f.idle_cpu_pct, f.idle_wakeups);

    // Enter at the editing line (the bottom of the window): the window moves.
    std::vector<long> enters = type_slowly(q, "\r\r\r\r\r\r\r\r\r\r");
    f.enter_median = median(enters);
    f.enter_max = double(*std::max_element(enters.begin(), enters.end()));

    // Mid-line: back into the prose, two lines up and 30 cells left.
    send(q, "\033[A\033[A");
    settle(q);
    for (int i = 0; i < 30; ++i)
        send(q, "\033[D");
    settle(q);
    std::vector<long> mid = type_slowly(q, std::string(prose).substr(0, 100));
    f.mid_mean = mean(mid);
    f.mid_median = median(mid);
    stop(q);
}

// The typing figures alone, in each mode.
void typing_only(const fs::path& dir) {
    for (bool ansi : {false, true}) {
        Figures f;
        typing(ansi, dir, f, true);
        std::printf("%s mode: bytes per typed character %.1f mean, %.0f median, %.0f largest; "
                    "mid-line %.1f mean; CPU per typed character %.3f ms; Enter %.0f bytes "
                    "median\n",
                    ansi ? "ANSI" : "console", f.bytes_mean, f.bytes_median, f.bytes_max,
                    f.mid_mean, f.cpu_us_per_char / 1000.0, f.enter_median);
    }
}

Figures run_mode(bool ansi, const fs::path& dir) {
    Figures f;
    std::vector<std::string> base = mode_args(ansi);
    typing(ansi, dir, f, false);
    ctrl_end(base, dir, 48'000, f.end_ms, f.end_bytes, f.end_peak_kb);
    f.startup_ms = startup_ms(base, dir, 41);
    find_at_end(base, dir, find_doc_size(ansi), 9, f.find_ms, f.find_bytes);
    double mean_ms = 0;
    replace_each(base, dir, 437, mean_ms, f.replace_total_ms, f.replace_bytes, f.replaced,
                 f.replace_cpu_ms);
    f.replace_ms = mean_ms;

    // The menu with its clock.
    Qe q = start(dir, base);
    settle(q, 200);
    std::string menu_detail;
    idle_figures(q, f.menu_syscalls, menu_detail, f.menu_cpu_pct, f.menu_wakeups);
    stop(q);
    return f;
}

void report(const char* mode, const Figures& f) {
    std::printf("%s mode\n", mode);
    std::printf("  bytes per typed character: %.1f mean, %.0f median, %.0f largest\n", f.bytes_mean,
                f.bytes_median, f.bytes_max);
    std::printf("  bytes per character typed mid-line: %.1f mean, %.0f median\n", f.mid_mean,
                f.mid_median);
    std::printf("  CPU per typed character: %.3f ms\n", f.cpu_us_per_char / 1000.0);
    std::printf("  Enter that moves the window: %.0f bytes median, %.0f largest\n", f.enter_median,
                f.enter_max);
    std::printf("  Ctrl-End on a 48 KB document: %.2f ms to the last byte, %ld bytes\n", f.end_ms,
                f.end_bytes);
    std::printf("  peak memory after it: %.2f MB (%ld KB)\n", double(f.end_peak_kb) / 1024.0,
                f.end_peak_kb);
    std::printf("  start-up to the first menu screen: %.2f ms median of 41\n", f.startup_ms);
    std::printf("  F8 for the last word of a %zu KB document: %.2f ms median of 9, %ld bytes\n",
                find_doc_size(std::strcmp(mode, "ANSI") == 0) / 1000, f.find_ms, f.find_bytes);
    std::printf("  %d replacements by Shift-F8: %.2f ms each (mean), %.1f ms in all, %.2f ms CPU "
                "in all, %ld bytes each (median)\n",
                f.replaced, f.replace_ms, f.replace_total_ms, f.replace_cpu_ms, f.replace_bytes);
    if (f.idle_syscalls >= 0)
        std::printf("  system calls in the 5 s after the last key: %ld (%s )\n", f.idle_syscalls,
                    f.idle_detail.c_str());
    else
        std::printf("  system calls in the 5 s after the last key: not counted (no strace)\n");
    std::printf("  idle 2-5 s after the last key: editor %.4f %% CPU, %ld wake-ups; menu %.4f %% "
                "CPU, %ld wake-ups",
                f.idle_cpu_pct, f.idle_wakeups, f.menu_cpu_pct, f.menu_wakeups);
    if (f.menu_syscalls >= 0) std::printf(", menu %ld system calls in 5 s", f.menu_syscalls);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    bool only_ansi = argc > 1 && std::strcmp(argv[1], "-a") == 0;
    bool only_console = argc > 1 && std::strcmp(argv[1], "-c") == 0;
    bool only_end = argc > 1 && std::strcmp(argv[1], "-e") == 0;
    bool only_startup = argc > 1 && std::strcmp(argv[1], "-s") == 0;
    bool only_find = argc > 1 && std::strcmp(argv[1], "-f") == 0;
    bool only_typing = argc > 1 && std::strcmp(argv[1], "-t") == 0;
    char tmpl[] = "/tmp/qe-pty-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    fs::path dir = tmpl;
    fs::copy(fs::path(__FILE__).parent_path().parent_path() / "sample", dir);
    if (only_end) {
        ctrl_end_only(dir, argc > 2 ? std::max(1, std::atoi(argv[2])) : 9);
        fs::remove_all(dir);
        return 0;
    }
    if (only_typing) {
        typing_only(dir);
        fs::remove_all(dir);
        return 0;
    }
    if (only_find) {
        find_only(dir, argc > 2 ? std::max(1, std::atoi(argv[2])) : 9);
        fs::remove_all(dir);
        return 0;
    }
    if (only_startup) {
        startup_only(dir, argc > 2 ? std::max(1, std::atoi(argv[2])) : 41);
        fs::remove_all(dir);
        return 0;
    }
    if (!only_ansi) report("console", run_mode(false, dir));
    if (!only_console) report("ANSI", run_mode(true, dir));
    fs::remove_all(dir);
    return 0;
}
