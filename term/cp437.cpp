// The glyph table is fixed data: 256 entries, each a distinct code point of
// width one; 20h-FEh agree with the usual CP437 conversion, the control codes
// show the PC's own glyphs.
#include "term/cp437.h"

#include <array>
#include <utility>

namespace term {
namespace {

constexpr char32_t glyphs[256] = {
    // 00h-1Fh: the PC's glyphs for the control codes
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18h
    // 20h-7Fh: ASCII, 7Fh the house
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x2302,
    // 80h-FFh
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8h
};

// Nearest ASCII for each code: control glyphs and 80h-FFh by shape or base
// letter, box drawing as + - = |, shades and blocks as #.
constexpr char ascii_of[257] = " oo*****#o#**dd*><|!PS_|^v><L-^v" // 00h-1Fh
                               " !\"#$%&'()*+,-./0123456789:;<=>?"
                               "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                               "`abcdefghijklmnopqrstuvwxyz{|}~^"
                               "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 80h-9Fh
                               "aiounNao?--%%!<>###|++++++|+++++"  // A0h-BFh
                               "++++-++++++++=+++++++++++++#####"  // C0h-DFh
                               "aBGpSsutFTOd8fen=+><()/~o..vn2# "; // E0h-FFh

// Look-alike code points taken for a glyph of the table.
constexpr std::pair<char32_t, uint8_t> aliases[] = {
    {0x03B2, 0xE1}, // Greek beta as sharp s
    {0x03BC, 0xE6}, // Greek mu as micro sign
    {0x2126, 0xEA}, // ohm sign as omega
    {0x2211, 0xE4}, // n-ary summation as sigma
    {0x2205, 0xED}, // empty set as phi
    {0x2208, 0xEE}, // element of as epsilon
};

struct rev_entry {
    char32_t u;
    uint8_t c;
};

constexpr unsigned rev_count = 128 + 33 + sizeof(aliases) / sizeof(aliases[0]);

// Every glyph that is not ASCII, sorted by code point for a binary search.
constexpr std::array<rev_entry, rev_count> make_reverse() {
    std::array<rev_entry, rev_count> r{};
    unsigned n = 0;
    for (unsigned c = 1; c < 0x20; ++c)
        r[n++] = {glyphs[c], uint8_t(c)};
    r[n++] = {glyphs[0x7F], 0x7F};
    for (unsigned c = 0x80; c < 0x100; ++c)
        r[n++] = {glyphs[c], uint8_t(c)};
    for (auto& a : aliases)
        r[n++] = {a.first, a.second};
    for (unsigned i = 1; i < n; ++i) // insertion sort: compile time only
        for (unsigned j = i; j > 0 && r[j - 1].u > r[j].u; --j)
            std::swap(r[j - 1], r[j]);
    return r;
}

constexpr auto reverse = make_reverse();

constexpr bool reverse_unique() {
    for (unsigned i = 1; i < rev_count; ++i)
        if (reverse[i - 1].u == reverse[i].u) return false;
    return reverse[0].u >= 0x80;
}
static_assert(reverse_unique(), "each glyph beyond ASCII belongs to one code");
static_assert(ascii_of[256] == 0 && sizeof(ascii_of) == 257, "one ASCII character per code");

} // namespace

char32_t cp437_unicode(uint8_t c) {
    return glyphs[c];
}

int cp437_from_unicode(char32_t u) {
    if (u < 0x80) return int(u);
    unsigned lo = 0, hi = rev_count;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (reverse[mid].u < u)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < rev_count && reverse[lo].u == u) return reverse[lo].c;
    return -1;
}

char cp437_ascii(uint8_t c) {
    return ascii_of[c];
}

int cp437_utf8(uint8_t c, char out[4]) {
    char32_t u = glyphs[c];
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (u >> 12));
    out[1] = char(0x80 | ((u >> 6) & 0x3F));
    out[2] = char(0x80 | (u & 0x3F));
    return 3;
}

} // namespace term
