// Writes the parameter file delivered beside the program: margins for a
// 6.5-inch line at 10 characters an inch, tabs every five columns, a 66-line
// form with 54 printed lines, and four user attributes in PCL 5 codes.
// Usage: mkpar FILE
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/params.h"

namespace {

void set_list(uint8_t* list, std::initializer_list<int> values) {
    int n = 0;
    for (int v : values)
        list[n++] = uint8_t(v);
    list[n] = 0xFF;
}

void set_user(core::UserAttr& u, const char* name, std::initializer_list<int> set,
              std::initializer_list<int> reset) {
    std::strncpy(u.name, name, sizeof u.name - 1);
    set_list(u.set_codes, set);
    set_list(u.reset_codes, reset);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpar FILE\n");
        return 2;
    }
    core::Params p{};
    p.left_margin = 10;
    p.para_begin = 126; // paragraphs start at the left margin
    p.right_margin = 75;
    set_list(p.tabs, {15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70});
    p.form_size = 66;
    p.page_size = 54;
    p.line_spacing = 1;
    // Italic: ESC ( s 1 S, upright: ESC ( s 0 S.
    set_user(p.user[0], "ITAL", {27, 40, 115, 49, 83}, {27, 40, 115, 48, 83});
    // 16.67 characters an inch: ESC ( s 16.67 H, back to 10: ESC ( s 10 H.
    set_user(p.user[1], "COND", {27, 40, 115, 49, 54, 46, 54, 55, 72}, {27, 40, 115, 49, 48, 72});
    // Half a line up and back down again: ESC & a -.5 R, ESC & a +.5 R.
    set_user(p.user[2], "SUPR", {27, 38, 97, 45, 46, 53, 82}, {27, 38, 97, 43, 46, 53, 82});
    // Half a line down and back up again.
    set_user(p.user[3], "SUBS", {27, 38, 97, 43, 46, 53, 82}, {27, 38, 97, 45, 46, 53, 82});
    p.black_white = 0;
    p.special_chars = 1;
    p.extended_mode = 0;

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(&p, sizeof p, 1, f) != 1 || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
