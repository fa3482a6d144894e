// The code page 437 table against the system's CP437 converter, the width of
// every glyph, the reverse look-up and the UTF-8 encoder.
#include "term/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cuchar>
#include <cwchar>
#include <iconv.h>

namespace {

// The code point iconv gives for one CP437 byte, 0 when it cannot convert.
char32_t iconv_cp437(uint8_t c) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would take the four
    // bytes meant for the character.
    iconv_t cd = iconv_open("UTF-32LE", "CP437");
    if (cd == iconv_t(-1)) return 0;
    char in[1] = {char(c)};
    unsigned char out[4] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = 4;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // ol counts the free output bytes: a full UTF-32 character brings it from 4 down to 0.
    if (r == size_t(-1) || ol != 0) return 0;
    return char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(Cp437, PrintableRangeAgreesWithIconv) {
    // The codes below 0x20 and 0xFF are left to the next test, which compares a sample with glyphs
    // written by hand.
    for (unsigned c = 0x20; c <= 0xFE; ++c) {
        if (c == 0x7F) continue; // iconv gives DEL, the PC shows a house
        EXPECT_EQ(term::cp437_unicode(uint8_t(c)), iconv_cp437(uint8_t(c)))
            << "code " << std::hex << c;
    }
}

TEST(Cp437, ControlCodesShowPcGlyphs) {
    struct row {
        uint8_t c;
        char32_t u;
    };
    const row rows[] = {{0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x0E, U'♫'},
                        {0x10, U'►'}, {0x14, U'¶'}, {0x15, U'§'}, {0x1A, U'→'}, {0x1B, U'←'},
                        {0x1E, U'▲'}, {0x1F, U'▼'}, {0x7F, U'⌂'}, {0x00, U' '}, {0xFF, 0xA0}};
    for (const row& r : rows)
        EXPECT_EQ(term::cp437_unicode(r.c), r.u) << "code " << int(r.c);
}

TEST(Cp437, EveryGlyphIsOneColumnWide) {
    // wcwidth goes by LC_CTYPE, and in the "C" locale it would refuse glyphs beyond ASCII. The
    // locale belongs to the whole process, hence the return to "C" at the end.
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(wcwidth(wchar_t(term::cp437_unicode(uint8_t(c)))), 1) << "code " << std::hex << c;
    setlocale(LC_CTYPE, "C");
}

TEST(Cp437, ReverseLookupInvertsTheTable) {
    // Starts at 1 because code 0 shows a space, and a space leads back to 0x20.
    for (unsigned c = 1; c < 256; ++c)
        EXPECT_EQ(term::cp437_from_unicode(term::cp437_unicode(uint8_t(c))), int(c))
            << "code " << c;
    EXPECT_EQ(term::cp437_from_unicode(U'é'), 0x82);
    EXPECT_EQ(term::cp437_from_unicode(U'β'), 0xE1); // look-alike of sharp s
    EXPECT_EQ(term::cp437_from_unicode(U'A'), 'A');
    // Characters without a code give -1, up to 0x110000, which is one past the last Unicode code
    // point.
    EXPECT_EQ(term::cp437_from_unicode(U'€'), -1);
    EXPECT_EQ(term::cp437_from_unicode(U'ő'), -1);
    EXPECT_EQ(term::cp437_from_unicode(0x1F600), -1);
    EXPECT_EQ(term::cp437_from_unicode(0x110000), -1);
}

TEST(Cp437, Utf8EncodingMatchesTheGlyph) {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (unsigned c = 0; c < 256; ++c) {
        char out[4] = {};
        int n = term::cp437_utf8(uint8_t(c), out);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 3);
        std::mbstate_t st{};
        char32_t back = 0;
        // mbrtoc32 returns the bytes it used, but 0 for a NUL. Code 0 still passes, since its
        // glyph is a space and takes one byte.
        EXPECT_EQ(mbrtoc32(&back, out, size_t(n), &st), size_t(n)) << "code " << c;
        EXPECT_EQ(back, term::cp437_unicode(uint8_t(c))) << "code " << c;
    }
    setlocale(LC_CTYPE, "C");
}

TEST(Cp437, AsciiFallbackIsPrintable) {
    for (unsigned c = 0; c < 256; ++c) {
        char a = term::cp437_ascii(uint8_t(c));
        EXPECT_GE(a, 0x20) << "code " << c;
        EXPECT_LE(a, 0x7E) << "code " << c;
        // 0x7F is left out because it shows a house and needs a substitute like the other glyphs.
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(a, char(c));
        }
    }
    // An accented letter loses its accent; line pieces become "-", "|" and "+", and the full block
    // "#".
    EXPECT_EQ(term::cp437_ascii(0x82), 'e');
    EXPECT_EQ(term::cp437_ascii(0xC4), '-');
    EXPECT_EQ(term::cp437_ascii(0xBA), '|');
    EXPECT_EQ(term::cp437_ascii(0xC9), '+');
    EXPECT_EQ(term::cp437_ascii(0xDB), '#');
}

} // namespace
