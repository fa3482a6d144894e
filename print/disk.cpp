/*
 * Writes a print image in pieces and reports success only if each write and the close succeed.
 */
#include "print/disk.h"

#include "platform/dos_files.h"

namespace print {

uint16_t print_to_disk(const char* name, const uint8_t* bytes, std::size_t n) {
    const int h = platform::dos_create(name, 0);
    if (h < 0) return 0;
    bool ok = true;
    while (ok && n > 0) {
        // A piece must fit 16 bits: 70000 bytes go as 32768, 32768 and 4464.
        const uint16_t part = n > 0x8000 ? uint16_t(0x8000) : uint16_t(n);
        ok = platform::dos_write(h, bytes, part) == part;
        bytes += part;
        n -= part;
    }
    const bool closed = platform::dos_close(h) == 0;
    return ok && closed ? 1 : 0;
}

} // namespace print
