/*
 * Moves whole files between host paths and memory over raw descriptors, giving 0 or an errno
 * value. Reading appends chunks until read reports the end; files, standard output and standard
 * error are all written through one loop that finishes short writes. Both directions retry a call
 * that a signal interrupted.
 */
#include "platform/host_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool is_std(const char* path) {
    return path == nullptr || std::strcmp(path, "-") == 0;
}

int write_fd(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        // A write that takes nothing and sets no error becomes EIO, since retrying it could loop
        // forever.
        if (w <= 0) return w < 0 ? errno : EIO;
        data += w;
        n -= std::size_t(w);
    }
    return 0;
}

} // namespace

int read_host_file(const char* path, std::string& out) {
    int fd = is_std(path) ? 0 : open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, std::size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            err = errno;
            break;
        }
    }
    if (fd != 0) close(fd);
    return err;
}

int write_host_file(const char* path, const char* data, std::size_t n) {
    if (is_std(path)) return write_fd(1, data, n);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int err = write_fd(fd, data, n);
    // close may be the first to report a failed write, so its error counts, unless an earlier one
    // is already held.
    if (close(fd) != 0 && err == 0) err = errno;
    if (err != 0) unlink(path);
    return err;
}

const char* host_error_text(int err) {
    return std::strerror(err);
}

int std_out_is_terminal() {
    return isatty(1) ? 1 : 0;
}

int std_in_is_terminal() {
    return isatty(0) ? 1 : 0;
}

void std_err(const std::string& s) {
    write_fd(2, s.data(), s.size());
}

} // namespace platform
