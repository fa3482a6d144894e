// A child runs in the program's own process group, as system() runs one: the
// interrupt and quit characters typed while it runs are ignored here, and
// the child gets the default actions back before it starts.
#include "platform/run.h"

#include "platform/dos_env.h"
#include "platform/dos_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// stat follows symbolic links, so a link to a regular file counts. Execute permission is not
// tested here; dos_exec and companion_program ask access for it.
bool is_program(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only s is folded to lower case, so tail must be given in lower case.
bool ends_with_ci(const std::string& s, const char* tail) {
    std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Where the last part of a DOS name starts (after its drive and directories).
std::size_t last_part(const std::string& name) {
    // For C:\BIN\SORT.EXE the last separator is at 6, so the result is 7.
    std::size_t at = name.find_last_of("\\/:");
    return at == std::string::npos ? 0 : at + 1;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The host path of an existing program with the DOS name, or "".
std::string host_program(const std::string& name) {
    char host[host_path_max];
    if (dos_host_path(name.c_str(), host, sizeof host) != 0) return "";
    return is_program(host) ? host : "";
}

// The directory keeps its trailing slash, so a name can be appended directly. readlink neither
// terminates its result nor reports cutting it, so a completely filled buffer counts as failure.
std::string own_dir() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || std::size_t(n) >= sizeof exe) return "";
    std::string dir(exe, std::size_t(n));
    return dir.substr(0, dir.rfind('/') + 1);
}

// Tries the name as given first, then, for .exe and .com names only, the lower-case name without
// extension in the same directory, then that name beside this program, and last a shell for
// command.com. The first regular file found wins.
std::string find_program(const std::string& name) {
    if (name.empty()) return "";
    std::string found = host_program(name);
    if (!found.empty()) return found;
    if (!ends_with_ci(name, ".exe") && !ends_with_ci(name, ".com")) return "";
    std::size_t part = last_part(name);
    // Both extensions have 4 characters: SORT.EXE gives 8 - 0 - 4 = 4 letters, "sort". The suffix
    // test above keeps the subtraction from going below zero.
    std::string sibling = lower(name.substr(part, name.size() - part - 4));
    if (sibling.empty()) return "";
    found = host_program(name.substr(0, part) + sibling);
    if (!found.empty()) return found;
    // Only a bare name is looked for beside this program; one with a drive or directory is not.
    if (part == 0) {
        std::string beside = own_dir() + sibling;
        if (is_program(beside)) return beside;
    }
    if (lower(name.substr(part)) == "command.com") {
        const char* shell = dos_getenv("SHELL");
        if (shell && *shell && is_program(shell)) return shell;
        return "/bin/sh";
    }
    return "";
}

} // namespace

std::vector<std::string> exec_words(const char* const* words, int count) {
    std::vector<std::string> out;
    int tail = 0;
    for (int i = 0; i < count && int(out.size()) < exec_max_words; ++i) {
        // Each word costs its length plus one for a separator. Were exec_tail_max 10, "abcd" would
        // bring tail to 5, "efghij" would be cut to the 4 characters left, and later words would
        // be dropped.
        int room = exec_tail_max - tail - 1;
        if (room <= 0) break;
        std::string w = words[i];
        if (int(w.size()) > room) w.resize(std::size_t(room));
        tail += 1 + int(w.size());
        out.push_back(w);
    }
    return out;
}

int exec_program(const char* path, char* out, int size) {
    std::string p = find_program(path);
    // The terminator needs room too, so a path of size characters or more is refused, not cut.
    if (p.empty() || int(p.size()) >= size) return -dos_file_not_found;
    std::memcpy(out, p.c_str(), p.size() + 1);
    return 0;
}

std::string companion_program(const char* name) {
    const std::string path = own_dir() + name;
    return is_program(path) && access(path.c_str(), X_OK) == 0 ? path : "";
}

// Waits for the child and returns its exit status, 256 plus the signal number if a signal ended it
// (signal 9 gives 265), or -1 when it could not be started or waited for. said receives the first
// non-empty line of its standard error.
int run_quiet(const std::string& program, const std::vector<std::string>& args, std::string* said) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // This copy of the write end must go before the reading starts, or read would never see the
    // end of the pipe.
    close(err[1]);
    if (rc != 0) {
        close(err[0]);
        return -1;
    }
    // Read to its end, so that a child with much to say never waits on a full pipe.
    std::string line;
    bool line_done = false;
    char buf[512];
    for (;;) {
        const ssize_t n = read(err[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // A newline ends the line only once it holds something, so leading empty lines are
        // skipped. Control characters become spaces, and bytes beyond 160 are dropped.
        for (ssize_t i = 0; i < n && !line_done; ++i) {
            const unsigned char c = static_cast<unsigned char>(buf[i]);
            if (c == '\n')
                line_done = !line.empty();
            else if (line.size() < 160)
                line += c < 0x20 ? ' ' : char(c);
        }
    }
    close(err[0]);
    if (said) *said = line;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFSIGNALED(status)) return 256 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Runs the program and waits for it. The result tells only whether it started: 0 even when the
// child then exits with an error, else a negative code.
int dos_exec(const char* path, const char* const* words, int count) {
    std::string program = find_program(path);
    if (program.empty()) return -dos_file_not_found;
    if (access(program.c_str(), X_OK) != 0) return -dos_access_denied;
    std::vector<std::string> args = exec_words(words, count);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    // argv points into the strings of args and program, so neither may change before execv.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child reports a failed exec through a pipe that a successful one
    // closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -8;
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored before the fork, so that no typed interrupt can reach this process between the
    // child's start and the wait.
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        // Ignored signals and the signal mask both survive an exec, so each is reset here.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(program.c_str(), argv.data());
        int err = errno;
        ssize_t w = write(report[1], &err, sizeof err);
        (void)w;
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(127);
    }
    close(report[1]);
    int result = 0;
    if (pid < 0) {
        result = -8;
    } else {
        int err = 0;
        ssize_t n;
        do
            n = read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        // A whole int means that execv failed. After a successful exec the pipe closes empty, n is
        // 0 and result stays 0.
        if (n == sizeof err) result = err == ENOENT ? -dos_file_not_found : -dos_access_denied;
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

} // namespace platform
