// The save service. Every system call that can change what is on disk goes
// through one of the x_ wrappers, where tests may make it fail or end the
// process. The steps, for a file NAME with backup BAK (T1 the new text, T2
// the old text under a temporary name, T3 a link to the older backup):
//   replace: T1 written and committed; T2 = link of NAME (a copy where links
//            are refused); T3 = link of BAK; T2 -> BAK; T1 named and -> NAME;
//            commit the directories; T3 goes.
//   in place: T2 = copy of NAME; T3 = link of BAK; T2 -> BAK; commit; T1's
//            bytes written over NAME; T3 goes.
// The backup takes the old text before NAME takes the new, so NAME's old
// text is never only in a temporary file. Until the last commit each step
// can be undone by renames.
#include "platform/file_save.h"

#include "platform/dos_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

save_faults_rec save_faults;

namespace {

// ---- The wrappers -----------------------------------------------------------

// A test's end of the process at a system call: before it, or after it.
void kill_point(bool after) {
    if (!after) ++save_faults.calls;
    if (save_faults.kill_at == save_faults.calls && save_faults.kill_after == after) raise(SIGKILL);
}

bool fault(int kind) {
    const int n = ++save_faults.seen[kind];
    if (save_faults.call != kind || save_faults.nth != n) return false;
    errno = save_faults.err;
    return true;
}

bool inject(int kind) {
    kill_point(false);
    return fault(kind);
}

int x_open(const char* path, int flags, mode_t mode = 0) {
    if (inject(call_open)) return -1;
    const int fd = open(path, flags | O_CLOEXEC, mode);
    kill_point(true);
    return fd;
}

bool x_write_all(int fd, const void* p, size_t n) {
    const char* s = static_cast<const char*>(p);
    while (n) {
        if (inject(call_write)) return false;
        const ssize_t w = write(fd, s, n);
        kill_point(true);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        s += w;
        n -= size_t(w);
    }
    return true;
}

bool x_fsync(int fd) {
    if (inject(call_fsync)) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    kill_point(true);
    return ok;
}

bool x_link(const char* from, const char* to) {
    if (inject(call_link)) return false;
    const bool ok = link(from, to) == 0;
    kill_point(true);
    return ok;
}

bool rename_once(const char* from, const char* to, bool replace) {
    if (!replace) {
        if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
    }
    return rename(from, to) == 0;
}

// replace false: a file made at to meanwhile (by another program) is kept.
bool x_rename(const char* from, const char* to, bool replace = true) {
    if (inject(call_rename)) return false;
    const bool ok = rename_once(from, to, replace);
    kill_point(true);
    return ok;
}

// The descriptor is closed in any case; a failure means its data may not
// have reached the disk.
bool x_close(int fd) {
    kill_point(false);
    const int r = close(fd);
    kill_point(true);
    if (fault(call_close)) return false;
    return r == 0;
}

// Removing a file that is not needed any more: it cannot fail a save.
void x_unlink(const char* path) {
    kill_point(false);
    unlink(path);
    kill_point(true);
}

// ---- Names ------------------------------------------------------------------

std::string dir_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The host name as it goes into temporary names and markers: letters,
// digits, '-' and '.', other bytes as '_', at most 40 of them.
std::string host_word() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) std::strcpy(buf, "localhost");
    std::string h;
    for (const char* p = buf; *p && h.size() < 40; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.';
        h += plain ? c : '_';
    }
    return h;
}

constexpr char temp_head[] = ".QE-";
constexpr char temp_tail[] = ".TMP";
constexpr char new_tail[] = ".NEW"; // the new text: kept after its process ended

// A fresh temporary name in dir: .QE-PID-HOST-N.TMP (or .NEW).
std::string temp_name(const std::string& dir, const char* tail_text = temp_tail) {
    static unsigned serial = 0;
    char tail[64];
    std::snprintf(tail, sizeof tail, "-%u%s", ++serial, tail_text);
    std::string name = temp_head;
    name += std::to_string(getpid());
    name += '-';
    name += host_word();
    name += tail;
    return join(dir, name);
}

bool process_gone(long pid) {
    return pid > 0 && pid <= INT_MAX && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// True when n is a temporary name ending in tail_text made by a process of
// this host that has ended.
bool ended_temp(const std::string& n, const char* tail_text) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) of "x" + string.
    std::string host = "-";
    host += host_word();
    host += '-';
    const size_t head = sizeof temp_head - 1, tail = std::strlen(tail_text);
    if (n.size() <= head + tail || n.compare(0, head, temp_head) != 0 ||
        n.compare(n.size() - tail, tail, tail_text) != 0)
        return false;
    char* end = nullptr;
    const long pid = std::strtol(n.c_str() + head, &end, 10);
    const size_t at = size_t(end - n.c_str());
    if (n.compare(at, host.size(), host) != 0) return false;
    const std::string serial = n.substr(at + host.size(), n.size() - tail - at - host.size());
    if (serial.empty() || serial.find_first_not_of("0123456789") != std::string::npos) return false;
    return process_gone(pid);
}

