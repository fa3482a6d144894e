// The spelling checker on a 48 KiB document without a misspelling, with the
// installed US English dictionary: loading the dictionary, checking every
// word of the document, and the two together with the file read, which is
// what the user waits for before "Spelling check complete".
#include <benchmark/benchmark.h>

#include "platform/spell_dict.h"
#include "spell/dictionary.h"
#include "spell/document.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t doc_size = 48 * 1024;

constexpr const char* words[] = {
    "the",    "letter", "arrived", "this",    "morning", "with",      "a",      "short",
    "note",   "about",  "our",     "meeting", "next",    "week",      "please", "bring",
    "copies", "of",     "every",   "report",  "and",     "the",       "budget", "for",
    "spring", "we",     "will",    "discuss", "prices",  "customers", "orders", "delivery",
};

// Paragraphs of known words, some bold or underlined, lines ended softly
// every eight words, a ruler line every twenty lines.
std::string clean_document() {
    std::string doc;
    std::size_t n = 0, line = 0;
    while (doc.size() < doc_size) {
        if (line % 20 == 0) doc += "\x0bL-----T-----T-----R\r\n";
        for (int w = 0; w < 8; ++w, ++n) {
            const char* word = words[(n * 7) % (sizeof words / sizeof words[0])];
            for (const char* c = word; *c; ++c) {
                if (n % 11 == 3) doc += '\x88';
                if (n % 13 == 5) doc += '\x81';
                doc += *c;
            }
            doc += ' ';
        }
        doc += (++line % 4 == 0) ? "\r\n" : "\n";
    }
    return doc;
}

std::string aff, dic;
std::string doc_name;

bool setup() {
    std::string lang;
    if (!platform::find_dictionary("en_US", aff, dic, lang)) return false;
    if (!doc_name.empty()) return true;
    char dir[] = "/tmp/qe-spellbench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    doc_name = std::string(dir) + "/CLEAN.DOC";
    std::string text = clean_document();
    FILE* f = std::fopen(doc_name.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return true;
}

// The unknown words of the document (0 for this one).
int check(const spell::Document& d) {
    int unknown = 0;
    spell::Word w;
    for (std::size_t pos = 0; spell::next_word(d, pos, w); pos = w.end)
        if (!spell::known_word(w.text)) ++unknown;
    return unknown;
}

void BM_OpenDictionary(benchmark::State& state) {
    if (!setup()) return state.SkipWithError("no en_US dictionary");
    for (auto _ : state) {
        spell::open_dictionary(aff, dic);
        spell::close_dictionary();
    }
}
BENCHMARK(BM_OpenDictionary)->Unit(benchmark::kMillisecond);

void BM_CheckCleanDocument(benchmark::State& state) {
    if (!setup()) return state.SkipWithError("no en_US dictionary");
    spell::open_dictionary(aff, dic);
    spell::Document d;
    spell::read_document(doc_name.c_str(), d);
    int unknown = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(unknown = check(d));
    if (unknown) state.SkipWithError("the document has unknown words");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
    spell::close_dictionary();
}
BENCHMARK(BM_CheckCleanDocument)->Unit(benchmark::kMillisecond);

void BM_WholeCheck(benchmark::State& state) {
    if (!setup()) return state.SkipWithError("no en_US dictionary");
    for (auto _ : state) {
        spell::open_dictionary(aff, dic);
        spell::Document d;
        spell::read_document(doc_name.c_str(), d);
        benchmark::DoNotOptimize(check(d));
        spell::close_dictionary();
    }
}
BENCHMARK(BM_WholeCheck)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
