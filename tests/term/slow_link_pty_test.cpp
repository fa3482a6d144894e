// Keys over a slow link: the bytes of a key may arrive tens of milliseconds
// apart, and an escape sequence is still one key; ESCDELAY sets the wait
// after which an ESC stands alone, as ncurses programs read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/pty_run.h"

namespace {

namespace fs = std::filesystem;

// Sends the bytes of s one at a time, gap_ms apart.
void type_slowly(test::PtyRun& run, const std::string& s, int gap_ms) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (i) run.pause(gap_ms);
        run.type(s.substr(i, 1));
    }
}

// Sets or clears ESCDELAY for the programs started while it lives.
struct EscDelay {
    explicit EscDelay(const char* value) {
        if (value)
            setenv("ESCDELAY", value, 1);
        else
            unsetenv("ESCDELAY");
    }
    ~EscDelay() { unsetenv("ESCDELAY"); }
};

TEST(SlowLinkPty, ADownArrowWithItsBytesSixtyMsApartMovesDown) {
    const fs::path dir = test::sample_dir("slow-link");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* escdelay;
        int gap_ms;
    } cases[] = {{nullptr, 60}, {"400", 250}, {"not-a-number", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escdelay ? c.escdelay : "(unset)");
        test::write_file(dir / "MEMO.DOC", "one\r\ntwo\r\n");
        {
            EscDelay env(c.escdelay);
            test::PtyRun run(QE_BINARY, dir, {"-o", "-eMEMO.DOC"});
            ASSERT_TRUE(run.started());
            ASSERT_TRUE(run.wait_for("Help!", 10000)) << "the editor did not start";
            run.pause(100);
            type_slowly(run, "\x1b[B", c.gap_ms);
            run.pause(50);
            run.type("X");
            run.pause(100);
            run.type("\x1bx"); // Alt-X: save and end the edit
            ASSERT_TRUE(run.wait_for("EXIT", 10000)) << "the menu did not come back";
            run.pause(100);
            run.type("9");
            EXPECT_EQ(run.finish(10000), 0);
        }
        EXPECT_EQ(test::read_file(dir / "MEMO.DOC"), "one\r\nXtwo\r\n");
    }
    fs::remove_all(dir);
}

TEST(SlowLinkPty, AShortEscDelayMakesTheSameBytesALoneEscape) {
    const fs::path dir = test::sample_dir("slow-link-esc");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "one\r\ntwo\r\n");
    EscDelay env("20");
    test::PtyRun run(QE_BINARY, dir, {"-o", "-eMEMO.DOC"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for("Help!", 10000)) << "the editor did not start";
    run.pause(100);
    type_slowly(run, "\x1b[B", 200);
    // The ESC was Escape (the edit asks about saving); "[" and "B" followed it.
    EXPECT_TRUE(run.wait_for("Save document?", 5000));
    fs::remove_all(dir);
}

} // namespace
