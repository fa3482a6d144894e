// Catching the bytes ANSI mode sends: install catch_ansi as term::backend.ansi_sink;
// take_ansi returns what was sent since its last call.
#pragma once

#include "term/ansi_stream.h"

#include <cstddef>
#include <string>

namespace test {

inline std::string ansi_sent;

inline void catch_ansi(const char* s, std::size_t n) {
    ansi_sent.append(s, n);
}

inline std::string take_ansi() {
    term::ansi_flush();
    std::string s;
    s.swap(ansi_sent);
    return s;
}

} // namespace test
