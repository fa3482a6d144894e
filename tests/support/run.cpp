/*
 * Forks a child with its standard output on a pipe, reads until end of file and then waits for it.
 * Reading first matters: a child filling the pipe would otherwise block for ever.
 */
#include "support/run.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

std::string run_output(const std::vector<std::string>& argv, const char* cwd, int* status) {
    if (status) *status = -1;
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (cwd && chdir(cwd) != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent's write end must be closed, or read would never report end of file after the
    // child exits.
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            out.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int st = 0;
    while (pid > 0 && waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (status && pid > 0 && WIFEXITED(st)) *status = WEXITSTATUS(st);
    return out;
}

} // namespace test
