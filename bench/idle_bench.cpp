// Idle pacing of the console keyboard, measured on a pseudo-terminal that
// stands in for the user's terminal: how soon a key written in a deep idle
// state is seen, how long 1,000 and 10,000 empty polls take after a key, and
// the CPU that polling costs after 2 s without a key.
#include "term/kbd_device.h"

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

// Polls without a key for the given time.
void idle_for(std::chrono::milliseconds d) {
    auto end = clock_type::now() + d;
    while (clock_type::now() < end)
        term::dos_key_in();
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

// Time taken by the first 1,000 and 10,000 empty polls after a key.
void empty_poll_pace(benchmark::State& state) {
    if (!open_pty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    double t1000 = 0, t10000 = 0;
    for (auto _ : state) {
        take_key('k');
        auto start = clock_type::now();
        clock_type::time_point at1000;
        for (int n = 1; n <= 10000; ++n) {
            if (term::dos_key_in() >= 0) --n;
            if (n == 1000) at1000 = clock_type::now();
        }
        auto end = clock_type::now();
        t1000 += std::chrono::duration<double>(at1000 - start).count();
        t10000 += std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["polls_1000_ms"] = t1000 / double(state.iterations()) * 1e3;
    state.counters["polls_10000_ms"] = t10000 / double(state.iterations()) * 1e3;
}
BENCHMARK(empty_poll_pace)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU used by a program that keeps polling, from 2 s after the last key on.
void idle_cpu(benchmark::State& state) {
    if (!open_pty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    double percent = 0, rate = 0;
    for (auto _ : state) {
        take_key('k');
        idle_for(std::chrono::milliseconds(2000));
        double cpu0 = cpu_seconds();
        auto start = clock_type::now();
        long polls = 0;
        while (clock_type::now() - start < std::chrono::seconds(4)) {
            term::dos_key_in();
            ++polls;
        }
        double wall = std::chrono::duration<double>(clock_type::now() - start).count();
        percent = (cpu_seconds() - cpu0) / wall * 100;
        rate = double(polls) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["polls_per_s"] = rate;
}
BENCHMARK(idle_cpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
