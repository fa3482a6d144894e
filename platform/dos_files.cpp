// Drives, name resolution and handles. A drive is a host root (absolute, no
// trailing "/" but for "/") and a current directory held as the names on disk
// below that root; the current drive's directory is also the process's.
// Every host path built here is absolute, so nothing depends on the
// process's directory but the drive records.
#include "platform/dos_files.h"

#include "platform/dos_dir.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// An empty cwd means the drive is at its root. Parts are stored without separators, so host_of can
// join them onto root and dos_getcwd can join them with backslashes.
struct drive_rec {
    bool mapped = false;
    std::string root;
    std::vector<std::string> cwd;
};

// An fd below 0 marks a free slot. access keeps the DOS access code, which dos_read and dos_write
// check before they touch the file.
struct handle_rec {
    int fd = -1;
    int access = 0;
};

// A DOS handle is the index into handles itself, so slots 0 to 4 stay unused.
constexpr int first_file_handle = 5;

// The drive records, the current drive (0 = A) and the open handles; written
// by platform/dos_files.cpp only.
struct DosFiles {
    drive_rec drives[dos_last_drive];
    int current = 2;
    bool drives_ready = false;
    handle_rec handles[dos_max_handles];
};
DosFiles dos_files;

// The root "/" already ends in its separator: "/" and "srv" give "/srv", while "/srv" and
// "letters" give "/srv/letters".
std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string host_of(int d, const std::vector<std::string>& parts) {
    std::string p = dos_files.drives[d].root;
    for (const std::string& s : parts)
        p = join(p, s);
    return p;
}

// The parts of an absolute host path below root, or false when root does
// not hold it.
bool below(const std::string& root, const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    std::string rest;
    if (root == "/") {
        rest = path.substr(1);
    } else if (path == root) {
        // The path is the root itself: success with no parts, which stands for the drive's root
        // directory.
        return true;
    } else if (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/') {
        // The slash tested in the condition keeps root "/srv/a" from claiming "/srv/ab". For
        // "/srv/a/b/c" the substring after that slash is "b/c", split below into "b" and "c".
        rest = path.substr(root.size() + 1);
    } else {
        return false;
    }
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) parts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// path points into the middle of the QE_DRIVES text and is not terminated at len, hence the
// explicit length.
void map_drive(int d, const char* path, size_t len) {
    std::string given(path, len);
    if (given.empty()) return;
    char real[PATH_MAX];
    // Symbolic links are resolved because dos_reset_drives compares this root with a resolved
    // current directory. If the directory is absent, an absolute path is kept as typed, so the
    // drive appears once the directory does; a relative one is dropped because roots must be
    // absolute.
    if (realpath(given.c_str(), real)) {
        given = real;
    } else if (given[0] != '/') {
        return;
    }
    // Matters for a path realpath could not resolve: "/mnt/a/" becomes "/mnt/a", the form that
    // below and join expect. A lone "/" is kept.
    while (given.size() > 1 && given.back() == '/')
        given.pop_back();
    dos_files.drives[d].mapped = true;
    dos_files.drives[d].root = given;
}

// Entry points that read the drive records go through here first, directly or by way of resolve,
// so the mapping is built on first use.
void ensure_drives() {
    if (!dos_files.drives_ready) dos_reset_drives();
}

bool is_dir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns errno into a negated DOS code. ENOENT can mean a missing file or a missing directory, so
// the caller passes the code that fits its call. Anything not listed, such as EACCES or EROFS,
// becomes access denied.
int error_of(int e, int not_found) {
    switch (e) {
    case ENOENT: return -not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return -dos_path_not_found;
    case EMFILE:
    case ENFILE: return -dos_too_many_open;
    case EEXIST: return -dos_file_exists;
    case EXDEV: return -dos_not_same_device;
    default: return -dos_access_denied;
    }
}

bool wild(const std::string& s) {
    return s.find_first_of("?*") != std::string::npos;
}

