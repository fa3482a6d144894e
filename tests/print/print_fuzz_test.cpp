// Generated documents printed through the whole program in a real terminal:
// format statements with huge, negative, missing and garbled arguments,
// long lines, and continuation chains. Every document goes to a print file,
// a PDF and a text file; each print must end within 10 s, and the program's
// own peak resident memory (qe's, not the converter's: qeconv is a process
// of its own) must stay within 64 MB. QE_PRINT_FUZZ_DOCS asks for more
// documents per shard (25 by default, in 8 shards), QE_PRINT_FUZZ_SEED for other ones.
//
// Chains may come back to a document already printed (the page engine stops
// them with a message); QE_PRINT_FUZZ_LOOPS=0 leaves such loops out. Form size, page size and line
// spacing above 99 ("FS:32767", "LS:32767": tens of thousands of empty lines a page or a line) only
// with QE_PRINT_FUZZ_HUGE_LAYOUT=1: such documents make images of hundreds of megabytes, which take
// the page engine longer than 10 s.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "print/print_fixture.h"
#include "support/pty_run.h"
#include "support/xorshift.h"

namespace {

using namespace printtest;

constexpr long memory_bound_kb = 64 * 1024;
constexpr int print_limit_ms = 10000;

int env_int(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

// One generated document; chain targets are the documents after it (or
// any, with loops).
std::string make_doc(test::Xorshift& rng, int index, int count, bool loops, bool huge_layout) {
    static const char* const stmts[] = {
        "FS:", "PS:", "LS:", "VM", "H1", "F1", "GS:", "PC:", "SL",  "SC",
        "SN",  "EN",  "SJ",  "EJ", "\"", "C",  "XX",  "FS",  "PS:", "LS:"};
    static const char* const args[] = {"32767", "99999",  "-5",   "",    "0", "1",
                                       "65535", "-32768", "12ab", ", ,", "3", "2,7,27"};
    std::string d;
    const int lines = 1 + rng.below(300);
    // Documents stay below the text store's limit (about 64 kB), whose
    // message waits for a key.
    for (int l = 0; l < lines && d.size() < 24000; ++l) {
        const int kind = rng.below(10);
        if (kind < 3) {
            const std::string stmt = stmts[rng.below(int(sizeof stmts / sizeof *stmts))];
            std::string arg = args[rng.below(int(sizeof args / sizeof *args))];
            const bool layout = stmt == "LS:" || stmt == "FS:" || stmt == "PS:";
            if (layout && !huge_layout && std::atol(arg.c_str()) > 99) arg = "99";
            d += "\x0b" + stmt + arg;
        } else if (kind == 3 && rng.below(4) == 0) {
            const int first = loops ? 0 : index + 1;
            if (first < count)
                d += "\x0b"
                     "CD:D" +
                     std::to_string(first + rng.below(count - first)) + ".DOC";
        } else if (kind == 4) {
            d += std::string(std::size_t(500 + rng.below(3000)), char('a' + rng.below(26)));
        } else if (kind == 5) {
            d += "\x0c";
        } else {
            for (int w = rng.below(12); w > 0; --w)
                d += std::string(std::size_t(1 + rng.below(9)), char('a' + rng.below(26))) + " ";
        }
        d += "\r\n";
    }
    return d + "\x1a";
}

// The pid of this process's child running qe.
pid_t qe_child() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    pid_t found = -1;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream children(std::string("/proc/self/task/") + e->d_name + "/children");
        pid_t pid;
        while (children >> pid) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (comm >> name && name == "qe") found = pid;
        }
    }
    closedir(tasks);
    return found;
}

// The peak resident size (VmHWM) of the process in kB, or -1.
long peak_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The end of the terminal output with its escape sequences left out.
std::string plain_tail(const std::string& out) {
    std::string t;
    for (std::size_t i = out.size() > 4000 ? out.size() - 4000 : 0; i < out.size(); ++i) {
        if (out[i] == '\x1b') {
            while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i])))
                ++i;
            t += ' ';
        } else if (static_cast<unsigned char>(out[i]) >= 0x20) {
            t += out[i];
        }
    }
    return t;
}

// The format statements of a document, for a failure's message.
std::string statements(const std::string& doc) {
    std::string out;
    for (std::size_t at = doc.find('\x0b'); at != std::string::npos; at = doc.find('\x0b', at + 1))
        out += doc.substr(at + 1, doc.find('\r', at) - at - 1) + " | ";
    return out;
}

