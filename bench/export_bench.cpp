// Document export: a 48 KiB document of justified paragraphs (a bold and
// an underlined word in each, soft line ends every 60 characters or so)
// converted to each format in memory, documents per second; and a folder
// of 1,000 documents of 2 KiB converted by run_export into a fresh output
// folder, with as many workers as the argument says (0: one per core).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "convert/export_batch.h"
#include "convert/export_formats.h"
#include "core/params.h"

namespace {

namespace fs = std::filesystem;

// Doubles a word's length: the prefix goes in front of every character, not once per word, so
// "abc" becomes six bytes.
std::string with_attr(uint8_t prefix, const std::string& word) {
    std::string out;
    for (char c : word) {
        out += char(prefix);
        out += c;
    }
    return out;
}

// "SJ", then paragraphs of words of 2 to 9 letters, each about 600 bytes.
std::string document(std::size_t bytes) {
    // The generator starts from a fixed seed, so every call with the same size returns the same
    // bytes and runs stay comparable.
    std::string d = "\x0bSJ\r\n";
    unsigned seed = 1;
    std::size_t line = 0;
    // bytes must be at least 16, or the unsigned subtraction wraps round. The last word may
    // overshoot, so the result runs from 14 bytes under to 5 over the size asked for.
    while (d.size() < bytes - 16) {
        // Unsigned overflow wraps by definition. The first step gives 1103527590: length 2 + 16838
        // % 8 = 8 and letter 10, so the text opens with "kkkkkkkk".
        seed = seed * 1103515245u + 12345u;
        const unsigned len = 2 + (seed >> 16) % 8;
        std::string word(len, char('a' + (seed >> 8) % 26));
        // Both tests use the same remainder, so a word gets at most one of the two prefixes.
        if ((seed >> 12) % 40 == 0) word = with_attr(0x88, word);
        if ((seed >> 12) % 40 == 1) word = with_attr(0x81, word);
        d += word;
        // Counts letters plus the separator, not word.size(), so attribute prefixes do not shorten
        // the visible line.
        line += len + 1;
        // Tested before the line length, so a paragraph end takes the place of a soft line end
        // when both are due.
        if ((seed >> 20) % 100 == 0) {
            d += "\r\n";
            line = 0;
        } else if (line > 60) {
            d += " \n";
            line = 0;
        } else {
            d += ' ';
        }
    }
    return d + "\r\n";
}

// Used in memory by BM_ExportDocument and written to a parameter file by BM_ExportFolder, so both
// convert under the same settings.
core::Params bench_params() {
    core::Params p{};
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
    return p;
}

void BM_ExportDocument(benchmark::State& state) {
    const auto to = convert::Format(state.range(0));
    const std::string doc = document(48 * 1024);
    const core::Params params = bench_params();
    convert::PageSetup page;
    std::size_t out_size = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts with empty strings; growing the output
        // is part of the time measured.
        std::string out, why, note;
        if (!convert::export_bytes(doc, to, params, page, "bench", ".", out, why, note)) {
            state.SkipWithError(why.c_str());
            return;
        }
        out_size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(convert::format_name(to));
    // A rate counter is divided by the elapsed time: 30 passes in 0.6 s show as 50.
    state.counters["docs_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["output_bytes"] = double(out_size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ExportDocument)
    ->DenseRange(convert::fmt_odt, convert::fmt_pdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ExportFolder(benchmark::State& state) {
    const auto to = convert::Format(state.range(0));
    // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char dir[] = "/tmp/qe-export-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path root = dir;
    const std::string doc = document(2048);
    for (int f = 0; f < 10; ++f) {
        fs::create_directories(root / "in" / std::to_string(f));
        for (int d = 0; d < 100; ++d) {
            const fs::path p = root / "in" / std::to_string(f) / ("D" + std::to_string(d) + ".DOC");
            FILE* out = std::fopen(p.c_str(), "wb");
            if (!out) continue;
            std::fwrite(doc.data(), 1, doc.size(), out);
            std::fclose(out);
        }
    }
    // Kept beside the input folder, not in it, so it is not itself taken as an input.
    const std::string params_file = (root / "QE.PAR").string();
    const core::Params params = bench_params();
    if (FILE* out = std::fopen(params_file.c_str(), "wb")) {
        // The raw bytes of the structure, so the file has its exact memory layout.
        std::fwrite(&params, 1, sizeof params, out);
        std::fclose(out);
    }
    convert::ExportJob job;
    job.inputs = {(root / "in").string()};
    job.output_dir = (root / "out").string();
    job.params_path = params_file;
    job.to = to;
    job.progress = 0;
    job.workers = int(state.range(1));
    for (auto _ : state) {
        // Clearing the previous pass's output is not timed; each conversion starts without an
        // output folder.
        state.PauseTiming();
        std::error_code gone;
        fs::remove_all(root / "out", gone);
        state.ResumeTiming();
        if (convert::run_export(job) != convert::export_ok) {
            state.SkipWithError("the folder did not convert");
            // Leaves the loop instead of returning, so the temporary tree is still removed below.
            break;
        }
    }
    state.SetLabel(std::string(convert::format_name(to)) + ", workers " +
                   (job.workers ? std::to_string(job.workers) : "all"));
    // Each pass converts 10 folders of 100 documents, hence the factor 1000.
    state.counters["docs_per_second"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    std::error_code ec;
    fs::remove_all(root, ec);
}
// Every format runs with each worker setting, 18 runs in all. Wall time is used because processor
// time of the calling thread would miss work done by other threads.
BENCHMARK(BM_ExportFolder)
    ->ArgsProduct({{convert::fmt_odt, convert::fmt_docx, convert::fmt_html, convert::fmt_markdown,
                    convert::fmt_text, convert::fmt_pdf},
                   {0, 4, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
