// The fill gauge is part of the first screen of an edit: it is drawn before
// the editor first sleeps waiting for a key, in console and in ANSI mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/pty_run.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The one child this test process started (the program in the terminal).
int child_pid() {
    const std::string self = std::to_string(getpid());
    std::istringstream in(slurp("/proc/" + self + "/task/" + self + "/children"));
    int pid = -1;
    in >> pid;
    return pid;
}

// The scheduler state of a process: 'R' running, 'S' asleep (waiting for input).
char state_of(int pid) {
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

TEST(IdleGaugePty, TheGaugeIsDrawnBeforeTheFirstWaitForAKey) {
    const fs::path dir = test::sample_dir("idle-gauge");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "MEMO.DOC", "Memo\r\n");
    for (const bool ansi : {false, true}) {
        SCOPED_TRACE(ansi ? "ANSI mode" : "console mode");
        std::vector<std::string> args = {"-o", "-eMEMO.DOC"};
        if (ansi) args.insert(args.begin(), "-a");
        test::PtyRun run(QE_BINARY, dir, args);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for("Help!", 10000)) << "the editor did not start";
        const int pid = child_pid();
        ASSERT_GT(pid, 0);
        // Wait until the editor sleeps twice in a row, 20 ms apart: it waits
        // for a key. Everything it wrote before is then read.
        bool asleep = false;
        for (int i = 0; i < 500 && !asleep; ++i) {
            run.drain(0);
            if (state_of(pid) == 'S') {
                run.drain(20);
                asleep = state_of(pid) == 'S';
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        ASSERT_TRUE(asleep);
        run.drain(20);
        const std::string& out = run.output();
        // The gauge of a short document reads 1 %; nothing else on the screen does.
        EXPECT_NE(out.find("1%"), std::string::npos) << "the gauge was not drawn";
        run.type("\x1bq");
        run.pause(200);
    }
    fs::remove_all(dir);
}

} // namespace