// Waits until text appears in the output after from; true when it did.
bool wait_after(test::PtyRun& run, std::size_t from, const std::string& text, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (run.output().find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        run.drain(20);
    }
    return true;
}

void fuzz_shard(int shard) {
    const int docs = env_int("QE_PRINT_FUZZ_DOCS", 25);
    const bool loops = env_int("QE_PRINT_FUZZ_LOOPS", 1) != 0;
    const bool huge_layout = env_int("QE_PRINT_FUZZ_HUGE_LAYOUT", 0) != 0;
    test::Xorshift rng{uint64_t(env_int("QE_PRINT_FUZZ_SEED", 12345)) * 7919u + uint64_t(shard) +
                       1};
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < docs; ++i)
        files.emplace_back("D" + std::to_string(i) + ".DOC",
                           make_doc(rng, i, docs, loops, huge_layout));
    const fs::path dir = work_dir("printfuzz", small_params(), files);
    ASSERT_FALSE(dir.empty());
#ifdef __SANITIZE_ADDRESS__
    // Freed memory that the sanitizer holds back is not the program's.
    setenv("ASAN_OPTIONS", "quarantine_size_mb=4:detect_leaks=0", 1);
#endif
    test::PtyRun run(QE_BINARY, dir, {"-o"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for("Selection", 10000)) << run.output();
    const pid_t pid = qe_child();
    ASSERT_GT(pid, 0);
    const long start_kb = peak_kb(pid);
    for (int i = 0; i < docs; ++i) {
        for (const char* ext : {".PRN", ".PDF", ".TXT"}) {
            const std::string image = "P" + std::to_string(i) + ext;
            SCOPED_TRACE(files[std::size_t(i)].first + " to " + image);
            const std::size_t mark = run.output().size();
            const auto t0 = std::chrono::steady_clock::now();
            // Delete at a field's end clears the name it remembers.
            const std::string del = "\x1b[3~";
            run.type("3" + del + files[std::size_t(i)].first + "\r\r\r\rNNY" + del + image + "\r");
            // The print ends with its message; a message of the page engine
            // (an invalid statement, a chain that came back) may wait
            // before it. Space answers each until the menu is back.
            std::size_t from = mark;
            bool menu = false;
            while (!menu) {
                ASSERT_TRUE(wait_after(run, from, "Continue", print_limit_ms))
                    << "the print did not end within 10 s; the screen's last words:\n"
                    << plain_tail(run.output())
                    << "\nits statements: " << statements(files[std::size_t(i)].second);
                from = run.output().size();
                run.type(" ");
                run.pause(100);
                menu = run.output().find("Selection", from) != std::string::npos &&
                       run.output().find("Continue", from) == std::string::npos;
                for (int w = 0; w < 20 && !menu; ++w) {
                    run.drain(50);
                    if (run.output().find("Continue", from) != std::string::npos) break;
                    menu = run.output().find("Selection", from) != std::string::npos;
                }
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - t0)
                                .count();
            EXPECT_LT(ms, print_limit_ms);
            EXPECT_TRUE(fs::exists(dir / image)) << "no print image";
        }
        const long peak = peak_kb(pid);
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer's shadow and its own tables come on top.
        EXPECT_LT(peak - start_kb, memory_bound_kb) << "qe's peak, " << start_kb << " kB at start";
#else
        EXPECT_LT(peak, memory_bound_kb) << "qe's peak resident memory (kB)";
#endif
    }
    std::printf("qe's peak resident memory: %ld kB (%ld kB at start)\n", peak_kb(pid), start_kb);
    run.type("9");
    run.type("Y");
    run.finish(5000);
    fs::remove_all(dir);
}

TEST(PrintFuzz, GeneratedDocumentsShard0) {
    fuzz_shard(0);
}
TEST(PrintFuzz, GeneratedDocumentsShard1) {
    fuzz_shard(1);
}
TEST(PrintFuzz, GeneratedDocumentsShard2) {
    fuzz_shard(2);
}
TEST(PrintFuzz, GeneratedDocumentsShard3) {
    fuzz_shard(3);
}
TEST(PrintFuzz, GeneratedDocumentsShard4) {
    fuzz_shard(4);
}
TEST(PrintFuzz, GeneratedDocumentsShard5) {
    fuzz_shard(5);
}
TEST(PrintFuzz, GeneratedDocumentsShard6) {
    fuzz_shard(6);
}
TEST(PrintFuzz, GeneratedDocumentsShard7) {
    fuzz_shard(7);
}

} // namespace