// Removes the temporary files in dir that a process of this host left when
// it ended in the middle of a save; the new text (.NEW) stays.
void remove_leftovers(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (ended_temp(n, temp_tail)) unlink(join(dir, n).c_str());
    }
    closedir(d);
}

bool in_group(gid_t g) {
    if (g == getegid()) return true;
    gid_t groups[256];
    const int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == g) return true;
    return false;
}

// Errors of a file system that has no hard links (or not across directories).
bool no_links(int e) {
    return e == EPERM || e == EXDEV || e == EMLINK || e == EOPNOTSUPP;
}

bool read_only(const struct stat& st, const std::string& path) {
    if (geteuid() == 0) return (st.st_mode & 0222) == 0;
    return access(path.c_str(), W_OK) != 0;
}

// ---- The save in progress ---------------------------------------------------

struct save_rec {
    bool active = false;
    std::string target; // the file written: NAME, or the target of its link
    std::string dir;    // the target's directory
    bool had_old = false;
    struct stat old {};
    bool in_place = false;
    int fd = -1;         // T1
    std::string t1;      // its name once it has one
    mode_t new_mode = 0; // the mode of a file made new
};

// Written by platform/file_save.cpp only: save_begin fills it, save_end and
// save_drop finish it.
save_rec sv;

void unlink_if(std::string& path) {
    if (!path.empty()) unlink(path.c_str());
    path.clear();
}

// Copies the whole of the open file from (from its start) into to.
bool copy_fd(int from, int to) {
    if (lseek(from, 0, SEEK_SET) != 0) return false;
    char buf[16384];
    for (;;) {
        const ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!x_write_all(to, buf, size_t(n))) return false;
    }
}

// A committed copy of the file src under a new temporary name in dir, with
// the old file's mode (and group and owner where allowed). "" on failure.
std::string copy_to_temp(const std::string& src, const std::string& dir) {
    const int in = x_open(src.c_str(), O_RDONLY);
    if (in < 0) return {};
    std::string t = temp_name(dir);
    const int out = x_open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (out < 0) {
        x_close(in);
        return {};
    }
    bool ok = copy_fd(in, out);
    if (ok) {
        fchmod(out, sv.old.st_mode & 07777);
        if (fchown(out, geteuid() == 0 ? sv.old.st_uid : uid_t(-1), sv.old.st_gid) != 0) {
            // Not this user's group: the copy keeps the user's own.
        }
        ok = x_fsync(out);
    }
    ok = x_close(out) && ok;
    ok = x_close(in) && ok;
    if (!ok) unlink_if(t);
    return t;
}

// A second name for path (a temporary one in dir): "" when it cannot be had.
std::string link_to_temp(const std::string& path, const std::string& dir) {
    std::string t = temp_name(dir);
    if (!x_link(path.c_str(), t.c_str())) return {};
    return t;
}

// Gives the unnamed T1 a temporary name in its directory.
bool name_t1() {
    if (!sv.t1.empty()) return true;
    std::string t = temp_name(sv.dir, new_tail);
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", sv.fd);
    if (inject(call_link)) return false;
    const bool named = linkat(AT_FDCWD, proc, AT_FDCWD, t.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                       linkat(sv.fd, "", AT_FDCWD, t.c_str(), AT_EMPTY_PATH) == 0;
    kill_point(true);
    if (!named) return false;
    sv.t1 = t;
    return true;
}

bool commit_dir(const std::string& dir) {
    const int fd = x_open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = x_fsync(fd);
    close(fd); // a directory's descriptor holds no data of its own
    return ok;
}

// Writes the bytes of the open file src over the file path, keeping its
// inode (and so its other links, owner and group).
bool write_over(const std::string& path, int src) {
    const int out = x_open(path.c_str(), O_WRONLY);
    if (out < 0) return false;
    bool ok = copy_fd(src, out);
    const off_t end = ok ? lseek(out, 0, SEEK_CUR) : -1;
    ok = ok && end >= 0 && ftruncate(out, end) == 0 && x_fsync(out);
    return x_close(out) && ok;
}

bool write_over_from(const std::string& path, const std::string& src) {
    const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool ok = write_over(path, in);
    close(in);
    return ok;
}

int fail(int err = dos_write_fault) {
    save_drop();
    return -err;
}

} // namespace

