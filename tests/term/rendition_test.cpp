// The PC's colours in the 256-colour palette: each of the 16 to the nearest
// colour of the xterm cube (levels 0, 95, 135, 175, 215, 255) or grey ramp
// (8 to 238 in steps of 10), worked out by hand.
#include "term/rendition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// PC colour order: black, blue, green, cyan, red, magenta, brown, grey, then
// the bright ones. The greys land on the ramp (168 and 88), brown on
// (175, 95, 0), the rest on the cube's own corners and levels.
constexpr int nearest[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};

TEST(Rendition, EachPcColourIsItsNearestXterm256Colour) {
    term::renditions_use(term::Palette::xterm256, 0);
    for (int c = 0; c < 16; ++c) {
        const std::string fg = "38;5;" + std::to_string(nearest[c]);
        EXPECT_EQ(std::string(term::sgr_full(uint8_t(c))), "\033[0;" + fg + ";48;5;16m")
            << "colour " << c;
        EXPECT_EQ(term::xterm256_of(term::pc_rgb[c]), nearest[c]) << "colour " << c;
    }
    // Backgrounds use the first eight, blink stays a rendition of its own.
    for (int b = 0; b < 8; ++b) {
        const std::string bg = "48;5;" + std::to_string(nearest[b]);
        EXPECT_EQ(std::string(term::sgr_full(uint8_t(0x80 | b << 4 | 0x0F))),
                  "\033[0;5;38;5;231;" + bg + "m")
            << "background " << b;
    }
}

TEST(Rendition, ColoursBetweenLevelsGoToTheNearerOne) {
    struct Case {
        uint32_t rgb;
        int index;
    } cases[] = {
        {0x737373, 243}, // 115: grey 118 (ramp 243) before the cube's 95 and 135
        {0x730000, 52},  // 115 red alone: as near 95 as 135, and the first wins
        {0x760000, 88},  // 118: 135 (level 2) is nearer than 95
        {0x030303, 16},  // nearer the cube's black than the ramp's 8
        {0x050505, 232}, // nearer the ramp's 8
        {0xFF0000, 196},
    };
    for (const Case& k : cases)
        EXPECT_EQ(term::xterm256_of(k.rgb), k.index) << std::hex << k.rgb;
}

} // namespace
