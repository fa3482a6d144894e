// The collected printer bytes live in ordinary memory until the print
// command ends; only spool_flush hands them on, so a job that is stopped
// half-way still reaches the printer with what it printed.
#include "platform/spool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// The printer bytes not yet handed to the spooler. A buffer of its own, not
// part of a record: written by printer_put, printer_discard and spool_flush
// only.
std::string pending;

// The spooler's words: QE_PRINTER as one word, or lp reading its standard
// input, unfiltered (the bytes hold the printer's own control codes).
std::vector<std::string> spool_words() {
    const char* cmd = std::getenv("QE_PRINTER");
    if (cmd && *cmd) return {cmd};
    std::vector<std::string> words = {"lp", "-s", "-o", "raw"};
    const char* queue = std::getenv("QE_PRINTER_QUEUE");
    if (queue && *queue) {
        words.push_back("-d");
        words.push_back(queue);
    }
    return words;
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// Runs the spooler with the bytes on its standard input; its output goes to
// /dev/null, so nothing it says lands on the program's screen. "" when it
// took them, else why not.
std::string run_spooler(const std::string& bytes) {
    const std::vector<std::string> words = spool_words();
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return words[0] + ": " + std::strerror(rc);
    }
    // A spooler that stops reading must not kill the program with SIGPIPE.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old);
    const bool sent = write_all(fds[1], bytes.data(), bytes.size());
    ::close(fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return words[0] + ": " + std::strerror(errno);
    }
    if (WIFSIGNALED(status))
        return words[0] + " killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return words[0] + " failed, status " + std::to_string(WEXITSTATUS(status));
    if (!sent) return words[0] + " did not read every byte";
    return "";
}

// Writes the bytes into the first free PRINTnn.PRN of dir (made exclusively,
// so no file is ever replaced). The name, or "" when none could be made.
std::string keep_in(const std::string& dir, const std::string& bytes) {
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "PRINT%02d.PRN", n);
        std::string path = dir.empty() ? std::string(name) : dir + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        const bool ok = write_all(fd, bytes.data(), bytes.size());
        const bool closed = ::close(fd) == 0;
        if (ok && closed) return path;
        ::unlink(path.c_str());
        return "";
    }
    return "";
}

} // namespace

void printer_put(uint8_t ch) {
    pending.push_back(char(ch));
}

std::size_t printer_pending() {
    return pending.size();
}

void printer_discard() {
    pending.clear();
}

std::string spool_command() {
    std::string line;
    for (const std::string& w : spool_words())
        line += (line.empty() ? "" : " ") + w;
    return line;
}

SpoolResult spool_flush() {
    SpoolResult r;
    std::string bytes;
    bytes.swap(pending);
    if (bytes.empty()) {
        r.ok = 1;
        return r;
    }
    r.why = run_spooler(bytes);
    if (r.why.empty()) {
        r.ok = 1;
        return r;
    }
    r.kept = keep_in("", bytes);
    if (r.kept.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        r.kept = keep_in(tmp && *tmp ? tmp : "/tmp", bytes);
    }
    return r;
}

} // namespace platform
