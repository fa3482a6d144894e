// The rescue writer. rescue_prepare fills fixed-size path fields; the other
// functions read only those fields and call only async-signal-safe services.
#include "platform/rescue.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos_files.h"

namespace platform {

namespace {

constexpr int max_held = 4;

// Where a rescue goes and the markers to remove; written by
// platform/rescue.cpp only, by rescue_prepare, rescue_hold and rescue_release
// (never inside a signal handler); the writer only reads it.
struct RescuePlan {
    char doc_dir[rescue_path_size] = "";          // host directory of the document, "" = current
    char doc_base[rescue_path_size] = "UNTITLED"; // BASE of the rescue names
    char doc_ext[8] = "";                         // the document's extension after its dot
    unsigned doc_mode = 0666;              // the rescue file's mode (before the umask for 0666)
    bool mode_given = false;               // doc_mode is the document's: set it exactly
    char held[max_held][rescue_path_size]; // host paths of the markers this copy made
};
RescuePlan rescue_plan;

// errno of the writer's last failure. Set by the writer, which may run inside
// a signal handler, so it stays a plain volatile int outside that record.
volatile int last_error = 0;

unsigned length(const char* s) {
    unsigned n = 0;
    while (s[n])
        ++n;
    return n;
}

// Appends s to out (size bytes); 0 when it did not fit.
int append(char* out, unsigned size, const char* s) {
    unsigned at = length(out);
    for (; *s; ++s) {
        // One byte stays reserved for the terminator.
        if (at + 1 >= size) return 0;
        out[at++] = *s;
    }
    out[at] = 0;
    return 1;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ext(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

// Path of candidate n in dir ("" = current directory).
int candidate(char* out, unsigned size, const char* dir, unsigned n) {
    out[0] = 0;
    if (dir[0] && (!append(out, size, dir) || !append(out, size, "/"))) return 0;
    const char ext[6] = {'.', 'R', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10),
                         0,   0};
    return append(out, size, rescue_plan.doc_base) && append(out, size, ext);
}

int open_in(const char* dir, char* where, unsigned where_size) {
    for (unsigned n = 1; n <= 99; ++n) {
        const char ext[4] = {'R', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10),
                             0};
        if (same_ext(ext, rescue_plan.doc_ext)) continue; // the document's own name
        if (!candidate(where, where_size, dir, n)) return -1;
        const int fd = open(where, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, rescue_plan.doc_mode);
        if (fd >= 0) {
            if (rescue_plan.mode_given) fchmod(fd, rescue_plan.doc_mode);
            return fd;
        }
        last_error = errno;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

} // namespace

void rescue_prepare(const char* doc_name) {
    rescue_plan.doc_dir[0] = 0;
    rescue_plan.doc_ext[0] = 0;
    rescue_plan.doc_mode = 0666;
    rescue_plan.mode_given = false;
    std::strcpy(rescue_plan.doc_base, "UNTITLED");
    if (!doc_name || !doc_name[0]) return;
    char host[rescue_path_size];
    if (dos_host_path(doc_name, host, sizeof host) != 0) return;
    struct stat st {};
    if (stat(host, &st) == 0 && S_ISREG(st.st_mode)) {
        // The text is the document's: no one who may not read it may read this.
        rescue_plan.doc_mode = (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
        rescue_plan.mode_given = true;
    }
    const char* slash = std::strrchr(host, '/');
    const char* file = slash ? slash + 1 : host;
    if (slash) {
        const unsigned n = static_cast<unsigned>(slash - host);
        std::memcpy(rescue_plan.doc_dir, host, n);
        rescue_plan.doc_dir[n] = 0;
        if (n == 0) std::strcpy(rescue_plan.doc_dir, "/");
    }
    unsigned n = 0;
    while (file[n] && file[n] != '.' && n < sizeof rescue_plan.doc_base - 1) {
        rescue_plan.doc_base[n] = file[n];
        ++n;
    }
    rescue_plan.doc_base[n] = 0;
    if (n == 0) std::strcpy(rescue_plan.doc_base, "UNTITLED");
    if (const char* dot = std::strchr(file, '.')) {
        unsigned e = 0;
        for (++dot; dot[e] && e < sizeof rescue_plan.doc_ext - 1; ++e)
            rescue_plan.doc_ext[e] = dot[e];
        rescue_plan.doc_ext[e] = 0;
    }
}

void rescue_hold(const char* marker_name) {
    char host[rescue_path_size];
    if (dos_host_path(marker_name, host, sizeof host) != 0) return;
    for (auto& slot : rescue_plan.held)
        if (!slot[0]) {
            std::strcpy(slot, host);
            return;
        }
}

void rescue_release(const char* marker_name) {
    char host[rescue_path_size];
    if (dos_host_path(marker_name, host, sizeof host) != 0) return;
    for (auto& slot : rescue_plan.held)
        if (slot[0] && std::strcmp(slot, host) == 0) {
            slot[0] = 0;
            return;
        }
}

int rescue_open(char* where, unsigned where_size) {
    int fd = rescue_plan.doc_dir[0] ? open_in(rescue_plan.doc_dir, where, where_size) : -1;
    if (fd < 0) fd = open_in("", where, where_size);
    if (fd < 0) where[0] = 0;
    return fd;
}

int rescue_put(int fd, const uint8_t* p, std::size_t n) {
    while (n) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write of 0 bytes sets no errno, so it is recorded as a full disk.
            last_error = w < 0 ? errno : ENOSPC;
            return 0;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 1;
}

// Returns 1 only when both steps succeed. The descriptor is closed even after a failed fsync, and
// if both fail, the error from close is the one kept.
int rescue_close(int fd) {
    const int synced = fsync(fd);
    if (synced != 0) last_error = errno;
    const int closed = close(fd);
    if (closed != 0) last_error = errno;
    return closed == 0 && synced == 0;
}

void rescue_discard(const char* where) {
    if (where[0]) unlink(where);
}

void rescue_unlock() {
    for (auto& slot : rescue_plan.held)
        if (slot[0]) unlink(slot);
}

void rescue_say(const char* where) {
    const char* head =
        where[0] ? "qe: unsaved text written to " : "qe: unsaved text could not be written";
    (void)!write(2, head, length(head));
    if (where[0]) {
        (void)!write(2, where, length(where));
    } else {
        // This text stays for errors without a case below, such as EEXIST when all the numbers are
        // taken.
        const char* why = ": error writing the rescue file";
        switch (last_error) {
        case ENOSPC: why = ": no space left on the disk"; break;
        case EDQUOT: why = ": disk quota exceeded"; break;
        case EACCES:
        case EPERM: why = ": no permission to write a rescue file"; break;
        case EROFS: why = ": the file system is read-only"; break;
        case EIO: why = ": input/output error"; break;
        default: break;
        }
        (void)!write(2, why, length(why));
    }
    (void)!write(2, "\n", 1);
}

} // namespace platform
