// The menu's message line in a real terminal: messages that carry a process
// and a host, and the import question, stay between column 16 and the
// banner's version text, and nothing of them is left after the next key;
// the start names the new text that a killed save left.
#include "app/newcomer_path.h"

#include <sys/wait.h>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using newcomer::line_of;
using newcomer::qe_binary;

constexpr int msg_row = 3;
const std::string banner_end = "Version Number: 3.1 ║";

// The row's text from column 16 (after the frame's three-byte side and 15
// blanks) up to the version text.
std::string message_part(const std::string& row) {
    const size_t from = std::string("║").size() + 15;
    const size_t to = row.find("Version Number:");
    if (row.size() < from || to == std::string::npos || to < from) return "";
    return row.substr(from, to - from);
}

// A process id that has ended.
pid_t dead_pid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(StartNote, TheNewTextOfAnEndedSaveIsNamed) {
    const fs::path dir = test::sample_dir("endedsave");
    ASSERT_FALSE(dir.empty());
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string kept = ".QE-" + std::to_string(dead_pid()) + "-" + host + "-1.NEW";
    test::write_file(dir / kept, "the only copy");
    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + qe_binary() + " -o", {"LANG=C.UTF-8"}));
    const std::string shown = "Text of an ended save: " + kept;
    ASSERT_TRUE(
        t.wait_for(shown.size() <= 42 ? shown : "Text of an ended save kept: see .QE-*.NEW"))
        << t.capture();
    EXPECT_NE(line_of(t.capture(), msg_row).find(banner_end), std::string::npos) << t.capture();
    t.send_text("9");
    ASSERT_TRUE(t.wait_exit()) << t.capture();
    EXPECT_EQ(test::read_file(dir / kept), "the only copy");
    fs::remove_all(dir);
}

class MessageLine : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("msgline");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(t.start("cd " + dir.string() + " && " + qe_binary() + " -o", {"LANG=C.UTF-8"}));
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        clean_row = line_of(t.capture(), msg_row);
        ASSERT_NE(clean_row.find(banner_end), std::string::npos) << clean_row;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Menu item 2 and the name typed into its emptied field, then Return.
    void edit(const std::string& name) {
        t.send_text("2");
        ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
        t.send_keys({"Delete"});
        t.send_text(name + "\r");
    }

    fs::path dir;
    test::Tmux t;
    std::string clean_row;
};

TEST_F(MessageLine, InUseByAProcessOnAnotherHost) {
    test::write_file(dir / "MEMO.DOC", "memo");
    test::write_file(dir / "MEMO.$$$", "123456 a-host-with-a-long-name.somewhere.example.org\n");
    edit("MEMO.DOC");
    ASSERT_TRUE(t.wait_for("File currently in use...")) << t.capture();
    const std::string row = line_of(t.capture(), msg_row);
    EXPECT_NE(row.find(banner_end), std::string::npos) << "the banner stays whole: " << row;
    EXPECT_NE(message_part(row).find("File currently in use... (process 123456)"),
              std::string::npos)
        << row;
    // The next key takes all of it away: the row is the banner's again.
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for("File currently in use...", 5000, true)) << t.capture();
    EXPECT_EQ(line_of(t.capture(), msg_row), clean_row);
    EXPECT_EQ(test::read_file(dir / "MEMO.$$$"),
              "123456 a-host-with-a-long-name.somewhere.example.org\n");
}

TEST_F(MessageLine, TheImportQuestion) {
    test::write_file(dir / "notes.txt", "Shopping list\n\nbread\n");
    edit("notes.txt");
    ASSERT_TRUE(t.wait_for("import as plain text? (Y/N):")) << t.capture();
    const std::string row = line_of(t.capture(), msg_row);
    EXPECT_NE(row.find(banner_end), std::string::npos) << "the banner stays whole: " << row;
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for("import as plain text?", 5000, true)) << t.capture();
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(line_of(t.capture(), msg_row), clean_row);
}

} // namespace
