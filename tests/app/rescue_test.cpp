// No lost work when the terminal goes away: the program in a real terminal
// is sent SIGHUP or SIGTERM in the middle of an edit, and the text typed so
// far is found in a rescue file beside the document, the document and its
// backup untouched, the in-use marker gone and the terminal given back. The
// naming of rescue files is checked on its own below.
#include <gtest/gtest.h>

#include "support/files.h"
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rescue.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

std::string qe_binary() {
    const char* other = std::getenv("QE_TEST_BINARY");
    return other && *other ? other : QE_BINARY;
}
using test::read_file;
using test::write_file;

class Rescue : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("rescue");
        ASSERT_FALSE(dir.empty());
        write_file(dir / "MEMO.DOC", "original\r\n");
        write_file(dir / "MEMO.BAK", "backup\r\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    void start() {
        ASSERT_TRUE(t.start("cd " + dir.string() + " && exec " + qe_binary() + " -o 2>" +
                                (dir / "stderr.txt").string(),
                            {"LANG=C.UTF-8"}));
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    }
    void edit_memo() {
        t.send_text("2");
        ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
        t.send_text("MEMO.DOC\r");
        ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    }
    // Sends sig and waits until the program has gone.
    void hang_up(int sig) {
        const int pid = t.pane_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(t.wait_exit()) << t.capture();
    }

    test::Tmux t;
    fs::path dir;
};

TEST_F(Rescue, HangUpInAnEditKeepsTheTextBesideTheDocument) {
    start();
    edit_memo();
    t.send_text("typed so far ");
    ASSERT_TRUE(t.wait_for("typed·so·far·original")) << t.capture();
    hang_up(SIGHUP);
    EXPECT_EQ(read_file(dir / "MEMO.R01"), "typed so far original\r\n");
    EXPECT_EQ(read_file(dir / "MEMO.DOC"), "original\r\n");
    EXPECT_EQ(read_file(dir / "MEMO.BAK"), "backup\r\n");
    EXPECT_FALSE(fs::exists(dir / "MEMO.$$$"));
    EXPECT_EQ(t.format("#{alternate_on}"), "0") << "the shell's screen is back";
    // Standard error goes to a file: tmux may drop what a dying pane wrote last.
    EXPECT_EQ(read_file(dir / "stderr.txt"),
              "qe: unsaved text written to " + (dir / "MEMO.R01").string() + "\n");
}

TEST_F(Rescue, UntitledTextAndAnEarlierRescueAreKept) {
    write_file(dir / "UNTITLED.R01", "an earlier rescue");
    start();
    t.send_text("1");
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
    t.send_text("first words\rsecond line");
    ASSERT_TRUE(t.wait_for("second·line")) << t.capture();
    hang_up(SIGTERM);
    EXPECT_EQ(read_file(dir / "UNTITLED.R01"), "an earlier rescue");
    EXPECT_EQ(read_file(dir / "UNTITLED.R02"), "first words\r\nsecond line");
}

TEST_F(Rescue, UnchangedTextIsNotWrittenButTheMarkerGoes) {
    start();
    edit_memo();
    ASSERT_TRUE(fs::exists(dir / "MEMO.$$$"));
    hang_up(SIGHUP);
    EXPECT_FALSE(fs::exists(dir / "MEMO.R01"));
    EXPECT_FALSE(fs::exists(dir / "MEMO.$$$"));
    EXPECT_EQ(read_file(dir / "MEMO.DOC"), "original\r\n");
}

// The names a rescue takes, straight from the writer.
TEST(RescueNames, NeverTheDocumentNorAnExistingFile) {
    char tmpl[] = "/tmp/qe-rescue-names-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    fs::create_directory(dir / "sub");
    write_file(dir / "sub" / "NOTE.R01", "document named like a rescue");

    struct Case {
        const char* doc;
        const char* expect; // relative to dir
    } cases[] = {
        {"sub\\NOTE.R01", "sub/NOTE.R02"}, // the document's own name is passed over
        {"sub\\NOTE.R01", "sub/NOTE.R03"}, // and so is the rescue just made
        {"LONGNAME1.TXT", "LONGNAME.R01"}, // BASE is cut to 8 characters
        {"", "UNTITLED.R01"},              // an untitled text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        platform::rescue_prepare(c.doc);
        char where[platform::rescue_path_size];
        const int fd = platform::rescue_open(where, sizeof where);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(platform::rescue_put(fd, reinterpret_cast<const uint8_t*>("x"), 1), 1);
        EXPECT_EQ(platform::rescue_close(fd), 1);
        EXPECT_EQ(fs::canonical(where), fs::canonical(dir / c.expect));
    }
    EXPECT_EQ(read_file(dir / "sub" / "NOTE.R01"), "document named like a rescue");
    fs::current_path(cwd);
    fs::remove_all(dir);
}

} // namespace
