// The print-image file: where the bytes of a job printed to disk go.
#pragma once

#include <cstddef>
#include <cstdint>

namespace print {

// Writes the whole print image into the file name (created or replaced).
// 1 when every byte is on disk and the file is closed.
uint16_t print_to_disk(const char* name, const uint8_t* bytes, std::size_t n);

} // namespace print
