// The stream writes with write(2) in as many steps as it takes; a short
// count or ENOSPC marks the stream failed and a full disk as such.
#include "platform/stream_out.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_files.h"

namespace platform {

int stream_flush(StreamOut& s) {
    const uint32_t n = s.used;
    // Emptied before anything can fail: stream_put stores at buf[used] without a check, so a full
    // buffer left standing after an error would be overrun by the next byte.
    s.used = 0;
    if (s.fd < 0 || s.failed) return s.failed ? 0 : n == 0;
    uint32_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(s.fd, s.buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            s.failed = 1;
            s.disk_full = w == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
            return 0;
        }
        done += uint32_t(w);
        // Counted per write, so a partial flush is still recorded: if 0x1000 of 0x4000 bytes go
        // out before ENOSPC, bytes grows by 0x1000 and the result is 0.
        s.bytes += uint64_t(w);
    }
    return 1;
}

int stream_open_host(StreamOut& s, const std::string& path, bool exclusive) {
    // Bytes still buffered for an earlier file are lost here; call stream_close first to keep
    // them.
    stream_drop(s);
    s.failed = s.disk_full = 0;
    s.bytes = 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    s.fd = ::open(path.c_str(), flags, 0666);
    if (s.fd < 0) return exclusive && errno == EEXIST ? -1 : -2;
    s.path = path;
    return 0;
}

int stream_open(StreamOut& s, const char* dos_name, bool exclusive) {
    char host[host_path_max];
    if (dos_host_path(dos_name, host, sizeof host) != 0) return -2;
    return stream_open_host(s, host, exclusive);
}

int stream_close(StreamOut& s) {
    if (s.fd < 0) return 1;
    const int flushed = stream_flush(s);
    const bool closed = ::close(s.fd) == 0;
    s.fd = -1;
    // A failure in the flush keeps its own disk_full; the errno of close counts only when nothing
    // failed before.
    if (!closed && !s.failed) {
        s.failed = 1;
        s.disk_full = errno == ENOSPC || errno == EDQUOT;
    }
    return flushed && closed && !s.failed;
}

void stream_drop(StreamOut& s) {
    s.used = 0;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

std::string stream_open_numbered(StreamOut& s, const std::string& dir, const char* pattern) {
    for (int i = 1; i <= 99; ++i) {
        char part[32];
        std::snprintf(part, sizeof part, pattern, i);
        std::string path = dir.empty() ? std::string(part) : dir + "/" + part;
        const int r = stream_open_host(s, path, true);
        if (r == 0) return path;
        // A taken name (-1) moves on to the next number, 01 to 02; any other failure ends the
        // search at once.
        if (r == -2) return "";
    }
    return "";
}

} // namespace platform
