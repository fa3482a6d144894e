// The text store's typing path and its compaction: 48 KiB typed one
// character at a time at the cursor, and a full compaction pass over a
// store fragmented by 10,000 random deletes.
#include <benchmark/benchmark.h>

#include <random>

#include "editor/compaction.h"
#include "platform/near_heap.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "text/store.h"

namespace {

// The cursor the text is walked and edited with.
text::Cursor work;

constexpr int typed = 48 * 1024;

int no_key() {
    return -1;
}

void fresh() {
    platform::near_heap_init();
    text::store.text_buf = 0;
    text::set_buf();
    text::null_buf();
    term::backend.kbd_source = no_key;
}

// The editor's way: insert before the cursor; a character typed at the very
// start takes doc_start back onto itself.
void type_at_cursor(int n) {
    for (int i = 0; i < n; ++i) {
        work.pos = text::marks[text::edit_pos];
        text::insert_cell(work, 0, uint8_t('a' + i % 26));
        if (text::marks[text::edit_pos] == text::marks[text::doc_start]) {
            work.pos = text::marks[text::doc_start];
            text::prev_char(work);
            text::marks[text::doc_start] = work.pos;
        }
    }
}

void BM_TypeAtEnd(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fresh();
        state.ResumeTiming();
        type_at_cursor(typed);
    }
    state.counters["blocks"] = text::store.blocks_used;
    state.SetItemsProcessed(state.iterations() * typed);
}
BENCHMARK(BM_TypeAtEnd)->Unit(benchmark::kMillisecond);

// The cursor stands before 4 KiB of text, so that room is made by moving
// bytes inside blocks and by splits that carry the tail along.
void BM_TypeBeforeText(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fresh();
        type_at_cursor(4096);
        text::marks[text::edit_pos] = text::marks[text::doc_start];
        state.ResumeTiming();
        type_at_cursor(typed - 4096);
    }
    state.counters["blocks"] = text::store.blocks_used;
    state.SetItemsProcessed(state.iterations() * (typed - 4096));
}
BENCHMARK(BM_TypeBeforeText)->Unit(benchmark::kMillisecond);

// 48 KiB typed, then 10,000 cells deleted at random places in one walk.
void fragment() {
    fresh();
    type_at_cursor(typed);
    std::mt19937 rng(7);
    work.pos = text::marks[text::doc_start];
    int left = 10000, cells = typed;
    while (left > 0 && text::get_char(work) != text::ch_end) {
        if (int(rng() % unsigned(cells)) < left) {
            text::delete_cell(work);
            --left;
        } else {
            text::next_char(work);
        }
        --cells;
    }
}

void BM_CompactFragmented(benchmark::State& state) {
    uint16_t before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fragment();
        before = text::store.blocks_used;
        state.ResumeTiming();
        benchmark::DoNotOptimize(editor::comp_pass());
        state.PauseTiming();
        editor::comp_pass(); // the second pass releases the emptied blocks
        after = text::store.blocks_used;
        state.ResumeTiming();
    }
    state.counters["blocks_before"] = before;
    state.counters["blocks_after"] = after;
}
BENCHMARK(BM_CompactFragmented)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
