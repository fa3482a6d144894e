// Document names as a Linux user gives them, in a real terminal: a word on
// the command line opens the document, paths as long as the system allows
// reach the file (and the backup and the in-use marker beside it), name
// fields scroll a long name and say when they are full, names that are no
// regular file or a link loop say why, an LF-only text file is offered the
// import, and a folder without QE.PAR uses the installed default.
#include "app/newcomer_path.h"

#include <sys/stat.h>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using newcomer::line_of;
using newcomer::qe_binary;

class Names : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("names");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts qe with the words in dir, from a shell that keeps its status.
    void start(const std::string& words, const std::string& program = "") {
        ASSERT_TRUE(t.start("cd " + dir.string() + " && " +
                                (program.empty() ? qe_binary() : program) + " " + words +
                                "; echo $? > status.txt",
                            {"LANG=C.UTF-8"}));
    }
    // Menu item 2 and a name typed into its emptied field, then Return.
    void edit(const std::string& name) {
        t.send_text("2");
        ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
        t.send_keys({"Delete"});
        t.send_text(name + "\r");
    }
    bool ended() { return t.wait_exit() && test::read_file(dir / "status.txt") == "0\n"; }
    // 9 at the menu, with text loaded and not saved in this edit: Y to abandon it.
    bool abandon() {
        t.send_text("9");
        if (!t.wait_for("Abandon document?")) return false;
        t.send_text("y");
        return ended();
    }

    fs::path dir;
    test::Tmux t;
};

// A folder path of more than 200 characters, well beyond the old 29.
fs::path long_folder(const fs::path& dir) {
    fs::path p = dir / "letters" / "2026";
    for (int i = 0; i < 4; ++i)
        p /= "a-folder-with-a-name-long-enough-to-need-scrolling-" + std::to_string(i);
    fs::create_directories(p);
    return p;
}

