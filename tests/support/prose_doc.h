// The document of the whole-program benchmark's Ctrl-End figure, shared with
// the tests of the walk to the end: paragraphs of one prose text cut at
// differing places and of differing length, so that no two screens repeat.
#pragma once

#include <cstddef>
#include <string>

namespace test {

inline const char prose[] =
    "The quick brown fox jumps over the lazy dog while the committee reviews the minutes of "
    "the last meeting, and everyone agrees that the letters should go out before Friday so "
    "that the customers hear of the new prices from us first. ";

// About size bytes of paragraphs (CR LF ends), then the end byte 1Ah.
inline std::string prose_doc(std::size_t size) {
    std::string text;
    for (int n = 1; text.size() < size; ++n) {
        text += "Item " + std::to_string(n) + ": ";
        text += std::string(prose).substr(std::size_t(n * 7) % 120);
        if (n % 3) text += prose;
        text += "\r\n";
    }
    return text + "\x1a";
}

} // namespace test
