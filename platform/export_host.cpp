// Files, clock, threads and processes for the document export, on POSIX.
#include "platform/export_host.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Returns 0 or an errno value. A write may take only part of the data, so the loop goes on from
// what was taken; a write of 0 bytes sets no errno and would loop for ever, so it counts as a full
// disk.
int write_all(int fd, const char* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return ENOSPC;
        done += std::size_t(w);
    }
    return 0;
}

// The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666) & ~mask;
}

// "out/a.txt" gives "out", "/a.txt" gives "/" and "a.txt" gives ".".
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int read_regular_file(const std::string& path, std::size_t limit, std::string& out,
                      std::string& why) {
    // Not blocking, so that a FIFO or a device cannot hold the walk up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return 0;
    }
    struct stat st;
    int ok = 0;
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // path is renamed meanwhile.
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (uint64_t(st.st_size) > limit) {
        why = "it is larger than " + std::to_string(limit >> 20) + " MiB";
    } else {
        // The size checked against limit also bounds the read: a file that grows meanwhile is cut
        // at this size, and one that shrinks ends the loop early and out is trimmed to what came.
        out.assign(std::size_t(st.st_size), '\0');
        std::size_t got = 0;
        ok = 1;
        while (got < out.size()) {
            const ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                ok = 0;
                break;
            }
            if (n == 0) break;
            got += std::size_t(n);
        }
        out.resize(got);
    }
    close(fd);
    return ok;
}

int save_new_file(const std::string& path, const std::string& data, bool replace,
                  std::string& why) {
    struct stat st;
    // lstat, so that a symbolic link counts as existing even when its target is missing. This only
    // spares the work; the link call below settles a race.
    if (!replace && lstat(path.c_str(), &st) == 0) return save_kept;
    const std::string folder = folder_of(path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = "cannot make the folder " + folder + ": " + ec.message();
        return save_failed;
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // In the same folder as path, because neither rename nor link crosses file systems.
    // "out/a.txt" gives "out/.a.txt.XXXXXX", whose X's mkostemp fills in.
    std::string tmp =
        (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." + name + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot write in " + folder + ": " + std::strerror(errno);
        return save_failed;
    }
    // mkostemp makes the file 0600; this gives it the mode of an ordinarily created file.
    int err = fchmod(fd, file_mode()) == 0 ? 0 : errno;
    if (!err) err = write_all(fd, data.data(), data.size());
    // Committed before it replaces a file; a new name puts nothing at risk.
    if (!err && replace && fsync(fd) != 0) err = errno;
    // Closed after a failure too, but the first error is the one reported.
    if (close(fd) != 0 && !err) err = errno;
    if (!err) {
        if (replace) {
            if (rename(tmp.c_str(), path.c_str()) != 0) err = errno;
        } else if (link(tmp.c_str(), path.c_str()) != 0) {
            err = errno;
        }
    }
    // After a link the data has two names and the temporary one goes; after a successful rename
    // that name no longer exists.
    if (!replace || err) unlink(tmp.c_str());
    // Another program made path after the lstat: its file stays.
    if (!replace && err == EEXIST) return save_kept;
    if (err) {
        why = "cannot write " + path + ": " + std::strerror(err);
        return save_failed;
    }
    return save_done;
}

int is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An inode number is unique only within its device, so both must agree.
int same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int name_matches(const std::string& pattern, const std::string& name) {
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

int std_err_is_terminal() {
    return isatty(2);
}

uint64_t monotonic_ms() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// hardware_concurrency returns 0 when the number is unknown.
int cpu_count() {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}

// Each new thread calls its own copy of work. With n = 4 three threads start; with n of 1 or less
// only the caller works.
void run_on_threads(int n, const std::function<void()>& work) {
    std::vector<std::thread> pool;
    for (int k = 1; k < n; ++k)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

int run_in_processes(int n, const std::function<void(int, const LineSender&)>& child,
                     const std::function<void(const std::string&)>& on_line) {
    std::vector<pollfd> fds;
    std::vector<pid_t> kids;
    for (int k = 0; k < n; ++k) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            // The read ends of earlier workers came along with the fork; left open, they would
            // keep those pipes alive after the parent is gone.
            for (const pollfd& f : fds)
                close(f.fd);
            const int out = p[1];
            const LineSender send = [out](const std::string& line) {
                const std::string rec = line + "\n";
                return write_all(out, rec.data(), rec.size()) == 0;
            };
            child(k, send);
            close(out);
            // Not exit: that would flush stdio buffers copied from the parent and run its exit
            // handlers a second time.
            _exit(0);
        }
        // While the parent held this write end, the pipe would never report its end and the loop
        // below would not finish.
        close(p[1]);
        if (pid < 0) {
            close(p[0]);
            break;
        }
        fds.push_back(pollfd{p[0], POLLIN, 0});
        kids.push_back(pid);
    }
    std::vector<std::string> pending(fds.size());
    std::size_t open_pipes = fds.size();
    while (open_pipes > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            // A hang-up is read as well, since bytes may still be waiting before the end.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t got = read(fds[k].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(fds[k].fd);
                // poll skips negative descriptors, and keeping the entry keeps fds and pending in
                // step.
                fds[k].fd = -1;
                --open_pipes;
                continue;
            }
            // A read can end inside a line: "ab\ncd" hands on "ab" and keeps "cd" for the next
            // read. A last piece without its LF is never handed on.
            pending[k].append(buf, std::size_t(got));
            std::size_t from = 0;
            for (std::size_t lf; (lf = pending[k].find('\n', from)) != std::string::npos;
                 from = lf + 1)
                on_line(pending[k].substr(from, lf - from));
            pending[k].erase(0, from);
        }
    }
    // Some are still open only if poll failed. They close before the wait, so that a worker
    // blocked on a full pipe cannot hold it up.
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    for (pid_t pid : kids)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    return int(kids.size());
}

} // namespace platform
