// A plain text file imported by EDIT in a real terminal: the import says what
// it changed and dropped, the first save asks for a document name (offering
// NAME.DOC), and the file it came from is never written.
#include "app/newcomer_path.h"

#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using newcomer::qe_binary;

// "Caf\u00e9 \u201cok\u201d \u03a9 \u4e2d\u6587 \U0001f600": the e acute and the
// two quotes have plain forms (3 changed); Omega, the two CJK letters and the
// emoji have none (4 dropped); the byte FFh is no UTF-8 (1 dropped).
const std::string original =
    "Caf\xc3\xa9 \xe2\x80\x9cok\xe2\x80\x9d \xce\xa9 \xe4\xb8\xad\xe6\x96\x87 "
    "\xf0\x9f\x98\x80\xff\nsecond line\n";
// The document the import makes: each LF a paragraph end (CR LF); of the
// last three words only the blanks before them are left.
const std::string imported = "Cafe \"ok\"   \r\nsecond line\r\n";

TEST(ImportSave, TheOriginalStaysAndTheFirstSaveAsksForADocumentName) {
    const fs::path dir = test::sample_dir("importsave");
    ASSERT_FALSE(dir.empty());
    struct Cleanup {
        fs::path d;
        ~Cleanup() { fs::remove_all(d); }
    } cleanup{dir};
    test::write_file(dir / "notes.txt", original);

    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + qe_binary() + " -o", {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("2");
    ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
    t.send_keys({"Delete"});
    t.send_text("notes.txt\r");
    ASSERT_TRUE(t.wait_for("import as plain text? (Y/N):")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("Import: 3 characters changed, 5 dropped.")) << t.capture();
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Cafe·\"ok\"")) << t.capture();

    // Alt-W saves: the name is asked, NAME.DOC offered; Return takes it.
    t.send_keys({"M-w"});
    ASSERT_TRUE(t.wait_for("ENTER Name of Document:")) << t.capture();
    EXPECT_NE(t.capture().find("NOTES.DOC"), std::string::npos) << t.capture();
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Doc: NOTES.DOC")) << t.capture();
    for (int i = 0; i < 250 && test::read_file(dir / "NOTES.DOC") != imported; ++i)
        usleep(20 * 1000);
    EXPECT_EQ(test::read_file(dir / "NOTES.DOC"), imported);
    EXPECT_EQ(test::read_file(dir / "notes.txt"), original);
    // Names are looked up in any letter case: NOTES.DOC's marker is notes.$$$.
    EXPECT_TRUE(fs::exists(dir / "notes.$$$")) << "the new name holds the marker";

    // End and Y: the document is saved again under its new name.
    t.send_keys({"End"});
    ASSERT_TRUE(t.wait_for("Save document?")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "NOTES.DOC"), imported);
    EXPECT_EQ(test::read_file(dir / "NOTES.BAK"), imported);
    EXPECT_EQ(test::read_file(dir / "notes.txt"), original);
    EXPECT_FALSE(fs::exists(dir / "notes.BAK"));
    t.send_text("9");
    ASSERT_TRUE(t.wait_exit()) << t.capture();
}

// The imported file's own name is refused, however it is spelt.
TEST(ImportSave, TheImportedFileCannotBeChosen) {
    const fs::path dir = test::sample_dir("importsame");
    ASSERT_FALSE(dir.empty());
    struct Cleanup {
        fs::path d;
        ~Cleanup() { fs::remove_all(d); }
    } cleanup{dir};
    test::write_file(dir / "list.txt", "milk\neggs\n");
    fs::create_symlink("list.txt", dir / "other.doc");

    test::Tmux t;
    ASSERT_TRUE(
        t.start("cd " + dir.string() + " && " + qe_binary() + " -o -elist.txt", {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("import as plain text? (Y/N):")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("milk")) << t.capture();
    for (const char* name : {"LIST.TXT", "other.doc"}) {
        SCOPED_TRACE(name);
        t.send_keys({"M-w"});
        ASSERT_TRUE(t.wait_for("ENTER Name of Document:")) << t.capture();
        t.send_keys({"Delete"});
        t.send_text(std::string(name) + "\r");
        ASSERT_TRUE(t.wait_for("The imported file stays: ENTER another Name.")) << t.capture();
        t.send_keys({"Escape"});
        ASSERT_TRUE(t.wait_for("ENTER Name of Document:", 5000, true)) << t.capture();
    }
    EXPECT_EQ(test::read_file(dir / "list.txt"), "milk\neggs\n");
    EXPECT_FALSE(fs::exists(dir / "list.BAK"));
}

} // namespace