// A resolved DOS name: its drive, the host path of its directory, and its
// last part as found on disk (exists) or as typed (a new name); the last part
// is empty when the name ends at a directory ("C:\", "LETTERS\").
struct resolved {
    // typed keeps the last part exactly as given, trailing dots included, for the wildcard checks
    // and for a rename that changes only the case. last may differ from it, since lookup ignores
    // case and accepts aliases.
    int drive = 0;
    std::string dir;
    std::string last;
    std::string typed;
    bool exists = false;

    std::string path() const { return last.empty() ? dir : join(dir, last); }
};

// Resolves every directory part of name (which must exist) and looks the
// last part up. 0, -3 (a directory is missing, or ".." above the root, or a
// wildcard in a directory part), -15.
int resolve(const char* name, resolved& out) {
    ensure_drives();
    const char* s = name;
    int d = dos_files.current;
    if (((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':') {
        // Clearing bit 0x20 turns a lower-case ASCII letter into upper case: "c" is 0x63, becomes
        // 0x43, and less "A" gives 2, drive C.
        d = (s[0] & ~0x20) - 'A';
        s += 2;
    }
    if (!dos_drive_exists(d)) return -dos_invalid_drive;
    std::vector<std::string> parts;
    // Without a leading separator the name starts from that drive's own current directory, so
    // "D:X" is relative to D's directory even while another drive is current.
    if (*s != '\\' && *s != '/') parts = dos_files.drives[d].cwd;
    std::vector<std::string> typed;
    std::string piece;
    // The terminator is handled like a separator before the loop ends, so the last piece is stored
    // too. Empty pieces are skipped, which makes doubled separators count as one.
    for (const char* p = s;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (!piece.empty()) typed.push_back(piece);
            piece.clear();
            if (*p == 0) break;
        } else {
            piece += *p;
        }
    }
    // typed.empty() is tested first: it covers "" and "C:", where s has length 0 and s[strlen - 1]
    // would lie before the string.
    bool ends_at_dir =
        typed.empty() || s[std::strlen(s) - 1] == '\\' || s[std::strlen(s) - 1] == '/';
    out.drive = d;
    out.last.clear();
    out.typed.clear();
    out.exists = false;
    for (size_t i = 0; i < typed.size(); ++i) {
        const std::string& t = typed[i];
        bool is_last = i + 1 == typed.size() && !ends_at_dir;
        // A final "." or ".." leaves the loop instead of returning from the last-part branch, so
        // the result is the directory itself with last empty.
        if (t == ".") {
            if (is_last) ends_at_dir = true;
            continue;
        }
        if (t == "..") {
            if (parts.empty()) return -dos_path_not_found;
            // Going up drops a stored name and does not ask the host for "..". After entering a
            // symbolic link, ".." therefore returns to the directory that holds the link.
            parts.pop_back();
            if (is_last) ends_at_dir = true;
            continue;
        }
        // Refuses names made only of dots, such as "...". The loop below that strips trailing dots
        // relies on this: at least one other character remains, so back() is never called on an
        // empty string.
        if (t.find_first_not_of('.') == std::string::npos) return -dos_path_not_found;
        std::string here = host_of(d, parts);
        if (is_last) {
            out.dir = here;
            out.typed = t;
            // A wildcard last part is not looked up and stays marked as not existing. resolve
            // still returns 0 for it, so callers that create names must test typed with wild
            // themselves.
            if (!wild(t) && dir_lookup(here, t, out.last)) {
                out.exists = true;
            } else {
                out.last = t;
                // A trailing dot means an empty extension, so a new "REPORT." is created as
                // "REPORT".
                while (out.last.back() == '.')
                    out.last.pop_back();
            }
            return 0;
        }
        std::string found;
        if (wild(t) || !dir_lookup(here, t, found) || !is_dir(join(here, found)))
            return -dos_path_not_found;
        // The name found on disk is stored, not the one typed, so later host paths and the text
        // from dos_getcwd use the real spelling.
        parts.push_back(found);
    }
    // Reached when the name ends at a directory. Its parts were looked up in the loop, so it
    // counts as existing, and path() gives dir because last is empty.
    out.dir = host_of(d, parts);
    out.exists = true;
    return 0;
}

// Resolves a name that must end at an existing entry: 0, -2, -3, -15.
int resolve_existing(const char* name, resolved& r) {
    if (int e = resolve(name, r); e != 0) return e;
    if (!r.exists) return -dos_file_not_found;
    return 0;
}

// Takes over fd: it is either stored in the lowest free slot or closed here, so the caller must
// not use it after a failure.
int new_handle(int fd, int access) {
    for (int h = first_file_handle; h < dos_max_handles; ++h)
        if (dos_files.handles[h].fd < 0) {
            dos_files.handles[h] = {fd, access};
            return h;
        }
    close(fd);
    return -dos_too_many_open;
}

// The gate for the handle services: the range is checked before the table is indexed, and nullptr
// covers standard devices, bad numbers and closed handles alike. Callers turn it into -6.
handle_rec* handle_of(int h) {
    if (h < first_file_handle || h >= dos_max_handles || dos_files.handles[h].fd < 0)
        return nullptr;
    return &dos_files.handles[h];
}

// Opens path with flags and takes a handle for it; anything but a regular file
// is refused, so that a FIFO or a device never blocks or surprises the program.
int open_handle(const std::string& path, int flags, mode_t mode, int access) {
    // A free slot is looked for before opening, because the flags may create or truncate. With a
    // full table the file must stay untouched.
    bool free_slot = false;
    for (int h = first_file_handle; h < dos_max_handles; ++h)
        free_slot |= dos_files.handles[h].fd < 0;
    if (!free_slot) return -dos_too_many_open;
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a peer, and
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return error_of(errno, dos_file_not_found);
    struct stat st {};
    // The open descriptor is examined rather than the path, so the object tested is the one that
    // was opened, even if the name has changed since.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -dos_access_denied;
    }
    // Once the file is known to be regular, normal blocking mode is restored and the other status
    // flags are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return new_handle(fd, access);
}

