// The key decoder's notices through a real terminal: a typed character that
// no document holds is named on the message line as soon as it is typed,
// while the editor waits for the next key, and that key takes it away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

TEST(KeyNoticeTmux, ATypedCharacterBeyondAsciiIsNamedAtOnceAndGoesAtTheNextKey) {
    const fs::path dir = test::sample_dir("notice-tmux");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "Memo\r\n");
    struct Mode {
        const char* options;
        const char* abandon; // the question at the menu's EXIT
    } modes[] = {{"-o", "Abandon document?"}, {"-o -a", "ABANDON current document?"}};
    for (const Mode& m : modes) {
        const char* mode = m.options;
        SCOPED_TRACE(mode);
        test::Tmux t;
        ASSERT_TRUE(t.start("cd " + dir.string() + " && " + QE_BINARY + " " + mode +
                                " -eMEMO.DOC; echo DONE-$?; exec sleep 120",
                            {"LANG=C.UTF-8"}));
        ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
        t.send_text("Caf\xc3\xa9");
        ASSERT_TRUE(t.wait_for("Character not available: \xc3\xa9")) << t.capture();
        EXPECT_NE(t.capture().find("Caf"), std::string::npos) << t.capture();
        t.send_text("e");
        ASSERT_TRUE(t.wait_for("Character not available", 5000, true)) << t.capture();
        EXPECT_NE(t.capture().find("Cafe"), std::string::npos) << t.capture();
        // Quit without saving and leave the menu: nothing is left running.
        t.send_keys({"M-q"});
        ASSERT_TRUE(t.wait_for("WITHOUT saving")) << t.capture();
        t.send_text("y");
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        t.send_text("9");
        ASSERT_TRUE(t.wait_for(m.abandon)) << t.capture();
        t.send_text("y");
        ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    }
    fs::remove_all(dir);
}

// Inside tmux an xterm that sends Alt as the eighth bit gives Latin-1
// letters ("\u00e8" for Alt-H). The first one is also named with the setting
// that fixes it, later ones only as characters; none of them is a command.
TEST(KeyNoticeTmux, ALatin1AltFormNamesTheFixOnceAndIsNoCommand) {
    const fs::path dir = test::sample_dir("alt-hint-tmux");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "Memo\r\n");
    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + QE_BINARY +
                            " -o -eMEMO.DOC; echo DONE-$?; exec sleep 120",
                        {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("Doc: MEMO.DOC")) << t.capture();
    t.send_text("\xc3\xa8"); // what Alt-H becomes
    ASSERT_TRUE(t.wait_for("Character not available: \xc3\xa8  Alt-H? XTerm*metaSendsEscape: true"))
        << t.capture();
    EXPECT_NE(t.capture().find("Doc: MEMO.DOC"), std::string::npos) << "no help: " << t.capture();
    t.send_text("a");
    ASSERT_TRUE(t.wait_for("metaSendsEscape", 5000, true)) << t.capture();
    t.send_text("\xc3\xb3"); // Alt-S's form: named as a character only
    ASSERT_TRUE(t.wait_for("Character not available: \xc3\xb3")) << t.capture();
    EXPECT_EQ(t.capture().find("metaSendsEscape"), std::string::npos) << t.capture();
    t.send_text("b");
    t.send_keys({"M-x"}); // save: only the ASCII letters went in
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "MEMO.DOC"), "abMemo\r\n");
    fs::remove_all(dir);
}

} // namespace
