// The printer bytes stream into their file while the print command runs;
// only spool_start hands them on, so a job that is stopped half-way still
// reaches the printer with what it printed. The spooler is fed through a
// non-blocking pipe and watched with poll, so a spooler that hangs never
// holds the program: the caller looks at the keys between two pumps.
#include "platform/spool.h"

#include "platform/host_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/stream_out.h"

extern char** environ;

namespace platform {

namespace {

// The printer bytes' file while a print command runs. Written by
// printer_put, printer_discard and spool_start only.
StreamOut pending;

// One spooler run. Written by spool_start, spool_pump, spool_stop and
// spool_end only.
struct SpoolRun {
    pid_t pid = -1;
    int in_fd = -1;        // the write end of its standard input
    int err_fd = -1;       // the read end of its standard error
    int file_fd = -1;      // the bytes' file, read from the start
    std::string path;      // the bytes' file
    std::string name;      // the spooler's first word, for the messages
    std::string why;       // a failure seen so far
    std::string first_err; // the first line of its standard error
    bool err_line_done = false;
    int status = 0;
    bool ended = false;
    bool sent_all = false;
    uint8_t chunk[0x8000];
    uint32_t chunk_at = 0, chunk_len = 0;
    int64_t progress_ns = 0; // when it last took bytes (or started)
    struct sigaction old_pipe {};
};
SpoolRun run;

int64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The spooler's words: QE_PRINTER as one word, or lp reading its standard
// input, unfiltered (the bytes hold the printer's own control codes). The
// queue is the argument of -d, so a name beginning with "-" stays a name.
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

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Opens the printer bytes' file: the first free PRINTnn.PRN here, else in
// the temporary directory.
void open_pending() {
    if (!stream_open_numbered(pending, "", "PRINT%02d.PRN").empty()) return;
    stream_open_numbered(pending, temp_dir(), "PRINT%02d.PRN");
}

// Keeps the first line of what the spooler says on its standard error,
// control characters as blanks; the rest is read and dropped.
void read_errors() {
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(run.err_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0 || errno != EAGAIN) close_fd(run.err_fd);
            return;
        }
        for (ssize_t i = 0; i < n && !run.err_line_done; ++i) {
            const unsigned char c = static_cast<unsigned char>(buf[i]);
            if (c == '\n') {
                run.err_line_done = !run.first_err.empty();
                continue;
            }
            if (run.first_err.size() < 160) run.first_err += c < 0x20 ? ' ' : char(c);
        }
    }
}

// Writes what the pipe takes; at the end of the file the pipe is closed.
void feed() {
    for (;;) {
        if (run.chunk_at == run.chunk_len) {
            const ssize_t n = ::read(run.file_fd, run.chunk, sizeof run.chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0)
                    run.why = "the printed text could not be read back";
                else
                    run.sent_all = true;
                close_fd(run.in_fd);
                return;
            }
            run.chunk_at = 0;
            run.chunk_len = uint32_t(n);
        }
        const ssize_t w =
            ::write(run.in_fd, run.chunk + run.chunk_at, run.chunk_len - run.chunk_at);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            if (errno != EAGAIN) close_fd(run.in_fd); // it closed its input early
            return;
        }
        run.chunk_at += uint32_t(w);
        run.progress_ns = now_ns();
    }
}

void reap(bool wait) {
    if (run.ended || run.pid < 0) return;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(run.pid, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == run.pid) {
        run.ended = true;
        run.status = status;
    } else if (r < 0) {
        run.ended = true;
        run.why = std::strerror(errno);
    }
}

} // namespace

void printer_put(uint8_t ch) {
    if (pending.fd < 0 && !pending.failed) open_pending();
    if (pending.fd < 0) {
        pending.failed = 1;
        return;
    }
    stream_put(pending, ch);
}

uint64_t printer_pending() {
    return pending.bytes + pending.used;
}

int printer_failed() {
    return pending.failed;
}

void printer_discard() {
    const bool had = pending.fd >= 0;
    stream_drop(pending);
    if (had) ::unlink(pending.path.c_str());
    pending.failed = pending.disk_full = 0;
    pending.bytes = 0;
    pending.path.clear();
}

std::string spool_program() {
    const std::string first = spool_words()[0];
    return first.substr(first.rfind('/') + 1);
}

std::string spool_command() {
    std::string line;
    for (const std::string& w : spool_words())
        line += (line.empty() ? "" : " ") + w;
    return line;
}

