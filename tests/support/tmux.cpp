/*
 * Drives a program in a tmux pane by running one tmux client command per call and reading its
 * standard output. start creates the session "main", which the later commands name as their
 * target, so it comes before them. Waiting is done by polling captures or format values every 20
 * ms against a steady-clock deadline.
 */
#include "support/tmux.h"

#include "support/run.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

std::string trim_nl(std::string s) {
    // Strips every trailing line end, so blank rows at the bottom of a capture go too and the
    // result can have fewer lines than the pane.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

int counter = 0;

// The process id separates test programs running side by side, the counter separates servers
// within one: qe-1234-1, then qe-1234-2.
std::string fresh_socket() {
    return "qe-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

} // namespace

Tmux::Tmux() : socket(fresh_socket()) {}

Tmux::~Tmux() {
    kill_server();
}

std::string Tmux::tmux(std::vector<std::string> args) {
    // Options for tmux itself must precede the command word, hence the insertion at the front.
    args.insert(args.begin(), {"tmux", "-u", "-L", socket, "-f", "/dev/null"});
    return run_output(args);
}

bool Tmux::start(const std::string& command, const std::vector<std::string>& env, int cols,
                 int rows) {
    // The status line would take a row of the pane: it is off before the
    // program starts, so the program starts at its size.
    std::vector<std::string> args = {"start-server",
                                     ";",
                                     "set",
                                     "-sg",
                                     "escape-time",
                                     "0",
                                     ";",
                                     "set",
                                     "-g",
                                     "remain-on-exit",
                                     "on",
                                     ";",
                                     "set",
                                     "-g",
                                     "status",
                                     "off",
                                     ";",
                                     "new-session",
                                     "-d",
                                     "-s",
                                     "main",
                                     "-x",
                                     std::to_string(cols),
                                     "-y",
                                     std::to_string(rows)};
    for (const auto& e : env) {
        args.push_back("-e");
        args.push_back(e);
    }
    args.push_back(command);
    tmux(args);
    // Set even if the session failed to come up, so that kill_server still removes a server that
    // did start.
    started_ = true;
    resize(cols, rows);
    // A pane id is never empty, so empty output means that no pane answered.
    return format("#{pane_id}").size() > 0;
}

void Tmux::send_text(const std::string& text) {
    // With -l tmux types the words as they are: "Enter" becomes five letters, where send_keys
    // would press the key.
    tmux({"send-keys", "-t", "main", "-l", text});
}

void Tmux::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void Tmux::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "main", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string Tmux::capture(bool escapes) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "main"};
    if (escapes) args.push_back("-e");
    return trim_nl(tmux(args));
}

bool Tmux::wait_for(const std::string& text, int timeout_ms, bool gone) {
    // Comparing with gone flips the test: with gone set, absent text gives false != true, which
    // ends the wait.
    return wait_until(
        [&](const std::string& screen) { return (screen.find(text) != std::string::npos) != gone; },
        timeout_ms);
}

bool Tmux::wait_until(const std::function<bool(const std::string&)>& shown, int timeout_ms,
                      bool escapes) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The screen is checked before the clock, so even a timeout of 0 gets one look.
        if (shown(capture(escapes))) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string Tmux::format(const std::string& fmt) {
    return trim_nl(tmux({"display-message", "-p", "-t", "main", fmt}));
}

bool Tmux::dead() {
    // Can only read "1" because remain-on-exit keeps the pane after its program ends.
    return format("#{pane_dead}") == "1";
}

bool Tmux::wait_exit(int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!dead()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// tmux learns the status when it reaps the program, which under load can lag
// far behind the pane's end: wait a little, then give up with -1.
int Tmux::exit_status() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        std::string s = format("#{pane_dead_status}");
        // The empty case must be caught first: atoi would turn it into 0, which reads as a
        // successful exit.
        if (!s.empty()) return std::atoi(s.c_str());
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int Tmux::pane_pid() {
    return std::atoi(format("#{pane_pid}").c_str());
}

// A server being killed may still hold its socket for a moment, so a start
// after this one gets a socket of its own.
void Tmux::kill_server() {
    // The flag keeps the destructor from running tmux again after an explicit kill, or when
    // nothing was started.
    if (started_) tmux({"kill-server"});
    started_ = false;
    socket = fresh_socket();
}

} // namespace test
