// Typing through a real pseudo-terminal: words sent one write at a time with
// random gaps of up to 50 ms, as a fast typist or a slow link delivers them,
// then saved; the document holds the words in the order they were typed, in
// console and in ANSI mode. QE_PTY_WORDS sets the number of words.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/pty_run.h"

namespace {

namespace fs = std::filesystem;

// The document's text without soft line ends (an LF not after a CR).
std::string without_soft_ends(const std::string& doc) {
    std::string t;
    for (size_t i = 0; i < doc.size(); ++i)
        if (doc[i] != '\n' || (i > 0 && doc[i - 1] == '\r')) t += doc[i];
    return t;
}

class TypingPty : public ::testing::TestWithParam<bool> {};

TEST_P(TypingPty, WordsTypedWithGapsArriveInOrder) {
    const fs::path dir = test::sample_dir("typing-pty");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "\r\n");
    std::vector<std::string> args = {"-o", "-eMEMO.DOC"};
    if (GetParam()) args.insert(args.begin(), "-a");
    std::string expected;
    {
        test::PtyRun run(QE_BINARY, dir, args);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for("Help!", 10000)) << "the editor did not start";
        run.pause(100);
        const char* words_env = std::getenv("QE_PTY_WORDS");
        const int words = words_env && *words_env ? std::atoi(words_env) : 250;
        uint32_t seed = GetParam() ? 11u : 7u;
        for (int i = 0; i < words; ++i) {
            const std::string w = "w" + std::to_string(i) + " ";
            expected += w;
            run.type(w);
            // Every other gap lies close to 50 ms, where ANSI mode's idle
            // work (500 polls) begins as the next word arrives.
            seed = seed * 1103515245u + 12345u;
            const int r = int(seed >> 16);
            run.pause(i % 2 ? r % 51 : 42 + r % 9);
        }
        run.pause(300);
        run.type("\x1bx"); // Alt-X: save and end the edit
        ASSERT_TRUE(run.wait_for("EXIT", 10000)) << "the menu did not come back";
        run.pause(100);
        run.type("9");
        EXPECT_EQ(run.finish(10000), 0);
    }
    const std::string saved = without_soft_ends(test::read_file(dir / "MEMO.DOC"));
    EXPECT_EQ(saved, expected + "\r\n");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Modes, TypingPty, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Ansi") : std::string("Console");
                         });

} // namespace
