// Print images of a 48 KiB document of 30 pages (with bold overprints, an
// underline and user printer codes on every page, page numbers and form
// filling, as the print engine sends them) turned into a PDF and into text;
// and streams that only a page-by-page converter gets through: 5 MiB of form
// feeds to PDF, and the document repeated to 20 MiB, its output dropped.
#include <benchmark/benchmark.h>

#include <string>

#include "convert/convert.h"
#include "platform/paper.h"

namespace {

constexpr int pages = 30;
constexpr int text_lines = 25; // 25 lines of 64 characters a page: 48,000 bytes of text

std::string document_stream() {
    std::string s;
    const std::string words = "the quick brown fox jumps over the lazy dog and ";
    for (int p = 1; p <= pages; ++p) {
        s += "\r\n\r\n\r\n";
        for (int l = 0; l < text_lines; ++l) {
            std::string line = "          ";
            while (line.size() < 74)
                line += words;
            line.resize(74);
            s += line;
            if (l % 5 == 0) s += "\r          " + line.substr(10, 9);               // bold
            if (l % 7 == 0) s += "\r" + std::string(20, ' ') + std::string(5, '_'); // underline
            if (l % 6 == 0) s += " \x1b(s1Sa\x1b(s0S\x1b(s1Sb\x1b(s0S";             // user codes
            s += "\r\n";
        }
        s += "\r\n\r\n                                    -" + std::to_string(p) + "-\r\n";
        for (int l = 3 + text_lines + 3; l < 66; ++l)
            s += "\r\n";
    }
    return s;
}

void convert_as(benchmark::State& state, int kind) {
    std::string stream = document_stream();
    print::ConvertOptions opt;
    opt.kind = kind;
    opt.paper = platform::paper_a4;
    std::size_t out_size = 0;
    for (auto _ : state) {
        std::string out;
        print::convert_stream(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), opt,
                              out);
        out_size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["stream_bytes"] = double(stream.size());
    state.counters["output_bytes"] = double(out_size);
    state.counters["pages"] = pages;
}

void BM_PrintImageToPdf(benchmark::State& state) {
    convert_as(state, print::image_pdf);
}
BENCHMARK(BM_PrintImageToPdf)->Unit(benchmark::kMillisecond);

void BM_PrintImageToText(benchmark::State& state) {
    convert_as(state, print::image_text);
}
BENCHMARK(BM_PrintImageToText)->Unit(benchmark::kMillisecond);

// A stream made by repeating pattern up to n bytes, served in 64 KiB reads.
struct Repeated {
    std::string pattern;
    std::size_t left;
    std::size_t at = 0;
};

long read_repeated(void* ctx, uint8_t* buf, std::size_t cap) {
    Repeated& r = *static_cast<Repeated*>(ctx);
    std::size_t n = 0;
    while (n < cap && r.left > 0) {
        buf[n++] = uint8_t(r.pattern[r.at]);
        r.at = (r.at + 1) % r.pattern.size();
        --r.left;
    }
    return long(n);
}

int count_bytes(void* ctx, const char*, std::size_t n) {
    *static_cast<std::size_t*>(ctx) += n;
    return 1;
}

void stream_as(benchmark::State& state, const std::string& pattern, std::size_t n, int kind) {
    print::ConvertOptions opt;
    opt.kind = kind;
    opt.paper = platform::paper_a4;
    std::size_t out_size = 0;
    for (auto _ : state) {
        Repeated in{pattern, n};
        out_size = 0;
        print::convert_source({read_repeated, &in}, opt, {count_bytes, &out_size});
    }
    state.counters["stream_bytes"] = double(n);
    state.counters["output_bytes"] = double(out_size);
}

void BM_FormFeedsToPdf(benchmark::State& state) {
    stream_as(state, "\f", std::size_t(5) << 20, print::image_pdf);
}
BENCHMARK(BM_FormFeedsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LongImageToPdf(benchmark::State& state) {
    stream_as(state, document_stream() + "\f", std::size_t(20) << 20, print::image_pdf);
}
BENCHMARK(BM_LongImageToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
