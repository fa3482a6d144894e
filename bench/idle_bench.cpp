// Idle pacing of the console keyboard, measured on a pseudo-terminal that
// stands in for the user's terminal: how soon a key written in a deep idle
// state is seen, how long a reader waits for a due moment of 1,000 and
// 10,000 polls and what time it is credited, and the CPU and wake-ups of a
// reader with nothing due.
#include "term/kbd_device.h"
#include "term/keyboard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

int master_fd = -1;

// Makes a raw pseudo-terminal the program's standard input, once.
bool open_pty() {
    if (master_fd >= 0) return true;
    int slave;
    if (openpty(&master_fd, &slave, nullptr, nullptr, nullptr) != 0) return false;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    dup2(slave, 0);
    close(slave);
    return true;
}

// Reads the key the test just typed, so the keyboard has left any idleness.
void take_key(char key) {
    if (write(master_fd, &key, 1) != 1) return;
    while (term::dos_key_in() < 0) {
    }
}

// Waits without a key for the given time, as a reader whose next due moment
// is the end of that time.
void idle_for(std::chrono::milliseconds d) {
    auto end = clock_type::now() + d;
    for (auto now = clock_type::now(); now < end; now = clock_type::now()) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now).count();
        term::kbd_due_polls(uint32_t(left / 100));
        term::dos_key_in();
    }
}

double cpu_seconds() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// A key written after the given idle time, measured from write to dos_key_in.
void key_latency(benchmark::State& state) {
    if (!open_pty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    auto idle = std::chrono::milliseconds(state.range(0));
    double worst = 0, sum = 0;
    for (auto _ : state) {
        take_key('k');
        idle_for(idle);
        clock_type::time_point sent;
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
            sent = clock_type::now();
            char c = 'x';
            if (write(master_fd, &c, 1) != 1) sent = {};
        });
        int b;
        while ((b = term::dos_key_in()) < 0) {
        }
        auto seen = clock_type::now();
        typist.join();
        double s = std::chrono::duration<double>(seen - sent).count();
        state.SetIterationTime(s);
        sum += s;
        if (s > worst) worst = s;
    }
    state.counters["mean_us"] = sum / double(state.iterations()) * 1e6;
    state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(key_latency)
    ->Arg(0)
    ->Arg(500)
    ->Arg(2500)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A lone Escape: it is delivered once the input has been silent for the
// decoder's timeout, which tells it from the start of a key sequence.
void escape_delay(benchmark::State& state) {
    if (!open_pty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    double sum = 0;
    for (auto _ : state) {
        take_key('k');
        idle_for(std::chrono::milliseconds(100));
        char esc = 0x1B;
        auto sent = clock_type::now();
        if (write(master_fd, &esc, 1) != 1) break;
        while (term::dos_key_in() != 0x1B) {
        }
        double s = std::chrono::duration<double>(clock_type::now() - sent).count();
        state.SetIterationTime(s);
        sum += s;
    }
    state.counters["mean_ms"] = sum / double(state.iterations()) * 1e3;
}
BENCHMARK(escape_delay)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A reader waits for a due moment 1,000 and 10,000 polls away: the time it
// waits, the polls' worth of time it is credited and the polls it makes.
void due_wait(benchmark::State& state) {
    if (!open_pty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const uint32_t due = uint32_t(state.range(0));
    double waited = 0, credit = 0, polls = 0;
    for (auto _ : state) {
        take_key('k');
        term::kbd_idle_credit();
        auto start = clock_type::now();
        uint64_t got = 0;
        long n = 0;
        while (got < due) {
            term::kbd_due_polls(uint32_t(due - got));
            term::dos_key_in();
            got += term::kbd_idle_credit();
            ++n;
        }
        double s = std::chrono::duration<double>(clock_type::now() - start).count();
        state.SetIterationTime(s);
        waited += s;
        credit += double(got);
        polls += double(n);
    }
    const double it = double(state.iterations());
    state.counters["waited_ms"] = waited / it * 1e3;
    state.counters["credit_polls"] = credit / it;
    state.counters["polls_made"] = polls / it;
}
BENCHMARK(due_wait)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// A reader with nothing due, from 2 s after the last key to a key 4 s later:
// the CPU it uses and how often its poll returns without a key.
void idle_cpu(benchmark::State& state) {
    if (!open_pty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    double percent = 0, rate = 0;
    for (auto _ : state) {
        take_key('k');
        idle_for(std::chrono::milliseconds(2000));
        std::thread typist([] {
            std::this_thread::sleep_for(std::chrono::seconds(4));
            char c = 'x';
            (void)!write(master_fd, &c, 1);
        });
        double cpu0 = cpu_seconds();
        auto start = clock_type::now();
        long empty = 0;
        while (term::dos_key_in() < 0)
            ++empty;
        double wall = std::chrono::duration<double>(clock_type::now() - start).count();
        typist.join();
        percent = (cpu_seconds() - cpu0) / wall * 100;
        rate = double(empty) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["empty_polls_per_s"] = rate;
}
BENCHMARK(idle_cpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
