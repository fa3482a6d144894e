// The checker program in a real terminal (a pseudo-terminal read through a
// terminal emulator): what its user sees of the word asked about and of a
// replacement, what it says without a terminal, on a full disk and when the
// program that started it ends, and the temporary files a killed run left.
#include <gtest/gtest.h>

#include "spell_fixture.h"
#include "support/files.h"
#include "support/pty_run.h"
#include "support/vterm_screen.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace test;

// A hard return as the checker shows it (code page 437's 14h).
const std::string hard_return = "\xc2\xb6";

// What the emulator shows after everything the program sent so far.
struct Shown {
    explicit Shown(const PtyRun& run) { vt.feed(run.output()); }
    VtermScreen vt;
};

// The rendition of a cell, colours included, to compare cells by.
struct Look {
    int fg, bg;
    bool bold, underline, reverse;
    bool operator==(const Look&) const = default;
};
Look look(const VtermScreen& vt, int row, int col) {
    const VtCell c = vt.cell(row, col);
    return {c.fg, c.bg, c.bold, c.underline, c.reverse};
}

class CheckerTerminal : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(sd.dir.empty()); }
    // ririviv with the test dictionary in the pseudo-terminal; env holds
    // NAME=VALUE words set for it alone.
    PtyRun start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> words = env;
        words.push_back(RIRIVIV_BINARY);
        words.push_back("-d");
        words.push_back(sd.dict());
        words.insert(words.end(), args.begin(), args.end());
        return PtyRun("/usr/bin/env", sd.dir, words);
    }
    // A check of MEMO.DOC whose one unknown word, "qick", takes its first
    // suggestion ("quick"); it ends with status 0.
    void take_quick() {
        PtyRun run = start({"MEMO.DOC"});
        ASSERT_TRUE(run.wait_for("qick", 20000)) << run.output();
        run.pause(100);
        run.type("1");
        ASSERT_TRUE(run.wait_for("Spelling check complete", 20000)) << run.output();
        run.type("x");
        EXPECT_EQ(run.finish(20000), 0);
    }
    SpellDir sd;
};

