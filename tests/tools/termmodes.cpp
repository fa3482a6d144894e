// termmodes OUTFILE: asks the terminal on standard input and output for the
// modes a program may change and must give back (bracketed paste, meta sends
// escape, xterm's modifyOtherKeys) and writes the answers to OUTFILE, ESC
// shown as "\e". A device-attributes request ends the answers, so a terminal
// that ignores a question simply leaves its answer out.
#include <cstdio>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: termmodes OUTFILE\n");
        return 2;
    }
    termios saved, raw;
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    const char ask[] = "\x1b[?2004$p\x1b[?1036$p\x1b[?4m\x1b[c";
    if (write(1, ask, sizeof ask - 1) < 0) return 1;
    std::string got;
    // Up to the device attributes answer, ESC [ ? ... c; 3 s at most.
    while (got.size() < 256) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) break;
        char c;
        if (read(0, &c, 1) != 1) break;
        got += c;
        size_t da = got.rfind("\x1b[?");
        if (c == 'c' && da != std::string::npos && got.find('$', da) == std::string::npos) break;
    }
    tcsetattr(0, TCSANOW, &saved);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    for (char c : got)
        std::fputs(c == '\x1b' ? "\\e" : std::string(1, c).c_str(), out);
    std::fputs("\n", out);
    std::fclose(out);
    return 0;
}
