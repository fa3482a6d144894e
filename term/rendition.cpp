// looks.table[a] holds the look of attribute byte a under the palette last given to
// renditions_use: its SGR flags and colour parameters, and its full sequence.
#include "term/rendition.h"

#include <cstdio>
#include <cstring>

namespace term {

constexpr uint32_t pc_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int x = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

constexpr uint32_t xterm256_rgb(int i) {
    if (i >= 232) {
        uint32_t g = uint32_t(8 + (i - 232) * 10);
        return g << 16 | g << 8 | g;
    }
    constexpr uint32_t level[6] = {0, 95, 135, 175, 215, 255};
    int c = i - 16;
    return level[c / 36] << 16 | level[(c / 6) % 6] << 8 | level[c % 6];
}

// The nearest of the colour cube and grey ramp; of equally near ones the first.
constexpr uint8_t nearest_xterm256(uint32_t rgb) {
    int best = 16;
    for (int i = 17; i < 256; ++i)
        if (distance(xterm256_rgb(i), rgb) < distance(xterm256_rgb(best), rgb)) best = i;
    return uint8_t(best);
}

struct PcXterm256 {
    uint8_t index[16];
};

constexpr PcXterm256 make_pc_xterm256() {
    PcXterm256 t{};
    for (int c = 0; c < 16; ++c)
        t.index[c] = nearest_xterm256(pc_rgb[c]);
    return t;
}

// The 256-colour index of each PC colour, found once by the compiler.
constexpr PcXterm256 pc_xterm256 = make_pc_xterm256();

// sgr_change compares fg and bg as text, so two bytes whose parameters read the same need no
// colour change. The longest full sequence, blinking 24-bit colour, takes 40 bytes and a
// terminator.
struct Look {
    bool bold, underline, blink, reverse;
    char fg[20], bg[20];
    char full[64];
    uint8_t full_len;
};

// The looks of every attribute byte and the palette they were made for.
// Written by renditions_use only.
struct Renditions {
    Look table[256];
    Palette palette = Palette::ansi16;
    int linux_bright = -1;
    bool made = false;
};
Renditions looks;

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour parameters of PC colour c for the foreground (base 30) or the
// background (base 40).
void colour_param(char* out, std::size_t size, int c, int base, Palette p, bool bright_as_bold) {
    switch (p) {
    case Palette::rgb: {
        uint32_t v = pc_rgb[c];
        std::snprintf(out, size, "%d;2;%u;%u;%u", base + 8, unsigned(v >> 16),
                      unsigned((v >> 8) & 0xFF), unsigned(v & 0xFF));
        return;
    }
    case Palette::xterm256:
        std::snprintf(out, size, "%d;5;%u", base + 8, unsigned(pc_xterm256.index[c]));
        return;
    case Palette::ansi16:
        if (c >= 8 && !bright_as_bold)
            std::snprintf(out, size, "%d", base + 60 + pc_to_ansi[c & 7]);
        else
            std::snprintf(out, size, "%d", base + pc_to_ansi[c & 7]);
        return;
    case Palette::mono: out[0] = 0; return;
    }
}

void add_param(char* s, std::size_t& n, const char* p) {
    if (!*p) return;
    // The first two bytes are the escape and bracket, so a separator is due only once a parameter
    // follows them. No terminator is written; callers track n.
    if (n > 2) s[n++] = ';';
    std::size_t len = std::strlen(p);
    std::memcpy(s + n, p, len);
    n += len;
}

// The colour parameters of the 16 foregrounds and 8 backgrounds of a
// palette, made once for all 256 attribute bytes.
struct Params {
    char fg[16][20], bg[8][20];
};

void make_params(Params& c, Palette p, bool bright_as_bold) {
    for (int i = 0; i < 16; ++i)
        colour_param(c.fg[i], sizeof c.fg[i], i, 30, p, bright_as_bold);
    for (int i = 0; i < 8; ++i)
        colour_param(c.bg[i], sizeof c.bg[i], i, 40, p, bright_as_bold);
}

void make_look(Look& k, uint8_t attr, Palette p, bool linux_bright, const Params& c) {
    k = Look{};
    if (p == Palette::mono) {
        uint8_t m = mono_look(attr);
        k.bold = m & 0x08;
        k.blink = m & 0x80;
        k.reverse = (m & 0x70) == 0x70;
        k.underline = (m & 0x07) == 0x01;
    } else {
        bool bright_as_bold = p == Palette::ansi16 && linux_bright;
        k.bold = bright_as_bold && (attr & 0x08);
        k.blink = attr & 0x80;
        std::memcpy(k.fg, c.fg[attr & 0x0F], sizeof k.fg);
        std::memcpy(k.bg, c.bg[(attr >> 4) & 7], sizeof k.bg);
    }
    std::size_t n = 0;
    char* s = k.full;
    s[n++] = '\033';
    s[n++] = '[';
    s[n++] = '0';
    if (k.blink) add_param(s, n, "5");
    if (k.bold) add_param(s, n, "1");
    if (k.underline) add_param(s, n, "4");
    if (k.reverse) add_param(s, n, "7");
    add_param(s, n, k.fg);
    add_param(s, n, k.bg);
    s[n++] = 'm';
    s[n] = 0;
    k.full_len = uint8_t(n);
}

} // namespace

uint8_t mono_look(uint8_t attr) {
    // Bold and blink are dropped here too, so 88h also becomes 07h.
    if ((attr & 0x77) == 0) return 0x07; // invisible: shown as blanks
    uint8_t look = attr & 0x88;
    if ((attr & 0x77) == 0x70) return look | 0x70;
    if ((attr & 0x77) == 0x01) return look | 0x01;
    return look | 0x07;
}

uint8_t xterm256_of(uint32_t rgb) {
    return nearest_xterm256(rgb);
}

void renditions_use(Palette p, int linux_bright) {
    if (looks.made && p == looks.palette && linux_bright == looks.linux_bright) return;
    Params c;
    make_params(c, p, p == Palette::ansi16 && linux_bright != 0);
    for (int a = 0; a < 256; ++a)
        make_look(looks.table[a], uint8_t(a), p, linux_bright != 0, c);
    looks.palette = p;
    looks.linux_bright = linux_bright;
    looks.made = true;
}

Palette renditions_palette() {
    return looks.palette;
}

const char* sgr_full(uint8_t attr) {
    return looks.table[attr].full;
}

std::size_t sgr_change(int from, uint8_t to, char* out) {
    const Look& b = looks.table[to];
    if (from < 0) {
        std::memcpy(out, b.full, b.full_len);
        return b.full_len;
    }
    const Look& a = looks.table[from];
    std::size_t n = 2;
    out[0] = '\033';
    out[1] = '[';
    if (a.bold && !b.bold) add_param(out, n, "22");
    if (a.underline && !b.underline) add_param(out, n, "24");
    if (a.blink && !b.blink) add_param(out, n, "25");
    if (a.reverse && !b.reverse) add_param(out, n, "27");
    if (b.blink && !a.blink) add_param(out, n, "5");
    if (b.bold && !a.bold) add_param(out, n, "1");
    if (b.underline && !a.underline) add_param(out, n, "4");
    if (b.reverse && !a.reverse) add_param(out, n, "7");
    if (std::strcmp(a.fg, b.fg) != 0) add_param(out, n, b.fg);
    if (std::strcmp(a.bg, b.bg) != 0) add_param(out, n, b.bg);
    if (n == 2) return 0;
    if (n + 1 >= b.full_len) {
        std::memcpy(out, b.full, b.full_len);
        return b.full_len;
    }
    out[n++] = 'm';
    return n;
}

} // namespace term