// The word asked about is marked in a rendition that no text of the
// document has: not plain, not bold, not underlined, in the colour screen,
// in monochrome and in ANSI mode; in the last two it is reverse video.
TEST_F(CheckerTerminal, TheWordAskedAboutLooksLikeNoTextAttribute) {
    // Row 7: "The lazy brown qick" with "lazy" underlined and "brown" bold.
    write_file(sd.dir / "MEMO.DOC", "The \x81l\x81"
                                    "a\x81z\x81y \x88"
                                    "b\x88r\x88o\x88w\x88n qick\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> env, args;
        bool reverse;
    } cases[] = {
        {"colour", {}, {"MEMO.DOC"}, false},
        {"monochrome", {"NO_COLOR=1"}, {"MEMO.DOC"}, true},
        {"ANSI mode", {}, {"-a", "MEMO.DOC"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run = start(c.args, c.env);
        ASSERT_TRUE(run.wait_for("Not in the dictionary:", 10000)) << run.output();
        run.pause(200);
        Shown s(run);
        ASSERT_EQ(s.vt.row_text(7), "The lazy brown qick" + hard_return) << s.vt.dump();
        const Look marked = look(s.vt, 7, 15);
        EXPECT_EQ(look(s.vt, 7, 18), marked) << "the whole word";
        EXPECT_NE(marked, look(s.vt, 7, 0)) << "plain text";
        EXPECT_NE(marked, look(s.vt, 7, 5)) << "underlined text";
        EXPECT_NE(marked, look(s.vt, 7, 10)) << "bold text";
        if (c.reverse) {
            EXPECT_TRUE(marked.reverse);
            EXPECT_FALSE(marked.underline);
        }
        run.type("q");
        EXPECT_EQ(run.finish(10000), 0);
    }
}

// A suggestion taken shows at once in the word's line and beside the word
// it replaced; the last word's, too, under the closing message.
TEST_F(CheckerTerminal, TheReplacementShowsInTheLineAtOnce) {
    write_file(sd.dir / "MEMO.DOC", "The brwn fox\r\nA qick dog\r\n");
    PtyRun run = start({"MEMO.DOC"});
    ASSERT_TRUE(run.wait_for("brwn", 10000)) << run.output();
    run.pause(200);
    run.type("1");
    ASSERT_TRUE(run.wait_for("qick", 10000));
    run.pause(300);
    {
        Shown s(run);
        EXPECT_EQ(s.vt.row_text(6), "The brown fox" + hard_return) << s.vt.dump();
        EXPECT_EQ(s.vt.row_text(7), "A qick dog" + hard_return) << s.vt.dump();
        EXPECT_EQ(s.vt.row_text(14), " Not in the dictionary: qick") << s.vt.dump();
    }
    run.type("1");
    ASSERT_TRUE(run.wait_for("Spelling check complete: 2 words replaced.", 10000));
    run.pause(200);
    Shown s(run);
    EXPECT_EQ(s.vt.row_text(7), "A quick dog" + hard_return) << s.vt.dump();
    EXPECT_EQ(s.vt.row_text(14), " Not in the dictionary: qick, replaced by quick") << s.vt.dump();
    EXPECT_EQ(look(s.vt, 7, 2), look(s.vt, 7, 6)) << "the new word is marked whole";
    EXPECT_NE(look(s.vt, 7, 2), look(s.vt, 7, 0));
    run.type("x");
    EXPECT_EQ(run.finish(10000), 0);
    EXPECT_EQ(read_file(sd.dir / "MEMO.DOC"), "The brown fox\r\nA quick dog\r\n");
}

// Without a terminal on standard input or output the checker says so on
// standard error and ends with status 1 at once; its help and version need
// no terminal.
TEST_F(CheckerTerminal, WithoutATerminalItSaysSoAndEnds) {
    write_file(sd.dir / "MEMO.DOC", "A qick dog\r\n");
    const std::string bin = RIRIVIV_BINARY;
    struct Case {
        const char* redirect;
        int status;
        const char* err;
        const char* out;
    } cases[] = {
        {"</dev/null", 1, "ririviv: standard input is not a terminal\n", ""},
        {">OUT", 1, "ririviv: standard output is not a terminal\n", ""},
        {"--help </dev/null >OUT", 0, "", "usage: ririviv [-a] [-d DICTIONARY] [--] DOCUMENT"},
        {"--version </dev/null >OUT", 0, "", "ririviv (Quorvel) 3.1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirect);
        fs::remove(sd.dir / "OUT");
        const std::string line = "exec " + bin + " -d " + sd.dict() + " " + c.redirect + " 2>ERR" +
                                 (std::string(c.redirect).find("--") == 0 ? "" : " MEMO.DOC");
        PtyRun run("/bin/sh", sd.dir, {"-c", line});
        EXPECT_EQ(run.finish(5000), c.status) << "ends by itself";
        EXPECT_EQ(read_file(sd.dir / "ERR"), c.err);
        EXPECT_EQ(read_file(sd.dir / "OUT").rfind(c.out, 0), 0u) << read_file(sd.dir / "OUT");
    }
    EXPECT_EQ(read_file(sd.dir / "MEMO.DOC"), "A qick dog\r\n");
}

// A dead process's "PID HOST", as a writer names itself in its owner file.
std::string dead_owner() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::to_string(child) + " " + host;
}

// A killed run leaves its temporary file and the owner file that names it;
// the next run that takes that slot removes both. A living writer's files,
// and a temporary file that no owner file names, are left alone.
TEST_F(CheckerTerminal, TheTemporaryFilesOfAKilledRunGoWithTheNextRun) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    for (char c : std::string(host))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            GTEST_SKIP() << "host name with characters a tag replaces";
    write_file(sd.dir / "MEMO.DOC", "A qick dog\r\n");
    write_file(sd.dir / "$$SPEL00.TMP", "A qu");
    write_file(sd.dir / "$$SPEL00.OWN", dead_owner());
    const std::string living = std::to_string(getpid()) + " " + host;
    write_file(sd.dir / "$$SPEL01.TMP", "in the making");
    write_file(sd.dir / "$$SPEL01.OWN", living);
    write_file(sd.dir / "$$SPEL02.TMP", "nobody's");

    take_quick();
    EXPECT_EQ(read_file(sd.dir / "MEMO.DOC"), "A quick dog\r\n");
    EXPECT_FALSE(fs::exists(sd.dir / "$$SPEL00.TMP"));
    EXPECT_FALSE(fs::exists(sd.dir / "$$SPEL00.OWN"));
    EXPECT_EQ(read_file(sd.dir / "$$SPEL01.TMP"), "in the making");
    EXPECT_EQ(read_file(sd.dir / "$$SPEL01.OWN"), living);
    EXPECT_EQ(read_file(sd.dir / "$$SPEL02.TMP"), "nobody's");
    EXPECT_FALSE(fs::exists(sd.dir / "$$SPEL03.TMP")) << "slot 00 was taken over";
}

// A check killed while it writes the document leaves its temporary file
// and the owner file naming it; the next check removes both.
TEST_F(CheckerTerminal, WhatACheckKilledWhileWritingLeftGoesWithTheNextCheck) {
    // A long format line, never checked, makes the rewrite take a while.
    const std::string tail = "\x0b" + std::string(16 << 20, 'x') + "\r\n";
    write_file(sd.dir / "MEMO.DOC", "The qick fox\r\n" + tail);
    const fs::path temp = sd.dir / "$$SPEL00.TMP", owner = sd.dir / "$$SPEL00.OWN";
    bool left = false;
    for (int attempt = 0; attempt < 3 && !left; ++attempt) {
        PtyRun run = start({"MEMO.DOC"});
        ASSERT_TRUE(run.wait_for("qick", 20000)) << run.output();
        run.pause(100);
        run.type("1"); // the last word: the rewrite follows at once
        // The owner file names the writer ("PID HOST"); it goes once the
        // temporary file is there.
        int pid = 0;
        for (int waited = 0; waited < 20000 && !pid; ++waited) {
            if (fs::exists(temp)) pid = std::atoi(read_file(owner).c_str());
            if (!pid) run.pause_us(500);
        }
        ASSERT_GT(pid, 1) << read_file(owner);
        kill(pid, SIGKILL);
        run.finish(10000);
        left = fs::exists(temp) && fs::exists(owner);
    }
    if (!left) GTEST_SKIP() << "each rewrite ended before the kill";

    take_quick();
    EXPECT_EQ(read_file(sd.dir / "MEMO.DOC"), "The quick fox\r\n" + tail);
    for (const auto& entry : fs::directory_iterator(sd.dir))
        EXPECT_EQ(entry.path().filename().string().rfind("$$SPEL", 0), std::string::npos)
            << entry.path();
}

// On a full disk (a small file system of its own, filled up) the rewrite
// fails, the message says why, and the document is as it was with nothing
// left beside it.
TEST_F(CheckerTerminal, OnAFullDiskTheMessageSaysTheDiskIsFull) {
    const fs::path mnt = sd.dir / "full";
    fs::create_directory(mnt);
    const std::string probe =
        "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs " + mnt.string() + "' 2>/dev/null";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no file system of our own to fill";
    write_file(sd.dir / "MEMO.DOC", "The qick fox\r\n");
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs full && cp MEMO.DOC full/ && "
        "cd full && { dd if=/dev/zero of=FILL bs=1k 2>/dev/null; true; } && " +
        std::string(RIRIVIV_BINARY) + " -d " + sd.dict() +
        " MEMO.DOC; s=$?; echo; echo STATUS=$s; ls -a; cat MEMO.DOC";
    PtyRun run("/usr/bin/unshare", sd.dir, {"-rm", "sh", "-c", script});
    ASSERT_TRUE(run.wait_for("qick", 10000)) << run.output();
    run.pause(200);
    run.type("1");
    ASSERT_TRUE(run.wait_for("Cannot write MEMO.DOC", 10000)) << run.output();
    run.pause(200);
    Shown s(run);
    EXPECT_EQ(s.vt.row_text(22), " Cannot write MEMO.DOC: the disk is full; it is as it was!")
        << s.vt.dump();
    run.type("x");
    run.finish(10000);
    const std::string out = run.output();
    const std::size_t at = out.find("STATUS=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string after = out.substr(at);
    EXPECT_EQ(after.rfind("STATUS=1", 0), 0u) << after;
    EXPECT_EQ(after.find("$$SPEL"), std::string::npos) << "nothing left:\n" << after;
    EXPECT_NE(after.find("The qick fox"), std::string::npos) << after;
}

} // namespace
