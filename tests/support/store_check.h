// The text store's own consistency, for tests that drive it hard: the
// block chain, the marks, and the bytes from the start to the end byte.
#pragma once

#include <string>

namespace test {

// "" when the store is sound, else what is wrong with it.
std::string store_fault();

} // namespace test
