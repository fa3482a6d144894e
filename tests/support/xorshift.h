// A seeded xorshift generator for tests that want the same random cases on
// every run.
#pragma once

#include <cstdint>

namespace test {

struct Xorshift {
    uint64_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

} // namespace test
