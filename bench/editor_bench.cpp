// Editor benchmarks: a paste of 10,000 characters taken in by the typing
// burst until the screen is up to date (the editor's first empty poll), and
// the bytes that reach the terminal per typed character, from the console
// presenter and in ANSI mode.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/menu.h"
#include "app/settings.h"
#include "commands/edit_loop.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/param_file.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "term/presenter.h"
#include "term/shadow.h"
#include "term/tty.h"
#include "text/store.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// The keys of one run, DOS bytes (-1 an empty poll), and what the empty
// polls do: mark the end of the paste, or measure a frame.
struct Script {
    std::vector<int> bytes;
    size_t at = 0;
    int empty_seen = 0;
    clock_type::time_point start, settled;
    bool measure_frames = false;
    size_t frame_bytes = 0;
    bool leaving = false;
};
Script script;

int scripted_key() {
    if (script.at == 0) script.start = clock_type::now();
    if (script.at < script.bytes.size()) {
        const int b = script.bytes[script.at++];
        if (b < 0) {
            // The first empty poll ends the burst; at the second the editor has
            // laid out and painted what came in and waits for the next key.
            if (++script.empty_seen == 2) script.settled = clock_type::now();
            if (script.measure_frames) {
                std::size_t n = 0;
                term::present_frame(80, 25, n);
                script.frame_bytes += n;
            }
        }
        return b;
    }
    // Quit the edit: Alt-Q, Y.
    script.leaving = true;
    static const int quit[] = {0, 0x10, 'y'};
    static int q = 0;
    const int b = quit[q];
    q = (q + 1) % 3;
    return b;
}

size_t ansi_bytes = 0;
void count_ansi(const char*, std::size_t n) {
    ansi_bytes += n;
}

// A program state as start-up leaves it, in a copy of the sample directory.
void fresh_program(bool ansi) {
    static fs::path dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/qe-editor-bench-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        fs::copy(fs::path(__FILE__).parent_path().parent_path() / "sample", dir);
        fs::current_path(dir);
        platform::dos_reset_drives();
    }
    core::settings = core::Settings{};
    app::set_window_top(0);
    core::settings.audio_off = 1;
    core::settings.ansi_mode = ansi ? 1 : 0;
    core::params = core::Params{};
    platform::near_heap_init();
    text::store.text_buf = 0; // the heap was made again: the old store is gone
    if (ansi) {
        term::tty_info.utf8 = 1;
        term::alloc_shadow();
        core::settings.shadow_made = 1;
        term::backend.ansi_sink = count_ansi;
    }
    docs::set_glyphs();
    text::set_buf();
    text::null_buf();
    app::install_hooks();
    term::backend.kbd_source = scripted_key;
    term::key_state.pending_key = 0;
}

void end_program() {
    term::backend.kbd_source = nullptr;
    if (core::settings.shadow_made) {
        term::free_shadow();
        core::settings.shadow_made = 0;
    }
    term::ansi_flush();
    term::backend.ansi_sink = nullptr;
}

// Words and paragraphs, as a paste of ordinary text brings them.
std::vector<int> paste(size_t n) {
    static const char* words[] = {"the", "letter", "of",  "March", "arrived", "with",
                                  "a",   "parcel", "and", "two",   "books",   "today"};
    std::vector<int> out;
    unsigned w = 0, in_para = 0;
    while (out.size() < n) {
        for (const char* p = words[w++ % 12]; *p && out.size() < n; ++p)
            out.push_back(static_cast<unsigned char>(*p));
        if (out.size() < n) out.push_back(++in_para % 60 == 0 ? '\r' : ' ');
    }
    return out;
}

void BM_Paste10000(benchmark::State& state) {
    for (auto _ : state) {
        fresh_program(false);
        script = Script{};
        script.bytes = paste(10000);
        script.bytes.push_back(-1);
        script.bytes.push_back(-1);
        commands::run_editor(0);
        const double s = std::chrono::duration<double>(script.settled - script.start).count();
        state.SetIterationTime(s);
        end_program();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Paste10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Typing one character at a time, with a poll (and a frame) after each.
std::vector<int> typing(size_t n) {
    std::vector<int> out;
    for (int c : paste(n)) {
        out.push_back(c);
        out.push_back(-1);
    }
    return out;
}

void BM_PresenterBytesPerChar(benchmark::State& state) {
    const size_t n = 2000;
    size_t bytes = 0, chars = 0;
    for (auto _ : state) {
        fresh_program(false);
        term::presenter_reset();
        std::size_t first = 0;
        term::present_frame(80, 25, first); // the screen before typing
        script = Script{};
        script.bytes = {-1};
        const std::vector<int> t = typing(n);
        script.bytes.insert(script.bytes.end(), t.begin(), t.end());
        script.measure_frames = true;
        commands::run_editor(0);
        bytes += script.frame_bytes;
        chars += n;
        end_program();
    }
    state.counters["bytes_per_char"] = double(bytes) / double(chars);
}
BENCHMARK(BM_PresenterBytesPerChar)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnsiBytesPerChar(benchmark::State& state) {
    const size_t n = 2000;
    size_t bytes = 0, chars = 0;
    for (auto _ : state) {
        fresh_program(true);
        script = Script{};
        const std::vector<int> t = typing(n);
        script.bytes = {-1};
        script.bytes.insert(script.bytes.end(), t.begin(), t.end());
        ansi_bytes = 0;
        commands::run_editor(0);
        term::ansi_flush();
        const size_t with_typing = ansi_bytes;
        // The opening screen is not counted: less the bytes of an empty run.
        fresh_program(true);
        script = Script{};
        script.bytes = {-1};
        ansi_bytes = 0;
        commands::run_editor(0);
        term::ansi_flush();
        bytes += with_typing - ansi_bytes;
        chars += n;
        end_program();
    }
    state.counters["bytes_per_char"] = double(bytes) / double(chars);
}
BENCHMARK(BM_AnsiBytesPerChar)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
