// Print images of a 48 KiB document of 30 pages (with bold overprints, an
// underline and user printer codes on every page, page numbers and form
// filling, as the print engine sends them) turned into a PDF and into text.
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

} // namespace

BENCHMARK_MAIN();
