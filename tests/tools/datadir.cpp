// datadir: prints the installed data directory as the program finds it from
// its own place (empty when there is none), then a line end. Asking twice
// must give the same answer; otherwise it exits with status 1.
#include "platform/data_dir.h"

#include <cstdio>
#include <cstring>

int main() {
    const char* first = platform::data_dir();
    std::printf("%s\n", first);
    return std::strcmp(first, platform::data_dir()) == 0 ? 0 : 1;
}