int spool_start() {
    run.pid = -1;
    run.why.clear();
    run.first_err.clear();
    run.err_line_done = run.ended = run.sent_all = false;
    run.chunk_at = run.chunk_len = 0;
    run.status = 0;
    const bool any = printer_pending() > 0;
    const bool stored = stream_close(pending) == 1;
    run.path = pending.path;
    pending.path.clear();
    pending.bytes = 0;
    const std::vector<std::string> words = spool_words();
    run.name = spool_program();
    if (!any) {
        if (!run.path.empty()) ::unlink(run.path.c_str());
        run.path.clear();
        if (pending.failed) run.why = "the printed text could not be stored";
        pending.failed = pending.disk_full = 0;
        run.ended = true;
        return spool_done;
    }
    if (!stored) {
        run.why = pending.disk_full ? "the disk is full" : "the printed text could not be stored";
        run.why += "; the printout is incomplete";
    }
    pending.failed = pending.disk_full = 0;
    run.file_fd = ::open(run.path.c_str(), O_RDONLY | O_CLOEXEC);
    int in[2] = {-1, -1}, err[2] = {-1, -1};
    if (run.file_fd < 0 || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        if (run.why.empty()) run.why = std::string("no pipe: ") + std::strerror(errno);
        for (int* fd : {&in[0], &in[1], &err[0], &err[1], &run.file_fd})
            close_fd(*fd);
        run.ended = true;
        return spool_done;
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Its own process group, so that stopping it ends its children too; the
    // signals this program ignores are the defaults again in it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t def;
    sigemptyset(&def);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGXFSZ})
        sigaddset(&def, sig);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(err[1]);
    run.in_fd = in[1];
    run.err_fd = err[0];
    if (rc != 0) {
        run.why = run.name + ": " + std::strerror(rc);
        close_fd(run.in_fd);
        close_fd(run.err_fd);
        close_fd(run.file_fd);
        run.ended = true;
        return spool_done;
    }
    run.pid = pid;
    ::fcntl(run.in_fd, F_SETFL, O_NONBLOCK);
    ::fcntl(run.err_fd, F_SETFL, O_NONBLOCK);
    // A spooler that stops reading must not kill the program with SIGPIPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &run.old_pipe);
    run.progress_ns = now_ns();
    feed();
    return spool_running;
}

int spool_pump(int wait_ms) {
    if (run.pid < 0) return spool_done;
    pollfd p[2];
    nfds_t n = 0;
    if (run.in_fd >= 0) p[n++] = {run.in_fd, POLLOUT, 0};
    if (run.err_fd >= 0) p[n++] = {run.err_fd, POLLIN, 0};
    // With both pipes closed only its end is left to see: a short sleep in
    // poll stands between two looks.
    if (::poll(p, n, wait_ms) < 0 && errno != EINTR) run.why = std::strerror(errno);
    if (run.in_fd >= 0) feed();
    if (run.err_fd >= 0) read_errors();
    reap(false);
    if (run.ended) return spool_done;
    if (run.in_fd >= 0 && now_ns() - run.progress_ns >= int64_t(spool_stall_ms) * 1'000'000) {
        run.progress_ns = now_ns();
        return spool_stalled;
    }
    return spool_running;
}

void spool_stop() {
    if (run.pid < 0 || run.ended) return;
    ::kill(-run.pid, SIGTERM);
    ::kill(run.pid, SIGTERM);
    for (int i = 0; i < 20 && !run.ended; ++i) {
        ::poll(nullptr, 0, 50);
        reap(false);
    }
    if (!run.ended) {
        ::kill(-run.pid, SIGKILL);
        ::kill(run.pid, SIGKILL);
        reap(true);
    }
    run.why = run.name + " was stopped while it was still running";
}

SpoolResult spool_end() {
    SpoolResult r;
    if (run.pid >= 0) {
        close_fd(run.in_fd);
        if (run.err_fd >= 0) {
            ::poll(nullptr, 0, 0);
            read_errors();
        }
        reap(true);
        ::sigaction(SIGPIPE, &run.old_pipe, nullptr);
        if (run.why.empty()) {
            // Its own words first, when it said something.
            const std::string head = run.name + (run.first_err.empty() ? "" : ": " + run.first_err);
            if (WIFSIGNALED(run.status))
                run.why = head + " (killed by signal " + std::to_string(WTERMSIG(run.status)) + ")";
            else if (WEXITSTATUS(run.status) != 0)
                run.why = head + " (status " + std::to_string(WEXITSTATUS(run.status)) + ")";
            else if (!run.sent_all)
                run.why = run.name + " did not read every byte";
        }
        run.pid = -1;
    }
    close_fd(run.err_fd);
    close_fd(run.file_fd);
    r.why = run.why;
    r.ok = r.why.empty();
    if (r.ok) {
        if (!run.path.empty()) ::unlink(run.path.c_str());
    } else {
        r.kept = run.path;
    }
    run.path.clear();
    return r;
}

SpoolResult spool_flush() {
    int s = spool_start();
    while (s != spool_done)
        s = spool_pump(1000);
    return spool_end();
}

} // namespace platform
