// iconv's transliteration follows the LC_CTYPE locale, and the program never
// sets one, so the conversion runs under C.UTF-8 (or the environment's
// locale) through uselocale, which changes this thread only.
#include "platform/translit.h"

#include <cstring>
#include <iconv.h>
#include <locale.h>

namespace platform {

namespace {

// The conversion, opened on first use and kept for the run: its locale, its
// descriptor and whether opening was tried; written by platform/translit.cpp only.
struct Translit {
    locale_t locale = nullptr;
    iconv_t cd = iconv_t(-1);
    bool tried = false;
};
Translit translit;

bool translit_open() {
    if (translit.tried) return translit.cd != iconv_t(-1);
    translit.tried = true;
    translit.locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!translit.locale) translit.locale = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (!translit.locale) return false;
    locale_t old = uselocale(translit.locale);
    translit.cd = iconv_open("ASCII//TRANSLIT", "UTF-32LE");
    uselocale(old);
    return translit.cd != iconv_t(-1);
}

} // namespace

int translit_ascii(char32_t u, char* out, int max) {
    if (max <= 0) return 0;
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || !translit_open()) return 0;
    char in[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), 0};
    char buf[32];
    char* inp = in;
    char* outp = buf;
    size_t in_left = sizeof in, out_left = sizeof buf;
    locale_t old = uselocale(translit.locale);
    iconv(translit.cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(translit.cd, &inp, &in_left, &outp, &out_left);
    uselocale(old);
    int n = int(outp - buf);
    if (r == size_t(-1) || in_left != 0) return 0;
    // A lone "?" is iconv's mark for a character it could not transliterate.
    if (n == 1 && buf[0] == '?') return 0;
    if (n > max) n = max;
    std::memcpy(out, buf, size_t(n));
    return n;
}

} // namespace platform
