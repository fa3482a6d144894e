// Printing to disk: a 48 KiB document of justified paragraphs laid out,
// justified and paged by the engine (66-line forms of 54 lines, margins 10
// and 75), and its print image written to a file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/params.h"
#include "editor/cursor.h"
#include "editor/ruler.h"
#include "platform/near_heap.h"
#include "print/disk.h"
#include "print/engine.h"
#include "print/state.h"
#include "term/hooks.h"
#include "text/store.h"

namespace {

constexpr int doc_bytes = 48 * 1024;

// Installed as the keyboard source, so a poll made while printing gets -1 at once and does not
// wait for a terminal.
int no_key() {
    return -1;
}

// "SJ", then paragraphs of words of 2 to 9 letters, each about 600 bytes.
std::string document() {
    std::string d = "\x0bSJ\r";
    unsigned seed = 1;
    // A pass adds at most 10 bytes, so the text ends between 49,137 and 49,146 bytes with its
    // final return, just under doc_bytes.
    while (d.size() < doc_bytes - 16) {
        seed = seed * 1103515245u + 12345u;
        // The fixed seed gives the same text on each run. The first step makes seed 1103527590:
        // length 2 + 16838 % 8 = 8, letter 10 ('k'), and 1052 % 100 = 52, so a space follows.
        const unsigned len = 2 + (seed >> 16) % 8;
        d.append(len, char('a' + (seed >> 8) % 26));
        d += (seed >> 20) % 100 == 0 ? '\r' : ' ';
    }
    return d + "\r";
}

void load(const std::string& d) {
    platform::near_heap_init();
    text::store.text_buf = 0;
    text::set_buf();
    text::null_buf();
    const text::Pos end = text::marks[text::doc_start];
    for (char c : d) {
        // The place is put back for each character, so an insertion does not depend on where the
        // last one left work.
        editor::work.pos = end;
        text::insert_cell(editor::work, 0, uint8_t(c));
    }
    editor::work.pos = text::store.text_base;
    text::get_char(editor::work);
    while (editor::work.ch == text::ch_lf)
        text::next_char(editor::work);
    // Printing starts from the line_pos mark, so the marks must move to the first character that
    // is not a line feed.
    for (text::Pos& m : text::marks)
        m = editor::work.pos;
}

void set_params() {
    core::Params& p = core::params;
    // The reset comes first, as it would wipe the values set below.
    p = core::Params{};
    p.left_margin = 10;
    p.para_begin = 126;
    p.right_margin = 75;
    std::memset(p.tabs, 0xFF, sizeof p.tabs);
    p.form_size = 66;
    p.page_size = 54;
    for (core::UserAttr& u : p.user) {
        std::memset(u.set_codes, 0xFF, sizeof u.set_codes);
        std::memset(u.reset_codes, 0xFF, sizeof u.reset_codes);
    }
}

// What one pass of the print job does, to disk, without its screen.
void print_to_file(const char* path) {
    print::job = print::Job{};
    print::job.to_disk = 1;
    print::job.copy_no = 2;
    print::reset_copy();
    editor::reset_rulers();
    for (;;) {
        // Only this mark ends the loop, so print_line has to move it forward.
        editor::work.pos = text::marks[text::line_pos];
        if (text::get_char(editor::work) == text::ch_end) break;
        print::print_line();
    }
    // Must precede the write, which takes the image as it stands then.
    print::page_break(1);
    print::print_to_disk(path, reinterpret_cast<const uint8_t*>(print::job.image.data()),
                         print::job.image.size());
}

void BM_PrintJustifiedToDisk(benchmark::State& state) {
    term::backend.kbd_source = no_key;
    set_params();
    const std::string d = document();
    char dir[] = "/tmp/qe-print-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = std::string(dir) + "/BENCH.PRN";
    std::size_t image = 0;
    for (auto _ : state) {
        // Printing moves the marks, so each pass needs a fresh load, kept out of the timing.
        state.PauseTiming();
        load(d);
        state.ResumeTiming();
        print_to_file(path.c_str());
        image = print::job.image.size();
    }
    state.counters["image_bytes"] = double(image);
    state.counters["pages"] = double(print::page.page_count - 1);
    state.SetBytesProcessed(int64_t(state.iterations()) * doc_bytes);
    // The file goes first because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_PrintJustifiedToDisk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
