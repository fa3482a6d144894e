#include "platform/data_dir.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The build passes the path from the installed program's directory to the
// data directory; this is that path for the default install layout.
#ifndef QE_DATA_REL
#define QE_DATA_REL "../share/quorvel"
#endif

namespace platform {

namespace {

std::string find_data_dir() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    // A name that fills the buffer may have been cut.
    if (n <= 0 || size_t(n) >= sizeof exe) return "";
    std::string dir(exe, size_t(n));
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return "";
    dir.resize(slash + 1);
    dir += QE_DATA_REL;
    char real[PATH_MAX];
    if (!realpath(dir.c_str(), real)) return "";
    struct stat st {};
    if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return real;
}

} // namespace

const char* data_dir() {
    // Found on first use and constant after, so it needs no record.
    static const std::string dir = find_data_dir();
    return dir.c_str();
}

} // namespace platform
