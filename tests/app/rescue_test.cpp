// No lost work when the program is ended: the program in a real terminal
// is sent each signal that ends a program in the middle of an edit, and the
// text typed so far is found in a rescue file beside the document, the
// document and its backup untouched, the in-use marker gone and the
// terminal given back; signals that should not end an editor leave it
// working. The naming of rescue files, their mode, and a rescue that finds
// no room are checked on their own below.
#include <gtest/gtest.h>

#include "support/files.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/rescue.h"
#include "editor/cursor.h"
#include "platform/dos_files.h"
#include "platform/rescue.h"
#include "support/tmux.h"
#include "term/tty.h"
#include "text/store_fixture.h"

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
        // No core files from the crash signals.
        ASSERT_TRUE(t.start("ulimit -c 0; cd " + dir.string() + " && exec " + qe_binary() +
                                " -o 2>" + (dir / "stderr.txt").string(),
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

    // Types into MEMO.DOC, ends the program with sig, and finds the text
    // in the rescue file with everything else as it was.
    void end_an_edit_with(int sig) {
        start();
        edit_memo();
        t.send_text("typed so far ");
        ASSERT_TRUE(t.wait_for("typed·so·far·original")) << t.capture();
        hang_up(sig);
        EXPECT_EQ(read_file(dir / "MEMO.R01"), "typed so far original\r\n");
        EXPECT_EQ(read_file(dir / "MEMO.DOC"), "original\r\n");
        EXPECT_EQ(read_file(dir / "MEMO.BAK"), "backup\r\n");
        EXPECT_FALSE(fs::exists(dir / "MEMO.$$$"));
        EXPECT_EQ(t.format("#{alternate_on}"), "0") << "the shell's screen is back";
        // Standard error goes to a file: tmux may drop what a dying pane wrote last.
        EXPECT_EQ(read_file(dir / "stderr.txt"),
                  "qe: unsaved text written to " + (dir / "MEMO.R01").string() + "\n");
    }

    test::Tmux t;
    fs::path dir;
};

TEST_F(Rescue, HangUpInAnEditKeepsTheTextBesideTheDocument) {
    end_an_edit_with(SIGHUP);
}

// Every signal that ends the program: those that ask it to end, and the
// faults (sent here with kill, as a fault would arrive).
TEST_F(Rescue, EverySignalThatEndsTheProgramRescuesTheText) {
    const int signals[] = {SIGTERM, SIGINT, SIGQUIT, SIGXCPU, SIGSEGV, SIGBUS,
                           SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS};
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove(dir / "MEMO.R01");
        end_an_edit_with(sig);
        t.kill_server();
    }
}

TEST_F(Rescue, SignalsThatShouldNotEndAnEditorAreCaught) {
    start();
    edit_memo();
    const int pid = t.pane_pid();
    ASSERT_GT(pid, 0);
    const int harmless[] = {SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM,  SIGVTALRM, SIGPROF,
                            SIGPWR,  SIGIO,   SIGSTKFLT, SIGRTMIN, SIGRTMAX};
    for (int sig : harmless)
        ASSERT_EQ(kill(pid, sig), 0) << strsignal(sig);
    t.send_text("still here ");
    ASSERT_TRUE(t.wait_for("still·here·original")) << t.capture();
    EXPECT_FALSE(t.dead());
    EXPECT_EQ(t.format("#{alternate_on}"), "1");
    hang_up(SIGHUP);
    EXPECT_EQ(read_file(dir / "MEMO.R01"), "still here original\r\n");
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
        {"sub\\NOTE.R01", "sub/NOTE.R02"},  // the document's own name is passed over
        {"sub\\NOTE.R01", "sub/NOTE.R03"},  // and so is the rescue just made
        {"LONGNAME1.TXT", "LONGNAME1.R01"}, // BASE is the whole name before its dot
        {"a-long-letter-name-of-2026.doc", "a-long-letter-name-of-2026.R01"},
        {"", "UNTITLED.R01"}, // an untitled text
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

// The rescue itself, in this process: its output on standard error is
// caught in a file.
class RescueWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qe-rescue-writer-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        cwd = fs::current_path();
        fs::current_path(dir);
        platform::dos_reset_drives();
        ASSERT_TRUE(store_test::fresh_store());
    }
    void TearDown() override {
        fs::current_path(cwd);
        platform::dos_reset_drives();
        fs::remove_all(dir);
        core::settings.doc_name[0] = 0;
        text::text_changed = 0;
    }
    // Types text into the store as changed text of the document name.
    void edited(const char* name, const std::string& text) {
        core::set_field(core::settings.doc_name, sizeof core::settings.doc_name, name);
        docs::rescue_track();
        editor::work.pos = text::marks[text::doc_start];
        for (char c : text)
            text::insert_cell(editor::work, 0, uint8_t(c));
        docs::set_doc_start(); // as after a load: the document starts at the text
        text::text_changed = 1;
    }
    // rescue_text, with what it says on standard error.
    std::string rescue() {
        const std::string err = (dir / "stderr.txt").string();
        const int keep = dup(2);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
        term::rescue_text();
        dup2(keep, 2);
        close(keep);
        const std::string said = read_file(err);
        fs::remove(err);
        return said;
    }
    fs::path dir, cwd;
};

TEST_F(RescueWriter, TheRescueIsAsPrivateAsTheDocumentAndEveryMarkerGoes) {
    write_file(dir / "MEMO.DOC", "original");
    chmod((dir / "MEMO.DOC").c_str(), 0600);
    ASSERT_EQ(docs::lock_doc("MEMO.DOC"), 1);
    ASSERT_EQ(docs::lock_doc("OTHER.AUX"), 1); // an auxiliary document being inserted
    core::settings.in_doc = 0;                 // as during a load, before the editor runs
    edited("MEMO.DOC", "secret");
    EXPECT_EQ(rescue(), "qe: unsaved text written to " + (dir / "MEMO.R01").string() + "\n");
    EXPECT_EQ(read_file(dir / "MEMO.R01"), "secret");
    struct stat st {};
    ASSERT_EQ(stat((dir / "MEMO.R01").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(dir / "MEMO.$$$"));
    EXPECT_FALSE(fs::exists(dir / "OTHER.$$$"));
}

TEST_F(RescueWriter, ARescueWithoutRoomLeavesNoEmptyFileAndSaysWhy) {
    ASSERT_TRUE(fs::create_directory(dir / "disk"));
    if (mount("qe_test", (dir / "disk").c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no tmpfs mount here (needs root)";
    write_file(dir / "disk" / "MEMO.DOC", "original");
    {
        const int fd = open((dir / "disk" / "FILL").c_str(), O_WRONLY | O_CREAT, 0600);
        char page[4096] = {};
        while (write(fd, page, sizeof page) > 0) {
        }
        while (write(fd, page, 1) > 0) {
        }
        close(fd);
    }
    edited("disk\\MEMO.DOC", std::string(3000, 'x'));
    EXPECT_EQ(rescue(), "qe: unsaved text could not be written: no space left on the disk\n");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "disk"))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"MEMO.DOC", "FILL"}));
    umount((dir / "disk").c_str());
}

} // namespace
