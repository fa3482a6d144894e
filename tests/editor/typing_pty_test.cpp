// Typing through a real pseudo-terminal: words "w0 ", "w1 ", ... each sent in
// one write, then saved; the document holds the words in the order they were
// typed, in console and in ANSI mode.
//
// The gaps are where keys meet the editor's idle work. A word comes 1 to 2 ms
// after the one before it: after the editor has shown the word before, and
// within its first idle wait after a key, so nearly every word is taken by an
// idle turn that may go on to compaction or a repaint while the rest of the
// word waits. Console mode waits twenty times longer than ANSI mode before
// compaction, so there a Left and a Right (one write; the cursor ends where it
// was) every 50 words start the shorter wait that follows a move, and
// compaction comes due among the words every 50 words.
//
// QE_PTY_WORDS sets the number of words; QE_PTY_PROGRAM runs another build of
// the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int default_words = 7500;
constexpr int move_every = 50; // console mode only
const std::string left_right = "\x1b[D\x1b[C";

// The document's text without soft line ends (an LF not after a CR).
std::string without_soft_ends(const std::string& doc) {
    std::string t;
    for (size_t i = 0; i < doc.size(); ++i)
        if (doc[i] != '\n' || (i > 0 && doc[i - 1] == '\r')) t += doc[i];
    return t;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> w(1);
    for (char c : text)
        if (c == ' ')
            w.emplace_back();
        else
            w.back() += c;
    return w;
}

// How the saved text differs from the typed one, word by word: the count of
// words not where they were typed and the first few of them.
std::string word_differences(const std::string& typed, const std::string& saved) {
    const std::vector<std::string> t = split_words(typed), s = split_words(saved);
    std::string shown;
    int out_of_place = 0;
    for (size_t i = 0; i < t.size() || i < s.size(); ++i) {
        const std::string a = i < t.size() ? t[i] : "(none)", b = i < s.size() ? s[i] : "(none)";
        if (a == b) continue;
        if (++out_of_place <= 6)
            shown += "\n  word " + std::to_string(i) + ": typed \"" + a + "\", saved \"" + b + "\"";
    }
    return std::to_string(out_of_place) + " of " + std::to_string(t.size()) +
           " words not where they were typed:" + shown;
}

class TypingPty : public ::testing::TestWithParam<bool> {};

TEST_P(TypingPty, WordsTypedWithGapsArriveInOrder) {
    const fs::path dir = test::sample_dir("typing-pty");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "\r\n");
    std::vector<std::string> args = {"-o", "-eMEMO.DOC"};
    if (GetParam()) args.insert(args.begin(), "-a");
    const char* program = std::getenv("QE_PTY_PROGRAM");
    const char* words_env = std::getenv("QE_PTY_WORDS");
    const int words = words_env && *words_env ? std::atoi(words_env) : default_words;
    std::string typed;
    {
        test::PtyRun run(program && *program ? program : QE_BINARY, dir, args);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for("Help!", 10000)) << "the editor did not start";
        run.pause(100);
        uint32_t seed = GetParam() ? 11u : 7u;
        for (int i = 0; i < words; ++i) {
            const std::string w = "w" + std::to_string(i) + " ";
            typed += w;
            run.type(w);
            seed = seed * 1103515245u + 12345u;
            run.pause_us(1000 + int64_t(seed >> 16) % 1001);
            if (!GetParam() && i % move_every == move_every - 1) {
                run.type(left_right);
                run.pause_us(3000);
            }
        }
        run.pause(300);
        run.type("\x1bx"); // Alt-X: save and end the edit
        ASSERT_TRUE(run.wait_for("EXIT", 10000)) << "the menu did not come back";
        run.pause(100);
        run.type("9");
        EXPECT_EQ(run.finish(10000), 0);
    }
    const std::string saved = without_soft_ends(test::read_file(dir / "MEMO.DOC"));
    EXPECT_TRUE(saved == typed + "\r\n") << word_differences(typed + "\r\n", saved);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Modes, TypingPty, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Ansi") : std::string("Console");
                         });

} // namespace
