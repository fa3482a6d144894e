// The typewriter window over a full 48 KiB document: a walk with up_window
// from the start to the end and back up with dn_window, in console mode
// (screen memory) and in ANSI mode (the shadow screen, output discarded).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/params.h"
#include "core/settings.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/window.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/shadow.h"
#include "text/store.h"

namespace {

using core::settings;
using text::marks;

// A keyboard source that never has a key; -1 is the empty poll.
int no_key() {
    return -1;
}
void discard(const char*, std::size_t) {}

// About 48 KiB of paragraphs of words with a ruler line and a page break now
// and then.
std::string full_document() {
    // The fixed seed makes the same build produce the same document on each run, so timings can be
    // compared.
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return int(std::uniform_int_distribution<>(lo, hi)(rng)); };
    std::string doc;
    // The limit is tested only between lines: at least 48,952 bytes result, and a last paragraph
    // of up to 60 words of 10 letters plus separators can carry the text past 48 KiB.
    while (doc.size() < 48 * 1024 - 200) {
        // Of the 31 values, 0 gives a ruler line, 1 a page break and the other 29 a paragraph.
        const int kind = pick(0, 30);
        if (kind == 0)
            doc += "\x0b"
                   "----L---------T---------T----------R";
        else if (kind == 1)
            doc += "\x0b"
                   "AP";
        else
            for (int w = pick(3, 60); w > 0; --w) {
                doc += std::string(std::size_t(pick(1, 10)), char('a' + pick(0, 25)));
                // One separator in 13 on average is a tab, so the layout meets tabs as well as
                // spaces.
                doc += pick(0, 12) ? " " : "\t";
            }
        doc += "\r\n";
    }
    return doc;
}

bool loaded = false;
unsigned doc_lines = 0;

// The library may call a benchmark function several times while it settles the iteration count,
// and both modes walk the same text, so the store is filled on the first call only. Settings are
// reset only then too, which is why each benchmark sets ansi_mode itself.
void load_once() {
    if (loaded) return;
    loaded = true;
    settings = core::Settings{};
    settings.audio_off = 1;
    term::backend.kbd_source = no_key;
    platform::near_heap_init();
    text::set_buf();
    text::null_buf();
    editor::work.pos = marks[text::doc_start];
    for (char c : full_document())
        text::insert_byte(editor::work, static_cast<uint8_t>(c));
    editor::work.pos = text::store.text_base;
    text::get_char(editor::work);
    text::next_char(editor::work);
    // open_at_start copies doc_start into the view's marks, so it must stand at the start of the
    // text before the first walk.
    for (text::Pos& m : text::marks)
        m = editor::work.pos;
    core::params.left_margin = 5;
    core::params.para_begin = 126;
    core::params.right_margin = 70;
    core::params.tabs[0] = 0xFF;
    core::params.page_size = 55;
}

// The view of an edit's start: the first line on the editing row.
void open_at_start() {
    marks[text::edit_pos] = marks[text::line_pos] = marks[text::top_line] = marks[text::pen_line] =
        marks[text::doc_start];
    editor::reset_rulers();
    editor::win.page_mode = 1;
    editor::win.cur_page = 1;
    editor::win.cur_line = 1;
    // The first line sits on the bottom row with nothing above it: with win_top 2 and win_bottom
    // 22, 20 rows are blank.
    editor::win.blank_rows = uint16_t(settings.win_bottom - settings.win_top);
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_line(settings.win_bottom, 0);
}

void walk(benchmark::State& state) {
    unsigned lines = 0;
    for (auto _ : state) {
        open_at_start();
        // Starts at 1 because the first line is already on the editing row before up_window moves
        // anything.
        lines = 1;
        while (editor::up_window())
            ++lines;
        while (editor::dn_window()) {
        }
        benchmark::DoNotOptimize(editor::win.cur_line);
    }
    doc_lines = lines;
    state.counters["lines"] = lines;
    state.counters["blocks"] = text::store.blocks_used;
    // The library multiplies the value by the iterations and divides by the time: 1,000 lines, up
    // and down, in 10 iterations over 2 s show as 10,000 a second.
    state.counters["line_moves/s"] =
        benchmark::Counter(2.0 * lines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_walk_console(benchmark::State& state) {
    load_once();
    settings.ansi_mode = 0;
    walk(state);
}

void BM_walk_ansi_shadow(benchmark::State& state) {
    load_once();
    settings.ansi_mode = 1;
    settings.mono = 1;
    term::backend.ansi_sink = discard;
    // Allocated and freed within each call, outside the timed loop.
    if (!term::alloc_shadow()) {
        state.SkipWithError("no room for the shadow screen");
        return;
    }
    walk(state);
    term::free_shadow();
    settings.ansi_mode = 0;
}

} // namespace

BENCHMARK(BM_walk_console)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_walk_ansi_shadow)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