TEST_F(Names, AWordOnTheCommandLineOpensTheDocument) {
    test::write_file(dir / "MEMO.DOC", "Memo of the day.");
    test::write_file(dir / "-dash.doc", "Dash text.");
    start("-o MEMO.DOC");
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    EXPECT_TRUE(t.wait_for("Memo·of·the·day.")) << t.capture();
    t.send_keys({"M-q"});
    ASSERT_TRUE(t.wait_for("QUIT editing WITHOUT saving Document?")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_TRUE(abandon()) << t.capture();

    // After "--" a name may begin with "-".
    test::Tmux t2;
    ASSERT_TRUE(t2.start("cd " + dir.string() + " && " + qe_binary() + " -o -- -dash.doc",
                         {"LANG=C.UTF-8"}));
    EXPECT_TRUE(t2.wait_for("Dash·text.")) << t2.capture();
}

TEST_F(Names, APathAsLongAsTheSystemAllows) {
    const fs::path folder = long_folder(dir);
    const fs::path doc = folder / "harrow.doc";
    ASSERT_GT(doc.string().size(), 200u);
    test::write_file(doc, "Dear Harrow,");

    start("-o -e" + doc.string());
    ASSERT_TRUE(t.wait_for("Dear·Harrow,")) << t.capture();
    EXPECT_EQ(t.capture().find("Not Exist"), std::string::npos) << t.capture();
    EXPECT_TRUE(fs::exists(folder / "harrow.$$$")) << "the marker stands beside the document";
    // A word typed at the end and the document saved: the backup is beside it.
    t.send_keys({"C-End"});
    t.send_text(" Hi");
    t.send_keys({"M-x"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(test::read_file(doc), "Dear Harrow, Hi");
    EXPECT_EQ(test::read_file(folder / "harrow.BAK"), "Dear Harrow,");
    EXPECT_FALSE(fs::exists(folder / "harrow.$$$"));

    // The EDIT field takes the whole path and shows its end while it is typed.
    edit(doc.string().substr(0, doc.string().size() - 1));
    ASSERT_TRUE(t.wait_for("DOCUMENT does Not Exist!")) << "one letter short: " << t.capture();
    t.send_text("n");
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("2");
    ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
    t.send_keys({"Delete"});
    t.send_text(doc.string());
    const std::string tail = doc.string().substr(doc.string().size() - 28);
    ASSERT_TRUE(t.wait_for(tail)) << "the field shows the name's end: " << t.capture();
    EXPECT_EQ(t.capture().find(doc.string().substr(0, 40)), std::string::npos)
        << "the start has scrolled away";
    t.send_text("\r");
    ASSERT_TRUE(t.wait_for("Dear·Harrow,·Hi")) << t.capture();
    t.send_keys({"M-q"});
    ASSERT_TRUE(t.wait_for("QUIT editing WITHOUT saving Document?")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_TRUE(abandon()) << t.capture();
}

TEST_F(Names, ALongParameterFileName) {
    const fs::path folder = long_folder(dir);
    fs::rename(dir / "QE.PAR", folder / "QE.PAR");
    start("-o -u" + (folder / "QE.PAR").string());
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(t.capture().find("ENTER Name of Parameter Document"), std::string::npos)
        << t.capture();
    t.send_text("9");
    EXPECT_TRUE(ended()) << t.capture();
}

// Every name prompt of the editor explains a full field with the message the
// menu's EDIT field gives; the field holds a path of the system's limit.
TEST_F(Names, ANameFieldSaysWhenItIsFull) {
    const std::string full(4095, 'a');
    start("-o");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("1");
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
    struct Prompt {
        std::vector<std::string> keys;
        const char* text;
    };
    const Prompt prompts[] = {
        {{"M-r"}, "ENTER Name of Input Document: "},
        {{"M-n"}, "ENTER Name of  Current  Document: "},
    };
    for (const Prompt& p : prompts) {
        SCOPED_TRACE(p.text);
        t.send_keys(p.keys);
        ASSERT_TRUE(t.wait_for(p.text)) << t.capture();
        t.send_text(full);
        ASSERT_TRUE(t.wait_for(std::string(28, 'a'))) << t.capture();
        EXPECT_EQ(t.capture().find("TEXT field is filled"), std::string::npos)
            << "4095 characters fit: " << t.capture();
        t.send_text("a");
        EXPECT_TRUE(t.wait_for("TEXT field is filled; Requires terminator, or 'ESC'"))
            << t.capture();
        t.send_keys({"Escape"});
        ASSERT_TRUE(t.wait_for(p.text, 5000, true)) << t.capture();
    }
}

TEST_F(Names, NamesThatAreNoRegularFileSayWhy) {
    ASSERT_EQ(mkfifo((dir / "PIPE.DOC").c_str(), 0600), 0);
    fs::create_symlink("LOOP.DOC", dir / "LOOP.DOC");
    fs::create_directory(dir / "FOLDER");
    struct Row {
        std::string name;
        const char* says;
    };
    const Row rows[] = {
        {"PIPE.DOC", "CANNOT open: that name is not a regular file!"},
        {"/dev/zero", "CANNOT open: that name is not a regular file!"},
        {"/dev/tty", "CANNOT open: that name is not a regular file!"},
        {"LOOP.DOC", "CANNOT open: that link cannot be followed!"},
        {"FOLDER", "CANNOT open: that name is a folder!"},
    };
    start("-o");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        edit(r.name);
        EXPECT_TRUE(t.wait_for(r.says)) << t.capture();
        EXPECT_EQ(t.capture().find("Create Document?"), std::string::npos) << t.capture();
        t.send_keys({"Escape"});
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    }
    t.send_text("9");
    EXPECT_TRUE(ended()) << t.capture();
    EXPECT_TRUE(fs::is_symlink(dir / "LOOP.DOC"));
}

// A text file of LF lines without any CR, the commit message of a version
// control program among them, is offered the import.
TEST_F(Names, AnLfOnlyTextFileIsOfferedTheImport) {
    const char* files[] = {"\n# Please enter the commit message.\n# Lines with '#' are left out.\n",
                           "one line of text\n"};
    start("-o");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    for (const char* bytes : files) {
        SCOPED_TRACE(bytes);
        test::write_file(dir / "COMMIT_EDITMSG", bytes);
        edit("COMMIT_EDITMSG");
        ASSERT_TRUE(t.wait_for("import as plain text? (Y/N):")) << t.capture();
        t.send_keys({"Escape"});
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        EXPECT_EQ(test::read_file(dir / "COMMIT_EDITMSG"), bytes);
    }
}

// An install tree around a copy of the program: bin/qe and its data folder.
struct Installed {
    fs::path root, program, data;
    explicit Installed(const fs::path& dir) : root(dir / "inst") {
        program = root / "bin" / "qe";
        data = (root / "bin" / QE_DATA_REL).lexically_normal();
        fs::create_directories(program.parent_path());
        fs::create_directories(data);
        fs::copy_file(qe_binary(), program);
    }
};

TEST_F(Names, AFolderWithoutQeParUsesTheInstalledDefault) {
    const Installed inst(dir);
    fs::rename(dir / "QE.PAR", inst.data / "QE.PAR");
    const std::string installed = test::read_file(inst.data / "QE.PAR");
    start("-o", inst.program.string());
    ASSERT_TRUE(t.wait_for("Using ")) << t.capture();
    EXPECT_NE(t.capture().find("/QE.PAR"), std::string::npos) << t.capture();
    EXPECT_NE(line_of(t.capture(), 3).find("Version Number: 3.1 ║"), std::string::npos)
        << "the note stays on its line: " << t.capture();
    EXPECT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(t.capture().find("ENTER Name of Parameter Document"), std::string::npos);
    t.send_text("9");
    EXPECT_TRUE(ended()) << t.capture();
    EXPECT_FALSE(fs::exists(dir / "QE.PAR")) << "nothing is written unasked";
    EXPECT_EQ(test::read_file(inst.data / "QE.PAR"), installed);
}

TEST_F(Names, AMissingParameterFileIsNamedAndCreatedFromTheDefault) {
    const Installed inst(dir);
    fs::copy_file(dir / "QE.PAR", inst.data / "QE.PAR");
    start("-o -uNEW.PAR", inst.program.string());
    ASSERT_TRUE(t.wait_for("Parameter Document not found!")) << t.capture();
    ASSERT_TRUE(t.wait_for("ENTER Name of Parameter Document: ")) << t.capture();
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Create Parameter File? (Y/N):")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("LEFT MARGIN:")) << t.capture();
    // The sample file's left margin, its first word (0Ah 00h), is 10.
    EXPECT_TRUE(std::regex_search(t.capture(), std::regex("LEFT MARGIN: 10(?![0-9])")))
        << t.capture();
}

} // namespace
