// A program in a real terminal for tests: a private tmux server (its own
// socket, no config file, escape-time 0) with one 80x25 pane.
//
//   test::Tmux t;                            // socket "qe-<pid>-<n>"
//   ASSERT_TRUE(t.start(std::string(QE_BINARY) + " -o", {"LANG=C.UTF-8"}));
//   ASSERT_TRUE(t.wait_for("Selection"));    // polls the pane, 5 s default
//   t.send_keys({"Escape"});                 // tmux key names
//   t.send_text("MEMO.DOC\r");               // literal bytes
//   std::string screen = t.capture();        // 25 lines joined by "\n"
//   t.format("#{alternate_on}");             // any tmux format of the pane
//   ASSERT_TRUE(t.wait_exit());  EXPECT_EQ(t.exit_status(), 0);
// tmux may learn an exit status late (it reaps lazily under load): a test
// that must see the status reliably runs the program from a shell in the
// pane and waits for "echo DONE-$?". A long write can reach the pane in
// pieces, so text that shows is no sign that the rest of the screen is
// drawn: a test that reads more than it waited for waits for what the
// program draws last.
//
// The pane stays after its program ends (remain-on-exit), so the screen it
// left and its exit status can be read. The destructor kills the server.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test {

class Tmux {
  public:
    Tmux();
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Starts a shell command line in a new pane of cols x rows; env holds
    // NAME=VALUE words for the program's environment.
    bool start(const std::string& command, const std::vector<std::string>& env = {}, int cols = 80,
               int rows = 25);
    void send_text(const std::string& text);
    void send_keys(const std::vector<std::string>& keys);
    void resize(int cols, int rows);
    // The pane's visible lines (trailing blanks cut); with escapes, the
    // renditions as escape sequences too.
    std::string capture(bool escapes = false);
    // Polls the pane until text appears (or disappears, with gone).
    bool wait_for(const std::string& text, int timeout_ms = 5000, bool gone = false);
    // Polls the pane until shown(capture(escapes)) holds.
    bool wait_until(const std::function<bool(const std::string&)>& shown, int timeout_ms = 5000,
                    bool escapes = false);
    std::string format(const std::string& fmt);
    bool dead();
    bool wait_exit(int timeout_ms = 10000);
    int exit_status();
    int pane_pid();
    void kill_server();

    std::string socket;

  private:
    std::string tmux(std::vector<std::string> args);
    bool started_ = false;
};

} // namespace test