// True when the owner, group and other write bits are all clear: 0444 is read-only, 0644 is not.
// Who is asking plays no part.
bool read_only(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

int create_file(const char* name, uint8_t attr, bool exclusive) {
    resolved r;
    if (int e = resolve(name, r); e != 0) return e;
    // An empty last part means the name is a directory, such as "C:\", where no file can be
    // created.
    if (r.last.empty() || wild(r.typed)) return -dos_path_not_found;
    mode_t mode = (attr & dos_attr_read_only) ? 0444 : 0666;
    if (r.exists) {
        if (exclusive) return -dos_file_exists;
        struct stat st {};
        // Tested before O_TRUNC can empty the file. The mode bits are checked here because the
        // host lets a privileged process write to a file without write permission.
        if (stat(r.path().c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || read_only(st)))
            return -dos_access_denied;
        // path() holds the spelling on disk, so creating "notes.txt" truncates an existing
        // "NOTES.TXT" instead of making a second file beside it.
        return open_handle(r.path(), O_RDWR | O_CREAT | O_TRUNC, mode, dos_read_write);
    }
    if (!exclusive) return open_handle(r.path(), O_RDWR | O_CREAT | O_TRUNC, mode, dos_read_write);
    // O_EXCL settles a race for the identical spelling, but a case-sensitive host sees "Notes" and
    // "NOTES" as different names, so the directory scan below covers that case.
    int h = open_handle(r.path(), O_RDWR | O_CREAT | O_EXCL, mode, dos_read_write);
    if (h < 0) return h;
    // Another program may have made the same name in another letter case at
    // the same moment: then both give way, so that never both hold it.
    std::vector<dir_entry> entries;
    std::string mine = r.last;
    if (read_dir(r.dir, entries) == 0)
        for (const dir_entry& e : entries)
            if (e.name != mine && e.name.size() == mine.size() &&
                strncasecmp(e.name.c_str(), mine.c_str(), mine.size()) == 0) {
                dos_close(h);
                unlink(r.path().c_str());
                return -dos_file_exists;
            }
    return h;
}

// Flushes a directory so that a rename in it survives a crash. Failures are not reported, as the
// rename has already taken effect.
void commit_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

// ---- Drives -----------------------------------------------------------------

void dos_reset_drives() {
    // Set before anything else because dos_drive_exists, called further down, runs ensure_drives.
    // With the flag still false, that would call this function again without end.
    dos_files.drives_ready = true;
    for (drive_rec& d : dos_files.drives)
        d = drive_rec{};
    // Built whole rather than assigned from a literal: GCC 12 at -O2 and above
    // gives a false -Wrestrict on std::string::operator=(const char*) here.
    dos_files.drives[2] = drive_rec{true, std::string(1, '/'), {}};
    if (const char* env = std::getenv("QE_DRIVES")) {
        const char* s = env;
        while (*s) {
            const char* end = std::strchr(s, ';');
            size_t len = end ? size_t(end - s) : std::strlen(s);
            char letter = char(s[0] & ~0x20);
            // An entry needs a letter, "=" and at least one path character, so "A=" is ignored.
            // Malformed entries are skipped and the scan goes on after the next ";". C: was mapped
            // above, so an entry for C replaces it.
            if (len >= 3 && letter >= 'A' && letter <= 'Z' && s[1] == '=')
                map_drive(letter - 'A', s + 2, len - 2);
            s += len;
            if (*s == ';') ++s;
        }
    }
    char buf[PATH_MAX], real[PATH_MAX];
    std::string here;
    if (getcwd(buf, sizeof buf) && realpath(buf, real)) here = real;
    dos_files.current = 2;
    size_t best = 0;
    bool found = false;
    for (int d = 0; d < dos_last_drive; ++d) {
        if (!dos_files.drives[d].mapped || here.empty()) continue;
        std::vector<std::string> parts;
        if (!below(dos_files.drives[d].root, here, parts)) continue;
        dos_files.drives[d].cwd = parts;
        // The longest root wins. In /srv/letters/old, with C at "/" and D at "/srv/letters", both
        // hold the directory: C starts at srv\letters\old and D at old, and D becomes current
        // because 12 characters beat 1. On a tie the lower letter stays.
        if (!found || dos_files.drives[d].root.size() > best) {
            best = dos_files.drives[d].root.size();
            dos_files.current = d;
            found = true;
        }
    }
    if (!dos_drive_exists(dos_files.current)) dos_files.current = 2;
    if (chdir(host_of(dos_files.current, dos_files.drives[dos_files.current].cwd).c_str()) != 0) {
        dos_files.drives[dos_files.current].cwd.clear();
        if (chdir(dos_files.drives[dos_files.current].root.c_str()) != 0) {
            // The root itself is gone: the drive records still hold.
        }
    }
}

int dos_drive_exists(int drive) {
    ensure_drives();
    if (drive < 0 || drive >= dos_last_drive || !dos_files.drives[drive].mapped) return 0;
    // Asked of the host on each call, so a mapped drive whose directory disappears stops existing
    // and comes back when the directory does.
    return is_dir(dos_files.drives[drive].root) ? 1 : 0;
}

int dos_get_drive() {
    ensure_drives();
    return dos_files.current;
}

int dos_set_drive(int drive) {
    ensure_drives();
    if (!dos_drive_exists(drive)) return dos_last_drive;
    // The process's directory moves before current is changed, so a failure leaves the old drive
    // current. If the stored directory cannot be entered, the drive's root is tried, and cwd is
    // cleared only once that has worked.
    if (chdir(host_of(drive, dos_files.drives[drive].cwd).c_str()) != 0) {
        if (chdir(dos_files.drives[drive].root.c_str()) != 0) return dos_last_drive;
        dos_files.drives[drive].cwd.clear();
    }
    dos_files.current = drive;
    return dos_last_drive;
}

int dos_chdir(const char* path) {
    // An empty name would resolve to the current directory and count as success, so it is refused
    // first.
    if (!*path) return -dos_path_not_found;
    resolved r;
    if (int e = resolve(path, r); e != 0) return e;
    if (!r.exists) return -dos_path_not_found;
    std::string target = r.path();
    if (!is_dir(target)) return -dos_path_not_found;
    std::vector<std::string> parts;
    if (!below(dos_files.drives[r.drive].root, target, parts)) return -dos_path_not_found;
    // Done before the record is written, so a failed chdir leaves the process and cwd in
    // agreement. For another drive only the record changes.
    if (r.drive == dos_files.current && chdir(target.c_str()) != 0) return -dos_path_not_found;
    dos_files.drives[r.drive].cwd = parts;
    return 0;
}

int dos_getcwd(int drive, char* out, int size) {
    ensure_drives();
    // Callers count 0 as current and 1 as A, while the records count 0 as A: 3 becomes index 2,
    // drive C.
    int d = drive == 0 ? dos_files.current : drive - 1;
    if (!dos_drive_exists(d)) return -dos_invalid_drive;
    std::string text;
    for (const std::string& s : dos_files.drives[d].cwd) {
        if (!text.empty()) text += '\\';
        text += s;
    }
    if (size <= 0) return 0;
    // One byte is reserved for the terminator: with size 4, "ABCDE" is cut to "ABC".
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 0;
}

int dos_host_path(const char* name, char* out, int size) {
    resolved r;
    if (int e = resolve(name, r); e != 0) return e;
    std::string p = r.path();
    // The terminator is counted too, and nothing is written to out when the path does not fit.
    if (p.size() + 1 > size_t(size)) return -dos_path_not_found;
    std::memcpy(out, p.c_str(), p.size() + 1);
    return 0;
}

// Gives a search the host path of a drive's current directory. The drive byte is coded as for
// dos_getcwd, but the drive handed back counts 0 as A.
int search_dir(int fcb_drive_byte, std::string& host_dir, int& drive) {
    ensure_drives();
    drive = fcb_drive_byte == 0 ? dos_files.current : fcb_drive_byte - 1;
    if (!dos_drive_exists(drive)) return -dos_invalid_drive;
    host_dir = host_of(drive, dos_files.drives[drive].cwd);
    return 0;
}

// ---- Handles ----------------------------------------------------------------

int dos_create(const char* name, uint8_t attr) {
    return create_file(name, attr, false);
}

int dos_create_new(const char* name, uint8_t attr) {
    return create_file(name, attr, true);
}

int dos_open(const char* name, int access) {
    static constexpr int flags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    // Keeps the low three bits: 0x42 becomes 2, read and write. Values 3 to 7 are refused next,
    // which also keeps the index into flags in range.
    access &= 7;
    if (access > dos_read_write) return -dos_invalid_access;
    resolved r;
    if (int e = resolve_existing(name, r); e != 0) return e;
    if (r.last.empty()) return -dos_access_denied;
    return open_handle(r.path(), flags[access], 0, access);
}

int dos_close(int handle) {
    handle_rec* h = handle_of(handle);
    if (!h) return -dos_invalid_handle;
    close(h->fd);
    *h = handle_rec{};
    return 0;
}

int dos_read(int handle, void* buffer, uint16_t count) {
    handle_rec* h = handle_of(handle);
    if (!h) return -dos_invalid_handle;
    if (h->access == dos_write_only) return -dos_access_denied;
    size_t done = 0;
    // One host read may deliver less than asked, so reading goes on until count is reached or the
    // file ends. A short result therefore means the end of the file or an error after some bytes.
    while (done < count) {
        ssize_t n = read(h->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? int(done) : -dos_read_fault;
        if (n == 0) break;
        done += size_t(n);
    }
    return int(done);
}

int dos_write(int handle, const void* buffer, uint16_t count) {
    handle_rec* h = handle_of(handle);
    if (!h) return -dos_invalid_handle;
    if (h->access == dos_read_only) return -dos_access_denied;
    if (count == 0) {
        // The file ends up exactly as long as the current position: a 50-byte file positioned at
        // 100 grows to 100 bytes, the new part reading as zeros.
        off_t at = lseek(h->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(h->fd, at) != 0) return -dos_write_fault;
        return 0;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(h->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk or file-size limit gives a short count, as on DOS.
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
            return done ? int(done) : -dos_write_fault;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int(done);
}

int32_t dos_seek(int handle, int32_t offset, int origin) {
    static constexpr int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    handle_rec* h = handle_of(handle);
    if (!h) return -dos_invalid_handle;
    if (origin < 0 || origin > 2) return -dos_invalid_function;
    off_t at = lseek(h->fd, off_t(offset), whence[origin]);
    // Negative results are error codes, so a position above 2147483647 cannot be returned and is
    // reported as an error. A position past the end of the file is allowed.
    if (at < 0 || at > INT32_MAX) return -dos_invalid_function;
    return int32_t(at);
}

int dos_commit(int handle) {
    handle_rec* h = handle_of(handle);
    if (!h) return -dos_invalid_handle;
    // EINVAL means the file does not support syncing, so there is nothing to commit and the call
    // counts as done.
    if (fsync(h->fd) != 0 && errno != EINVAL) return -dos_write_fault;
    return 0;
}

// ---- Names ------------------------------------------------------------------

int dos_delete(const char* name) {
    resolved r;
    if (int e = resolve_existing(name, r); e != 0) return e;
    if (r.last.empty()) return -dos_access_denied;
    struct stat st {};
    // unlink needs write permission on the directory, not on the file, so the host alone would
    // delete a read-only file. When stat fails, as for a link to nothing, unlink still removes the
    // entry itself.
    if (stat(r.path().c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || read_only(st)))
        return -dos_access_denied;
    if (unlink(r.path().c_str()) != 0) return error_of(errno, dos_file_not_found);
    return 0;
}

namespace {

// Resolves both names of a rename: the old one must exist, the new one be a
// plain name on the same drive. 0, or the DOS error.
int resolve_move(const char* old_name, const char* new_name, resolved& from, resolved& to) {
    // The old name is checked first, so its error is the one reported when both are bad. An
    // existing new name is not an error here: dos_rename and dos_replace each decide about that.
    if (int e = resolve_existing(old_name, from); e != 0) return e;
    if (from.last.empty()) return -dos_access_denied;
    if (int e = resolve(new_name, to); e != 0) return e;
    if (to.last.empty() || wild(to.typed)) return -dos_path_not_found;
    if (from.drive != to.drive) return -dos_not_same_device;
    return 0;
}

} // namespace

int dos_rename(const char* old_name, const char* new_name) {
    resolved from, to;
    if (int e = resolve_move(old_name, new_name, from, to); e != 0) return e;
    std::string target = to.path();
    if (to.exists) {
        struct stat a {
        }, b{};
        // lstat compares the entries themselves, not what links point to. Equal device and inode
        // numbers show one file, and the directory test keeps a hard link elsewhere from passing
        // as the same name.
        bool same = lstat(from.path().c_str(), &a) == 0 && lstat(target.c_str(), &b) == 0 &&
                    a.st_dev == b.st_dev && a.st_ino == b.st_ino && from.dir == to.dir;
        if (!same) return -dos_access_denied;
        // Only the letter case changes: the name as typed replaces the old.
        target = join(to.dir, to.typed);
        while (target.back() == '.')
            target.pop_back();
        if (target == from.path()) return -dos_access_denied;
        // A case-sensitive host may hold the typed spelling as a separate file, which the lookup
        // did not return. rename would overwrite it, so a different inode there is refused.
        struct stat c {};
        if (lstat(target.c_str(), &c) == 0 && !(c.st_dev == a.st_dev && c.st_ino == a.st_ino))
            return -dos_access_denied;
        if (rename(from.path().c_str(), target.c_str()) != 0)
            return error_of(errno, dos_file_not_found);
        return 0;
    }
    // The check for an existing target and the rename are one step in the kernel, so a name
    // created after resolve ran is still respected.
    if (renameat2(AT_FDCWD, from.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) {
        // Handled apart because error_of would turn EEXIST into -80, while a rename onto an
        // existing name must give -5.
        if (errno == EEXIST) return -dos_access_denied;
        return error_of(errno, dos_path_not_found);
    }
    // A file system without no-replace renames: a hard link is just as atomic.
    if (link(from.path().c_str(), target.c_str()) == 0) {
        unlink(from.path().c_str());
        return 0;
    }
    if (errno == EEXIST) return -dos_access_denied;
    return error_of(errno, dos_path_not_found);
}

int dos_replace(const char* old_name, const char* new_name) {
    resolved from, to;
    if (int e = resolve_move(old_name, new_name, from, to); e != 0) return e;
    if (to.exists && is_dir(to.path())) return -dos_access_denied;
    // An existing target is addressed by its spelling on disk, so it is replaced even when typed
    // in another letter case.
    if (rename(from.path().c_str(), to.path().c_str()) != 0)
        return error_of(errno, dos_path_not_found);
    commit_dir(to.dir);
    return 0;
}

int dos_get_attr(const char* name) {
    resolved r;
    if (int e = resolve_existing(name, r); e != 0) return e;
    struct stat st {};
    if (stat(r.path().c_str(), &st) != 0) return error_of(errno, dos_file_not_found);
    int attr = 0;
    // The host keeps no archive bit, so everything that is not a directory reports it, and the
    // system bit is never set.
    if (S_ISDIR(st.st_mode))
        attr |= dos_attr_directory;
    else
        attr |= dos_attr_archive;
    if (read_only(st)) attr |= dos_attr_read_only;
    if (!r.last.empty() && r.last[0] == '.') attr |= dos_attr_hidden;
    return attr;
}

int dos_name_kind(const char* name) {
    resolved r;
    // Any failure to resolve, an absent drive included, counts as missing. A new name does
    // resolve, and is found missing by the stat below.
    if (resolve(name, r) != 0) return name_missing;
    struct stat st {};
    if (stat(r.path().c_str(), &st) != 0) return errno == ELOOP ? name_loop : name_missing;
    if (S_ISDIR(st.st_mode)) return name_folder;
    return S_ISREG(st.st_mode) ? name_file : name_special;
}

int dos_set_attr(const char* name, uint8_t attr) {
    resolved r;
    if (int e = resolve_existing(name, r); e != 0) return e;
    struct stat st {};
    if (stat(r.path().c_str(), &st) != 0) return error_of(errno, dos_file_not_found);
    mode_t mode = st.st_mode & 07777;
    // Setting removes all three write bits, but clearing gives back only the owner's: 0664 becomes
    // 0444 and then 0644.
    mode = (attr & dos_attr_read_only) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (chmod(r.path().c_str(), mode) != 0) return -dos_access_denied;
    return 0;
}

int dos_exists(const char* name) {
    resolved r;
    // Errors are folded into 0, so a caller cannot tell a missing file from an absent drive.
    if (resolve_existing(name, r) != 0 || r.last.empty()) return 0;
    struct stat st {};
    return stat(r.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

} // namespace platform
