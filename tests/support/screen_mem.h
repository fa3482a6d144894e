// Reading console-mode screen memory in tests: cells by column and row, runs
// of characters, and rows as text with trailing blanks cut.
#pragma once

#include "term/video.h"

#include <cstdint>
#include <string>

namespace test {

inline uint8_t char_at(int col, int row) {
    return term::video_mem[(row * 80 + col) * 2];
}
inline uint8_t attr_at(int col, int row) {
    return term::video_mem[(row * 80 + col) * 2 + 1];
}

// n characters of a row from col, as stored.
inline std::string text_at(int col, int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char(char_at(col + i, row));
    return s;
}

inline std::string row_text(int row) {
    std::string s = text_at(0, row, 80);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

} // namespace test
