/*
 * Hands out plain descriptors for piecewise reading and writing, and keeps no state between calls.
 * Failures differ in sign: the open functions and stream_read negate errno, because their results
 * from 0 up carry a handle or a count, while stream_write and stream_close return it positive.
 */
#include "platform/host_stream.h"

#include <cstdlib>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool is_std(const char* path) {
    return path == nullptr || std::strcmp(path, "-") == 0;
}

} // namespace

int stream_open_in(const char* path) {
    if (is_std(path)) return 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int stream_open_out(const char* path) {
    if (is_std(path)) return 1;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? -errno : fd;
}

long stream_read(int handle, uint8_t* buf, std::size_t cap) {
    for (;;) {
        const ssize_t n = read(handle, buf, cap);
        if (n >= 0) return long(n);
        if (errno != EINTR) return -errno;
    }
}

int stream_write(int handle, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(handle, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        data += w;
        n -= std::size_t(w);
    }
    return 0;
}

int stream_close(int handle) {
    // Handles 0 to 2 stay open, so a caller can close whatever the open functions gave without
    // asking whether it was a standard stream.
    if (handle <= 2) return 0;
    return close(handle) == 0 ? 0 : errno;
}

void stream_remove(const char* path) {
    if (!is_std(path)) unlink(path);
}

std::string temp_dir() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

} // namespace platform
