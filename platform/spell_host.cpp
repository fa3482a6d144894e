/*
 * Each function puts one question or request to the host. The two file comparisons turn DOS names
 * into host paths, stat both sides and compare the results, so a name that cannot be resolved or
 * does not exist counts as no match. The other functions work independently of these.
 */
#include "platform/spell_host.h"

#include "platform/dos_files.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool stat_of(const char* host, struct stat& st) {
    return stat(host, &st) == 0;
}

bool stat_dos(const char* dos_name, struct stat& st) {
    char host[host_path_max];
    return dos_host_path(dos_name, host, sizeof host) == 0 && stat_of(host, st);
}

// An inode number is unique only within its device, so both must agree.
bool same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

int std_streams_not_terminal() {
    if (!isatty(0)) return 1;
    if (!isatty(1)) return 2;
    return 0;
}

void hang_up_with_parent() {
    // Taken before the request: if the parent ends in between, the id changes and the comparison
    // below sees it.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    // The parent may have gone before the request was made.
    if (getppid() != parent) raise(SIGHUP);
}

int same_file(const char* dos_name, const std::string& host_path) {
    struct stat a {
    }, b{};
    return stat_dos(dos_name, a) && stat_of(host_path.c_str(), b) && same(a, b) ? 1 : 0;
}

int same_dos_file(const char* a, const char* b) {
    struct stat sa {
    }, sb{};
    return stat_dos(a, sa) && stat_dos(b, sb) && same(sa, sb) ? 1 : 0;
}

} // namespace platform

namespace platform {

void say_on_stderr(const std::string& line) {
    const char* p = line.data();
    std::size_t n = line.size();
    while (n > 0) {
        const ssize_t w = write(2, p, n);
        if (w <= 0) return;
        p += w;
        n -= std::size_t(w);
    }
}

} // namespace platform
