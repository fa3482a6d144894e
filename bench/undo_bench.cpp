// Undo and replace all benchmarks. In the store: the undo of a 10,000
// character paste, and a replace all of 437 occurrences in a 57 KB
// document, each as one undo step. Through the editor on a scripted
// keyboard: the same two from the key that starts them until the editor
// waits for its next key (the window followed to the cursor).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/doccmds.h"
#include "app/hooks.h"
#include "app/settings.h"
#include "bench/edit_setup.h"
#include "commands/edit_loop.h"
#include "commands/search.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/param_file.h"
#include "platform/dos_files.h"
#include "platform/near_heap.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "text/history.h"
#include "text/store.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr int occurrences = 437;
constexpr size_t doc_size = 57000;

// Lines of ordinary words, doc_size bytes, with "alpha" standing for every
// 20th word until there are `occurrences` of it.
std::string document() {
    static const char* w[] = {"the", "letter", "of", "March", "arrived", "with", "a", "parcel"};
    std::string s;
    int alphas = 0;
    for (unsigned i = 0; s.size() < doc_size; ++i) {
        if (i % 20 == 19 && alphas < occurrences) {
            s += "alpha";
            ++alphas;
        } else {
            s += w[i % 8];
        }
        s += i % 12 == 11 ? "\r\n" : " ";
    }
    s.resize(doc_size);
    return s;
}

std::string paste_text() {
    std::string s;
    for (int i = 0; s.size() < 10000; ++i)
        s += i % 9 == 8 ? "words\r" : "pasted ";
    s.resize(10000);
    return s;
}

// A store as large as the program makes, holding doc as a file is loaded.
void load_store(const std::string& doc) {
    platform::near_heap_init();
    text::store.text_buf = 0;
    text::set_buf();
    text::null_buf();
    text::Fill f = text::fill_start();
    for (size_t i = 0; i < doc.size(); i += text::block_text) {
        if (i && !text::fill_next(f)) std::abort();
        const size_t n = std::min<size_t>(text::block_text, doc.size() - i);
        text::fill_put(f, reinterpret_cast<const uint8_t*>(doc.data() + i), uint16_t(n));
    }
    text::fill_end(f);
    for (text::Pos& m : text::marks)
        m = text::store.text_base;
}

void BM_StoreUndoOfPaste10000(benchmark::State& state) {
    const std::string doc = document().substr(0, 20000);
    const std::string paste = paste_text();
    for (auto _ : state) {
        load_store(doc);
        text::Cursor c{text::doc_pos(10000)};
        text::marks[text::edit_pos] = c.pos;
        for (char ch : paste)
            if (!text::insert_cell(c, 0, uint8_t(ch))) std::abort();
        text::history_seal();
        text::Pos cursor = 0;
        const auto start = steady::now();
        if (!text::history_undo(cursor)) std::abort();
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - start).count());
    }
}
BENCHMARK(BM_StoreUndoOfPaste10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StoreReplaceAll437In57KB(benchmark::State& state) {
    const std::string doc = document();
    uint32_t replaced = 0;
    for (auto _ : state) {
        load_store(doc);
        commands::Every e;
        e.from = text::store.text_base;
        e.pat = reinterpret_cast<const uint8_t*>("alpha");
        e.len = 5;
        e.repl = reinterpret_cast<const uint8_t*>("alphas");
        e.repl_len = 6;
        text::Pos last = 0;
        const auto start = steady::now();
        replaced = commands::replace_every(e, last);
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - start).count());
    }
    if (replaced != occurrences) std::abort();
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_StoreReplaceAll437In57KB)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Through the editor. ----

// The scripted keyboard: DOS key bytes, the clock started when the byte at
// mark is handed out and stopped at the first poll that finds no key and is
// not a look-ahead; then Alt-Q and Y end the edit.
struct Script {
    std::vector<int> bytes;
    size_t next = 0;
    size_t mark = 0;
    steady::time_point start, stop;
    bool done = false;
};
Script script;

int keyboard() {
    if (script.next < script.bytes.size()) {
        if (script.next == script.mark) script.start = steady::now();
        return script.bytes[script.next++];
    }
    if (!script.done && !term::key_state.kbd_peek) {
        script.stop = steady::now();
        script.done = true;
    }
    static const int leave[] = {0, 0x10, 'y'};
    static unsigned at = 0;
    return leave[at++ % 3];
}

void type(const std::string& s) {
    for (char c : s)
        script.bytes.push_back(static_cast<unsigned char>(c));
}
void press(int scan) {
    script.bytes.push_back(0);
    script.bytes.push_back(scan);
}

// The edit of name holding doc, started as the menu's EDIT starts it.
void edit(const std::string& name, const std::string& doc) {
    bench::open_for_edit("undo", name, doc, keyboard);
    script.done = false;
    script.next = 0;
    commands::run_editor(0);
    term::backend.kbd_source = nullptr;
}

void BM_EditorUndoOfPaste10000(benchmark::State& state) {
    const std::string doc = document().substr(0, 20000);
    for (auto _ : state) {
        script = Script{};
        type(paste_text());
        script.mark = script.bytes.size();
        press(0x16); // Alt-U
        edit("PASTE.DOC", doc);
        state.SetIterationTime(std::chrono::duration<double>(script.stop - script.start).count());
    }
}
BENCHMARK(BM_EditorUndoOfPaste10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EditorReplaceAll437In57KB(benchmark::State& state) {
    const std::string doc = document();
    for (auto _ : state) {
        script = Script{};
        press(0x1E); // Alt-A, the pattern, Alt-A, the replacement, Alt-A
        type("alpha");
        press(0x1E);
        type("alphas");
        script.mark = script.bytes.size();
        press(0x1E);
        edit("ALL.DOC", doc);
        state.SetIterationTime(std::chrono::duration<double>(script.stop - script.start).count());
    }
}
BENCHMARK(BM_EditorReplaceAll437In57KB)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
