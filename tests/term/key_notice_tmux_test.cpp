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

} // namespace
