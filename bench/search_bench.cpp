// Search benchmarks, the editor running in the process on a scripted
// keyboard: a forward search for a missing pattern through a full 48 KiB
// document (from the key that ends the pattern until the editor polls for
// its next key), and one word replaced 500 times, command after command.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/doccmds.h"
#include "app/hooks.h"
#include "app/menu.h"
#include "app/settings.h"
#include "bench/edit_setup.h"
#include "commands/edit_loop.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/param_file.h"
#include "editor/cursor.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/keyboard.h"
#include "text/store.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// DOS bytes of the keys (-1 an empty poll). Timing starts when the byte at
// mark_at is handed out and stops at the first empty poll after it that is
// not a look-ahead (the editor waits for a key again).
struct Keys {
    std::vector<int> bytes;
    size_t at = 0;
    size_t mark_at = 0;
    clock_type::time_point start, stop;
    bool stopped = false;
};
Keys keys;

int scripted() {
    if (keys.at < keys.bytes.size()) {
        if (keys.at == keys.mark_at) keys.start = clock_type::now();
        const int b = keys.bytes[keys.at++];
        return b;
    }
    if (!keys.stopped && !term::key_state.kbd_peek) {
        keys.stop = clock_type::now();
        keys.stopped = true;
    }
    // Leave: Alt-Q, Y.
    static const int quit[] = {0, 0x10, 'y'};
    static int q = 0;
    const int b = quit[q];
    q = (q + 1) % 3;
    return b;
}

void add_key(std::vector<int>& v, int scan) {
    v.push_back(0);
    v.push_back(scan);
}

// Loads name into a program state as start-up leaves it.
void open_doc(const std::string& name, const std::string& bytes) {
    bench::open_for_edit("search", name, bytes, scripted);
}

// Paragraphs of ordinary words, n bytes in all.
std::string words(size_t n, const char* every_tenth) {
    static const char* w[] = {"the", "letter", "of",  "March", "arrived", "with",
                              "a",   "parcel", "and", "two",   "books"};
    std::string s;
    for (unsigned i = 0; s.size() < n; ++i) {
        s += i % 10 == 9 && every_tenth ? every_tenth : w[i % 11];
        s += i % 60 == 59 ? "\r\n" : " ";
    }
    s.resize(n);
    return s;
}

void BM_MissingPatternThroughFull48KiB(benchmark::State& state) {
    const std::string doc = words(48 * 1024 - 64, nullptr);
    for (auto _ : state) {
        open_doc("FULL.DOC", doc);
        keys = Keys{};
        add_key(keys.bytes, 0x42); // F8
        for (char c : std::string("zebra"))
            keys.bytes.push_back(c);
        keys.mark_at = keys.bytes.size();
        add_key(keys.bytes, 0x42);
        commands::run_editor(0);
        state.SetIterationTime(std::chrono::duration<double>(keys.stop - keys.start).count());
        term::backend.kbd_source = nullptr;
    }
    state.counters["doc_bytes"] = double(doc.size());
}
BENCHMARK(BM_MissingPatternThroughFull48KiB)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Replace500Times(benchmark::State& state) {
    const std::string doc = words(500 * 10 * 6, "alpha");
    size_t found = 0;
    for (auto _ : state) {
        open_doc("REPL.DOC", doc);
        keys = Keys{};
        keys.mark_at = 0;
        add_key(keys.bytes, 0x5B); // Shift-F8, the pattern, Shift-F8, the replacement, Shift-F8
        for (char c : std::string("alpha"))
            keys.bytes.push_back(c);
        add_key(keys.bytes, 0x5B);
        for (char c : std::string("omega"))
            keys.bytes.push_back(c);
        add_key(keys.bytes, 0x5B);
        for (int i = 0; i < 500; ++i) {
            // Empty polls between the commands: the scan and the typing burst
            // of the replacement read the keyboard, and would take the keys.
            for (int n = 0; n < 16; ++n)
                keys.bytes.push_back(-1);
            if (i < 499)
                for (int k = 0; k < 3; ++k)
                    add_key(keys.bytes, 0x5B);
        }
        commands::run_editor(0);
        state.SetIterationTime(std::chrono::duration<double>(keys.stop - keys.start).count());
        term::backend.kbd_source = nullptr;
        // The text as characters: every replacement is counted.
        std::string plain;
        editor::work.pos = text::marks[text::doc_start];
        for (uint8_t c = text::get_char(editor::work); c != text::ch_end;
             c = text::next_char(editor::work))
            if (c != text::ch_lf) plain += char(c);
        found = 0;
        for (size_t at = plain.find("omega"); at != std::string::npos;
             at = plain.find("omega", at + 1))
            ++found;
    }
    state.counters["replaced"] = double(found);
    state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}
BENCHMARK(BM_Replace500Times)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
