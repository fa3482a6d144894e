// The program as a command-line tool: --help and --version answer at once
// with status 0, and a run without a terminal on standard input or output
// says so and ends with status 1 instead of waiting for keys. Each runs
// from a shell in a real pseudo-terminal, which prints the status after it.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/pty_run.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("cmdline");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the shell line in the terminal; the output up to "DONE-<status>",
    // or "" when the line has not ended within 5 s.
    std::string shell(const std::string& line) {
        test::PtyRun run("/bin/sh", dir, {"-c", line + "; echo DONE-$?."});
        if (!run.wait_for("DONE-", 5000)) return "";
        run.finish(3000);
        return run.output();
    }

    fs::path dir;
};

// The program under test; QE_TEST_BINARY may name another build of it.
const std::string qe = std::getenv("QE_TEST_BINARY") && *std::getenv("QE_TEST_BINARY")
                           ? std::getenv("QE_TEST_BINARY")
                           : QE_BINARY;

TEST_F(CommandLine, HelpAndVersionAnswerAtOnce) {
    const std::string help = shell(qe + " --help");
    ASSERT_FALSE(help.empty()) << "qe --help waits";
    EXPECT_NE(help.find("DONE-0."), std::string::npos) << help;
    // Both halves of the usage text, and no pause between them.
    EXPECT_NE(help.find("-a         TOGGLE ANSI  terminal mode"), std::string::npos) << help;
    EXPECT_NE(help.find("-z<PATH>   SET    path & filename of"), std::string::npos) << help;
    EXPECT_EQ(help.find("Press <Enter>"), std::string::npos) << help;
    EXPECT_EQ(help.find("Illegal option"), std::string::npos) << help;

    const std::string version = shell(qe + " --version");
    ASSERT_FALSE(version.empty()) << "qe --version waits";
    EXPECT_TRUE(std::regex_search(version, std::regex("qe \\(Quorvel[^)]*\\) 3\\.1\r\nDONE-0\\.")))
        << version;
    // -% still shows the usage as before: it waits for Return and ends with 1.
    test::PtyRun old("/bin/sh", dir, {"-c", qe + " -%; echo DONE-$?."});
    ASSERT_TRUE(old.wait_for("Press <Enter> to continue...", 5000)) << old.output();
    old.type("\r");
    ASSERT_TRUE(old.wait_for("DONE-1.", 5000)) << old.output();
}

TEST_F(CommandLine, WithoutATerminalItSaysSoAndEnds) {
    for (const char* redirect : {" </dev/null", " >/dev/null", " | cat"}) {
        SCOPED_TRACE(redirect);
        const std::string out = shell(qe + " -o" + redirect);
        ASSERT_FALSE(out.empty()) << "qe waits without a terminal";
        EXPECT_NE(out.find("qe: standard input and output must be a terminal"), std::string::npos)
            << out;
        if (std::string(redirect) == " | cat")
            EXPECT_NE(out.find("DONE-0."), std::string::npos) << "the status of cat: " << out;
        else
            EXPECT_NE(out.find("DONE-1."), std::string::npos) << out;
        // Nothing of the screen reached the terminal.
        EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(dir / "QE.$$$"));
}

} // namespace
