// keyecho OUTFILE [END]: puts the terminal in raw mode and writes every key
// that DOS function 06h delivers to OUTFILE, one key a line in hex ("00 3B"
// for F1), until the byte END (hex, default 7E '~') arrives; then it writes
// "end", with the terminal already given back.
#include "term/kbd_device.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyecho OUTFILE [END]\n");
        return 2;
    }
    int end = argc > 2 ? int(std::strtol(argv[2], nullptr, 16)) : 0x7E;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    term::kbd_raw_on();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        int b = term::dos_key_in();
        if (b < 0) continue;
        if (b == end) break;
        if (b == 0) {
            int scan;
            while ((scan = term::dos_key_in()) < 0) {
            }
            std::fprintf(out, "00 %02X\n", scan);
        } else {
            std::fprintf(out, "%02X\n", b);
        }
        std::fflush(out);
    }
    term::kbd_raw_off();
    std::fprintf(out, "end\n");
    std::fclose(out);
    return 0;
}
