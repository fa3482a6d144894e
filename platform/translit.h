// Transliteration to ASCII through the C library's iconv (//TRANSLIT), with
// the rules of a UTF-8 locale whatever the program's own locale is: accented
// letters give their base letter, typographic punctuation its plain form.
#pragma once

namespace platform {

// Writes the ASCII form of u (at most max bytes) to out and returns its
// length; 0 when u has none or the conversion is not available. Code points
// below 80h give themselves.
int translit_ascii(char32_t u, char* out, int max);

} // namespace platform