int save_begin(const char* name) {
    save_drop();
    char host[host_path_max];
    if (int e = dos_host_path(name, host, sizeof host); e != 0) return e;
    std::string target = host;
    struct stat lst {};
    if (lstat(host, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char real[PATH_MAX];
        if (realpath(host, real)) {
            target = real;
        } else {
            // A link to a file not made yet: the file goes where it points.
            char to[PATH_MAX];
            const ssize_t n = readlink(host, to, sizeof to - 1);
            if (n <= 0) return -dos_access_denied;
            to[n] = 0;
            target = to[0] == '/' ? std::string(to) : join(dir_of(host), to);
        }
    }
    sv = save_rec{};
    sv.target = target;
    sv.dir = dir_of(target);
    sv.had_old = stat(target.c_str(), &sv.old) == 0;
    if (sv.had_old && (!S_ISREG(sv.old.st_mode) || read_only(sv.old, target)))
        return -dos_access_denied;
    if (sv.had_old) {
        const bool keeps_owner = geteuid() == 0 || sv.old.st_uid == geteuid();
        const bool keeps_group = geteuid() == 0 || in_group(sv.old.st_gid);
        sv.in_place = sv.old.st_nlink > 1 || !keeps_owner || !keeps_group;
    }
    const mode_t mask = umask(0);
    umask(mask);
    sv.new_mode = 0666 & ~mask;
    remove_leftovers(sv.dir);
    // An unnamed file is named at the end through /proc (or, for the
    // superuser, by its descriptor).
    const bool can_name =
        !save_faults.named_temps && (access("/proc/self/fd", X_OK) == 0 || geteuid() == 0);
    sv.fd = can_name ? x_open(sv.dir.c_str(), O_RDWR | O_TMPFILE, 0600) : -1;
    if (!can_name || (sv.fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR))) {
        // No unnamed files on this file system: a named one, removed on
        // every way out and, after a crash, by the next save here.
        const std::string t = temp_name(sv.dir, new_tail);
        sv.fd = x_open(t.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (sv.fd >= 0) sv.t1 = t;
    }
    if (sv.fd < 0)
        return -(errno == ENOENT || errno == ENOTDIR ? dos_path_not_found : dos_access_denied);
    sv.active = true;
    return 0;
}

int save_put(const void* bytes, uint16_t n) {
    return sv.active && x_write_all(sv.fd, bytes, n) ? 1 : 0;
}

void save_drop() {
    if (sv.fd >= 0) close(sv.fd);
    sv.fd = -1;
    unlink_if(sv.t1);
    sv.active = false;
}

int save_end(const char* bak_name) {
    if (!sv.active) return -dos_invalid_handle;
    char bak_host[host_path_max];
    if (int e = dos_host_path(bak_name, bak_host, sizeof bak_host); e != 0) return fail(-e);
    const std::string bak = bak_host;
    const std::string bak_dir = dir_of(bak);
    if (bak_dir != sv.dir) remove_leftovers(bak_dir);
    struct stat bst {};
    const bool had_bak = stat(bak.c_str(), &bst) == 0;
    // Saving the backup itself: there is then no backup to keep.
    const bool keep_old = sv.had_old && !(had_bak && bst.st_dev == sv.old.st_dev &&
                                          bst.st_ino == sv.old.st_ino && sv.old.st_nlink == 1);
    if (!x_fsync(sv.fd)) return fail();
    if (sv.had_old) {
        fchmod(sv.fd, sv.old.st_mode & 07777);
        if (fchown(sv.fd, geteuid() == 0 ? sv.old.st_uid : uid_t(-1), sv.old.st_gid) != 0) {
            // Only the superuser gives files away; others keep their group.
        }
    } else {
        fchmod(sv.fd, sv.new_mode);
    }

    std::string t2, t3;
    auto undo = [&](void) {
        unlink_if(t2);
        unlink_if(t3);
        return fail();
    };

    // A second name for the older backup, so that an undo can put it back.
    auto keep_bak = [&](void) {
        if (!had_bak) return true;
        t3 = link_to_temp(bak, bak_dir);
        return !t3.empty() || no_links(errno);
    };

    // Once BAK holds the old text, an undo puts the older backup back.
    auto undo_bak = [&](void) {
        if (keep_old) {
            if (!t3.empty()) {
                if (rename(t3.c_str(), bak.c_str()) == 0) t3.clear();
            } else if (!had_bak) {
                unlink(bak.c_str());
            }
        }
        return undo();
    };

    if (sv.in_place) {
        if (keep_old) {
            t2 = copy_to_temp(sv.target, bak_dir);
            if (t2.empty() || !keep_bak()) return undo();
            if (!x_rename(t2.c_str(), bak.c_str())) return undo();
            t2.clear();
        }
        if (keep_old && !commit_dir(bak_dir)) return undo_bak();
        if (!write_over(sv.target, sv.fd)) {
            write_over_from(sv.target, bak);
            return undo_bak();
        }
        if (!t3.empty()) x_unlink(t3.c_str());
        t3.clear();
        save_drop();
        return 0;
    }

    if (keep_old) {
        t2 = link_to_temp(sv.target, bak_dir);
        if (t2.empty()) {
            // No links here (or across to the backup's directory): a copy.
            if (!no_links(errno)) return undo();
            t2 = copy_to_temp(sv.target, bak_dir);
            if (t2.empty()) return undo();
        }
        if (!keep_bak()) return undo();
        // The backup first: NAME still holds its text when BAK takes it.
        if (!x_rename(t2.c_str(), bak.c_str())) return undo();
        t2.clear();
    }
    if (!name_t1()) return undo_bak();
    const int fd = sv.fd;
    sv.fd = -1;
    if (!x_close(fd)) return undo_bak();
    if (!x_rename(sv.t1.c_str(), sv.target.c_str(), sv.had_old)) return undo_bak();
    sv.t1.clear();
    const bool committed = commit_dir(sv.dir) && (bak_dir == sv.dir || commit_dir(bak_dir));
    if (!committed) {
        // The new text is in place: the old file goes back from BAK to NAME.
        if (keep_old) {
            if (rename(bak.c_str(), sv.target.c_str()) == 0) return undo_bak();
        } else if (!sv.had_old) {
            unlink(sv.target.c_str());
        }
        return undo();
    }
    if (!t3.empty()) x_unlink(t3.c_str());
    t3.clear();
    // One generation: with no old file, a stale backup goes.
    if (!sv.had_old && had_bak) x_unlink(bak.c_str());
    save_drop();
    return 0;
}

int ended_save_text(char* out, unsigned size) {
    if (!size) return 0;
    DIR* d = opendir(".");
    if (!d) return 0;
    int found = 0;
    while (dirent* e = readdir(d)) {
        if (!ended_temp(e->d_name, new_tail)) continue;
        std::snprintf(out, size, "%s", e->d_name);
        found = 1;
        break;
    }
    closedir(d);
    return found;
}

int dos_read_only_file(const char* name) {
    char host[host_path_max];
    if (dos_host_path(name, host, sizeof host) != 0) return 0;
    struct stat st {};
    if (stat(host, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return read_only(st, host) ? 1 : 0;
}

int dos_stamp(const char* name, file_stamp& out) {
    char host[host_path_max];
    if (int e = dos_host_path(name, host, sizeof host); e != 0) return e;
    struct stat st {};
    if (stat(host, &st) != 0) return -dos_file_not_found;
    out.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.size = int64_t(st.st_size);
    out.ino = uint64_t(st.st_ino);
    out.dev = uint64_t(st.st_dev);
    return 0;
}

void owner_tag(char* out, unsigned size) {
    if (!size) return;
    std::snprintf(out, size, "%ld %s", long(getpid()), host_word().c_str());
}

int owner_gone(const char* tag) {
    char* end = nullptr;
    const long pid = std::strtol(tag, &end, 10);
    if (end == tag || *end != ' ') return 0;
    std::string host = end + 1;
    while (!host.empty() && (host.back() == '\n' || host.back() == '\r'))
        host.pop_back();
    return host == host_word() && process_gone(pid) ? 1 : 0;
}

int take_over_marker(const char* name, const char* tag) {
    char host[host_path_max];
    if (dos_host_path(name, host, sizeof host) != 0) return 0;
    // Moved aside first: of two copies taking over at once only one moves
    // it, and one that moved a marker made meanwhile puts it back.
    const std::string aside = temp_name(dir_of(host));
    if (rename(host, aside.c_str()) != 0) return 0;
    char got[128] = {};
    const int fd = open(aside.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? read(fd, got, sizeof got - 1) : -1;
    if (fd >= 0) close(fd);
    if (n >= 0 && std::strncmp(got, tag, sizeof got) == 0) {
        unlink(aside.c_str());
        return 1;
    }
    if (link(aside.c_str(), host) != 0) {
        // Yet another marker stands there now: it holds the document.
    }
    unlink(aside.c_str());
    return 0;
}

} // namespace platform
