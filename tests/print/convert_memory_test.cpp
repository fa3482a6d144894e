// The converter on very long print streams: each conversion runs in a child
// process whose peak resident memory (above what it had when it began) must
// stay within a fixed bound, with a generous guard against a hang. The
// outputs are read back: every form feed is a page, and an empty page costs
// a few hundred bytes.
#include "pdf_tools.h"

#include "platform/paper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pdf_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define QE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QE_TEST_ASAN 1
#endif
#endif

// Resident memory a conversion may add. Under AddressSanitizer freed blocks
// stay resident in its quarantine (256 MB) and its shadow grows with them,
// so the bound there is wider; a converter that holds the stream or its
// pages took 1.2 to 4.9 GB on these inputs.
#ifdef QE_TEST_ASAN
constexpr long bound_kb = 640 * 1024;
#else
constexpr long bound_kb = 64 * 1024;
#endif
constexpr int guard_s = 240; // a conversion still running then has hung

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(std::string(field) + ":", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

struct Child {
    int result = -99; // convert_file's result
    long grown_kb = -1;
    bool hung = false;
};

// input converted into output in a child; its result and how much its peak
// resident memory grew while it converted.
// files_max (when not 0) limits the child's open files.
Child convert_in_child(const std::string& input, const std::string& output, int kind,
                       rlim_t files_max = 0) {
    int fds[2];
    Child c;
    if (pipe(fds) != 0) return c;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(guard_s);
        if (files_max) {
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != fds[1]) close(fd);
            if (dup2(fds[1], 3) != 3) _exit(2);
            close(fds[1]);
            fds[1] = 3;
            const rlimit limit{files_max, files_max};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        const long before = status_kb("VmRSS");
        print::ConvertOptions opt;
        opt.kind = kind;
        opt.paper = platform::paper_a4;
        int err = 0;
        long report[2] = {print::convert_file(input.c_str(), output.c_str(), opt, err), 0};
        report[1] = status_kb("VmHWM") - before;
        if (write(fds[1], report, sizeof report) != sizeof report) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    long report[2] = {0, 0};
    const bool got = read(fds[0], report, sizeof report) == sizeof report;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("  %s -> %s: peak resident memory grew by %ld kB\n", input.c_str(), output.c_str(),
                report[1]);
    c.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    if (got) {
        c.result = int(report[0]);
        c.grown_kb = report[1];
    }
    return c;
}

// A file of n bytes made of pattern repeated.
void write_repeated(const std::string& path, const std::string& pattern, std::size_t n) {
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < 65536)
        block += pattern;
    for (std::size_t done = 0; done < n;) {
        const std::size_t k = n - done < block.size() ? n - done : block.size();
        out.write(block.data(), std::streamsize(k));
        done += k;
    }
}

std::size_t file_size(const std::string& path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : std::size_t(n);
}

// A page as the print engine sends it: 3 blank lines, 60 lines of text with
// bold and underline overprints and printer codes, the page number, filled
// to 66 lines.
std::string realistic_page(int n) {
    std::string s = "\r\n\r\n\r\n";
    const std::string words = "the quick brown fox jumps over the lazy dog and ";
    for (int l = 0; l < 60; ++l) {
        std::string line = "          ";
        while (line.size() < 74)
            line += words;
        line.resize(74);
        s += line;
        if (l % 5 == 0) s += "\r          " + line.substr(10, 9);
        if (l % 7 == 0) s += "\r" + std::string(20, ' ') + std::string(5, '_');
        if (l % 6 == 0) s += " \x1b(s1Sa\x1b(s0S\x1b[4mb\x1b[0m";
        s += "\r\n";
    }
    s += "\r\n                                    -" + std::to_string(n) + "-\r\n";
    return s;
}

TEST(ConvertMemory, FormFeedsToPdfAreCheapPagesInBoundedMemory) {
    TempDir dir;
    const std::string in = dir.file("ff.prn"), out = dir.file("ff.pdf");
    const std::size_t pages = 5u << 20;
    write_repeated(in, "\f", pages);
    const Child c = convert_in_child(in, out, print::image_pdf);
    ASSERT_FALSE(c.hung);
    ASSERT_EQ(c.result, print::convert_done);
    EXPECT_LT(c.grown_kb, bound_kb);
    // Every form feed ends a page; the page after the last one is not printed.
    EXPECT_EQ(pdf_pages(out), int(pages));
    EXPECT_LT(file_size(out) / pages, 200u) << file_size(out) << " bytes";
}

TEST(ConvertMemory, WithoutATemporaryFileTheOffsetsStayInMemory) {
    // Standard handles, the report pipe, input and output: no handle is left
    // for the temporary file of the offsets.
#if defined(QE_TEST_ASAN) || defined(__SANITIZE_UNDEFINED__)
    GTEST_SKIP() << "the sanitizers' runtime needs file handles of its own";
#endif
    TempDir dir;
    const std::string in = dir.file("ff.prn"), out = dir.file("ff.pdf");
    write_repeated(in, "\f", 1000);
    const Child c = convert_in_child(in, out, print::image_pdf, 6);
    ASSERT_FALSE(c.hung);
    ASSERT_EQ(c.result, print::convert_done);
    EXPECT_EQ(pdf_pages(out), 1000);
}

TEST(ConvertMemory, TabsToTextInBoundedMemory) {
    struct Row {
        const char* what;
        std::string pattern;
        std::size_t bytes;
    } rows[] = {
        {"10 MB of tabs", "\t", 10u << 20},
        {"tabs, then a letter, on one line", std::string(4095, '\t') + "x", 10u << 20},
    };
    TempDir dir;
    for (const Row& r : rows) {
        const std::string in = dir.file("tabs.prn"), out = dir.file("tabs.txt");
        write_repeated(in, r.pattern, r.bytes);
        const Child c = convert_in_child(in, out, print::image_text);
        ASSERT_FALSE(c.hung) << r.what;
        ASSERT_EQ(c.result, print::convert_done) << r.what;
        EXPECT_LT(c.grown_kb, bound_kb) << r.what;
        EXPECT_LT(file_size(out), 64u * 1024) << r.what;
    }
}

TEST(ConvertMemory, ALongRealisticImageToPdfAndTextInBoundedMemory) {
    TempDir dir;
    const std::string in = dir.file("long.prn");
    std::size_t size = 0;
    int pages = 0;
    {
        std::ofstream out(in, std::ios::binary);
        const std::size_t want = std::size_t(100) << 20;
        while (size < want) {
            std::string page = realistic_page(++pages);
            page += "\f";
            out.write(page.data(), std::streamsize(page.size()));
            size += page.size();
        }
    }
    for (int kind : {print::image_pdf, print::image_text}) {
        const std::string out = dir.file(kind == print::image_pdf ? "long.pdf" : "long.txt");
        const Child c = convert_in_child(in, out, kind);
        ASSERT_FALSE(c.hung) << kind;
        ASSERT_EQ(c.result, print::convert_done) << kind;
        EXPECT_LT(c.grown_kb, bound_kb) << kind;
        if (kind == print::image_pdf) {
            EXPECT_EQ(pdf_pages(out), pages);
            const std::vector<std::string> last = text_lines(page_text(out, pages));
            ASSERT_FALSE(last.empty());
            EXPECT_EQ(last.back(), "-" + std::to_string(pages) + "-");
        }
    }
}

} // namespace
