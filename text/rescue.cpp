// A chain that a fault left broken must not trap the walk: every step is
// bounded, and a step that does not move ends it.
#include "text/rescue.h"

#include "platform/rescue.h"
#include "text/store.h"

namespace text {

namespace {

// The first non-free byte at or after p; p stays when the chain ends.
Pos skip_free(Pos p) {
    for (unsigned guard = 0; guard < 0x10000u && byte_at(p) == ch_free; ++guard) {
        Pos n = p;
        next_byte(n);
        if (n == p) break;
        p = n;
    }
    return p;
}

} // namespace

int rescue_store(char* where, unsigned where_size) {
    if (!store_ready() || !text_changed) return 0;
    Pos p = skip_free(marks[doc_start]);
    if (byte_at(p) == ch_end) return 0;
    const int fd = platform::rescue_open(where, where_size);
    bool ok = fd >= 0;
    // The bytes as write_doc writes them: from the buffer start, free bytes
    // left out, a leading LF only before a format line, up to the end byte.
    p = skip_free(store.text_base);
    if (byte_at(p) == ch_lf) {
        Pos n = p;
        next_byte(n);
        n = skip_free(n);
        if (n != p && byte_at(n) != ch_format) p = n;
    }
    uint8_t chunk[512]; // the text leaves in pieces of this size
    unsigned len = 0;
    for (unsigned guard = 0; ok && guard < 0x10000u; ++guard) {
        const uint8_t b = byte_at(p);
        if (b == ch_end) break;
        if (b != ch_free) {
            chunk[len++] = b;
            if (len == sizeof chunk) {
                ok = platform::rescue_put(fd, chunk, len);
                len = 0;
            }
        }
        Pos n = p;
        next_byte(n);
        if (n == p) break;
        p = n;
    }
    if (ok && len) ok = platform::rescue_put(fd, chunk, len);
    if (fd >= 0) ok = platform::rescue_close(fd) && ok;
    if (!ok) {
        // A file without the whole text would only mislead: it goes.
        if (fd >= 0) platform::rescue_discard(where);
        where[0] = 0;
    }
    return 1;
}

} // namespace text
