// The keyboard in a real terminal: keyecho runs in a private tmux pane, keys
// are sent with tmux send-keys and paste-buffer, and the DOS bytes it
// received are compared. Control keys must arrive as keys, never as signals
// or flow control, and the terminal must be as before once it exits.
#include "support/tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string keyecho() {
    return (fs::path(QE_BINARY).parent_path() / "keyecho").string();
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> r;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        r.push_back(l);
    return r;
}

// Waits until the file holds n lines (5 s at most) and returns them.
std::vector<std::string> wait_lines(const fs::path& p, size_t n) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> l;
    while ((l = lines_of(read_file(p))).size() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return l;
}

// Waits (10 s at most) for the line keyecho writes after it has given the
// terminal back.
bool wait_end(const fs::path& p) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        auto l = lines_of(read_file(p));
        if (!l.empty() && l.back() == "end") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        pclose(f);
    }
    return out;
}

// True when every flag appears in the stty -a listing as given ("-icanon"
// for off, "icanon" for on).
::testing::AssertionResult has_flags(const std::string& stty,
                                     const std::vector<std::string>& flags) {
    std::istringstream in(stty);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    for (const auto& f : flags)
        if (std::find(words.begin(), words.end(), f) == words.end())
            return ::testing::AssertionFailure() << "no " << f << " in:\n" << stty;
    return ::testing::AssertionSuccess();
}

struct KbdTty : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/kbd_tty_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    struct key_case {
        const char* tmux_key;
        const char* dos;
    };
    // Sends each key and checks the DOS bytes that keyecho wrote for it.
    void expect_keys(test::Tmux& t, const fs::path& out, const std::vector<key_case>& keys) {
        size_t before = lines_of(read_file(out)).size();
        for (const auto& k : keys)
            t.send_keys({k.tmux_key});
        auto got = wait_lines(out, before + keys.size());
        ASSERT_EQ(got.size(), before + keys.size()) << read_file(out);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(got[before + i], keys[i].dos) << "tmux key " << keys[i].tmux_key;
    }
};

TEST_F(KbdTty, KeysArriveAsDosBytes) {
    test::Tmux t;
    fs::path out = dir / "keys.txt", stty = dir / "stty.txt";
    ASSERT_TRUE(
        t.start("sh -c '" + keyecho() + " " + out.string() + "; stty -a > " + stty.string() + "'"));
    ASSERT_TRUE(t.wait_for("ready"));

    std::string tty = t.format("#{pane_tty}");
    EXPECT_TRUE(has_flags(run("stty -a -F " + tty),
                          {"-echo", "-icanon", "-isig", "-iexten", "-ixon", "-icrnl"}));

    expect_keys(
        t, out,
        {{"F1", "00 3B"},      {"F10", "00 44"},     {"C-F1", "00 5E"},   {"S-F1", "00 54"},
         {"M-F1", "00 68"},    {"S-F5", "00 58"},    {"M-a", "00 1E"},    {"M-z", "00 2C"},
         {"M-9", "00 80"},     {"M-0", "00 81"},     {"M--", "00 82"},    {"M-=", "00 83"},
         {"C-PPage", "00 84"}, {"C-NPage", "00 76"}, {"C-Home", "00 77"}, {"C-End", "00 75"},
         {"C-Left", "00 73"},  {"C-Right", "00 74"}, {"Home", "00 47"},   {"End", "00 4F"},
         {"PPage", "00 49"},   {"NPage", "00 51"},   {"IC", "00 52"},     {"DC", "00 53"},
         {"Up", "00 48"},      {"Down", "00 50"},    {"Left", "00 4B"},   {"Right", "00 4D"},
         {"BTab", "00 0F"},    {"a", "61"},          {"C-s", "13"},       {"C-q", "11"},
         {"C-c", "03"},        {"C-z", "1A"},        {"C-o", "0F"},       {"C-\\", "1C"},
         {"C-^", "1E"},        {"C-j", "0A"},        {"Enter", "0D"},     {"BSpace", "08"},
         {"Tab", "09"}});
    // A lone Escape comes after the timeout, then keys go on as before.
    expect_keys(t, out, {{"Escape", "1B"}});
    expect_keys(t, out, {{"F2", "00 3C"}});
    // Keys the PC never delivered give nothing: F11, F12 (tmux sends them as
    // xterm does), Alt-Backspace, Alt-Return, Alt-Up, and a typed e acute,
    // which no document can hold.
    size_t before = lines_of(read_file(out)).size();
    t.send_keys({"F11", "F12", "M-BSpace", "M-Enter", "M-Up"});
    t.send_text("\xc3\xa9x");
    auto l = wait_lines(out, before + 1);
    ASSERT_EQ(l.size(), before + 1);
    EXPECT_EQ(l.back(), "78");

    // A bracketed paste: its CR LF, tab and cursor-key bytes arrive as text.
    std::string sock = " -L " + t.socket + " -f /dev/null ";
    run("tmux" + sock + "set-buffer -b kbd \"$(printf 'a\\r\\nb\\tc\\033[Ad')\"");
    run("tmux" + sock + "paste-buffer -p -r -b kbd -t main");
    before = l.size();
    auto got = wait_lines(out, before + 8);
    std::vector<std::string> pasted(got.begin() + long(before), got.end());
    EXPECT_EQ(pasted, (std::vector<std::string>{"61", "0D", "62", "09", "63", "5B", "41", "64"}));
    expect_keys(t, out, {{"Up", "00 48"}});

    t.send_text("~");
    ASSERT_TRUE(wait_end(out));
    // The shell runs stty once keyecho has ended.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_file(stty).find("icanon") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(has_flags(read_file(stty), {"echo", "icanon", "isig", "iexten", "ixon", "icrnl"}));
}

// tmux passes Ctrl-Return and Ctrl-minus on as keys of their own once its
// extended keys are on and the program has asked for modifyOtherKeys.
TEST_F(KbdTty, TmuxExtendedKeys) {
    test::Tmux t;
    fs::path out = dir / "keys.txt";
    ASSERT_TRUE(t.start(keyecho() + " " + out.string()));
    ASSERT_TRUE(t.wait_for("ready"));
    run("tmux -L " + t.socket + " -f /dev/null set -s extended-keys on");
    expect_keys(t, out, {{"C-Enter", "0A"}, {"C--", "1F"}, {"Enter", "0D"}, {"-", "2D"}});
    t.send_text("~");
    EXPECT_TRUE(wait_end(out));
}

TEST_F(KbdTty, ThroughGnuScreen) {
    if (access("/usr/bin/screen", X_OK) != 0) GTEST_SKIP() << "GNU screen is not installed";
    test::Tmux t;
    fs::path out = dir / "keys.txt";
    ASSERT_TRUE(
        t.start("screen -c /dev/null -q " + keyecho() + " " + out.string(), {"TERM=xterm"}));
    ASSERT_TRUE(t.wait_for("ready"));
    expect_keys(t, out,
                {{"F1", "00 3B"},
                 {"C-F1", "00 5E"},
                 {"S-F5", "00 58"},
                 {"M-a", "00 1E"},
                 {"Home", "00 47"},
                 {"End", "00 4F"},
                 {"C-PPage", "00 84"},
                 {"C-s", "13"},
                 {"C-q", "11"},
                 {"C-z", "1A"}});
    expect_keys(t, out, {{"Escape", "1B"}});
    t.send_text("~");
    EXPECT_TRUE(wait_end(out));
}

} // namespace
