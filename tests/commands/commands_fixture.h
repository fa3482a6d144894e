// Whole-program runs for the editing-command tests: a copy of the sample
// working directory, the scan codes of the command keys, and an edit of one
// document whose saved bytes are the oracle (a "#" typed after a command
// shows where it left the cursor).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "support/files.h"
#include "support/headless.h"

namespace cmdtest {

namespace fs = std::filesystem;
using test::ext;
using test::keys;
using test::Step;

// Scan codes of the keys the tests press (Del at the end of a field empties it).
constexpr uint8_t f4 = 0x3E, f7 = 0x41, f8 = 0x42, shift_f7 = 0x5A, shift_f8 = 0x5B, home = 0x47,
                  left = 0x4B, right = 0x4D, down = 0x50, up = 0x48, ctrl_end = 0x75, alt_c = 0x2E,
                  alt_m = 0x32, alt_i = 0x17, alt_r = 0x13, alt_n = 0x31, alt_s = 0x1F,
                  alt_x = 0x2D, del = 0x53;

// The scan of a search reads the keyboard for Escape and drops other keys:
// keys meant for the editor wait until it is over.
inline Step settle() {
    return test::polls(50);
}

// The menu's EDIT of IN.DOC, and time for the editor to come up.
inline std::vector<Step> opened(const std::vector<Step>& then = {}) {
    std::vector<Step> s = {keys("2"), keys("IN.DOC\r"), settle()};
    s.insert(s.end(), then.begin(), then.end());
    return s;
}

class CommandRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::sample_dir("commands");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    test::RunResult run(std::vector<Step> script, std::vector<std::string> args = {"qe", "-o"}) {
        // A run that ends with its keys leaves the document's in-use marker.
        fs::remove(dir / "IN.$$$");
        test::RunOptions o;
        o.before = app::install_hooks;
        return test::headless_run(args, dir.string(), script, o);
    }

    // EDITs IN.DOC holding doc, presses the keys, saves with Alt-X, leaves,
    // and returns the file as saved.
    std::string edit(const std::string& doc, const std::vector<Step>& pressed,
                     std::vector<std::string> args = {"qe", "-o"}) {
        test::write_file(dir / "IN.DOC", doc);
        std::vector<Step> script = opened();
        script.insert(script.end(), pressed.begin(), pressed.end());
        script.push_back(settle());
        script.push_back(ext(alt_x));
        script.push_back(keys("9"));
        last = run(script, args);
        EXPECT_EQ(last.status, 0) << last.last().text();
        return test::read_file(dir / "IN.DOC");
    }

    fs::path dir;
    test::RunResult last;
};

} // namespace cmdtest
