// Cost of DOS name lookups and of a directory search in a directory of
// state.range(0) files with long names: the exact name, another letter case,
// an 8.3 alias, a missing name (what every new file and marker check pays),
// and a find first/next over all files.
#include "platform/dos_files.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct tree {
    fs::path dir, old;
    explicit tree(long files) {
        old = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "dosfs-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        for (long i = 0; i < files; ++i)
            std::ofstream(dir / ("Quarterly report " + std::to_string(i) + ".txt")) << "x";
        fs::current_path(dir);
        unsetenv("QE_DRIVES");
        platform::dos_reset_drives();
    }
    ~tree() {
        fs::current_path(old);
        platform::dos_reset_drives();
        fs::remove_all(dir);
    }
};

void lookup(benchmark::State& state, const char* name) {
    tree t(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::dos_get_attr(name));
}

void search_all(benchmark::State& state) {
    tree t(state.range(0));
    uint8_t fcb[platform::fcb_size] = {};
    platform::dos_parse_fcb("*.*", fcb);
    long found = 0;
    for (auto _ : state)
        for (int r = platform::dos_find_first(fcb); r == 0; r = platform::dos_find_next(fcb))
            ++found;
    benchmark::DoNotOptimize(found);
}

} // namespace

BENCHMARK_CAPTURE(lookup, exact, "Quarterly report 7.txt")->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(lookup, other_case, "QUARTERLY REPORT 7.TXT")->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(lookup, alias, "QUARTE~9.TXT")->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(lookup, missing, "MEMO.$$$")->Arg(100)->Arg(1000);
BENCHMARK(search_all)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
