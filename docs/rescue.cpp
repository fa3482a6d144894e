#include "docs/rescue.h"

#include "core/settings.h"
#include "platform/rescue.h"
#include "term/tty.h"
#include "text/store.h"

namespace docs {

using core::settings;

namespace {

// The document name the rescue was last prepared for and the buffer the text
// leaves through (static, as rescue_text may run inside a signal handler);
// written by docs/rescue.cpp only.
struct Rescue {
    char tracked_name[sizeof settings.doc_name] = {1}; // never a real name: the first call prepares
    uint8_t chunk[512];
};
Rescue rescue;

bool same_name(const char* a, const char* b) {
    for (unsigned i = 0; i < sizeof settings.doc_name; ++i) {
        if (a[i] != b[i]) return false;
        if (!a[i]) return true;
    }
    return true;
}

// The first non-free byte at or after p; p stays when the chain ends.
text::Pos skip_free(text::Pos p) {
    for (unsigned guard = 0; guard < 0x10000u && text::byte_at(p) == text::ch_free; ++guard) {
        text::Pos n = p;
        text::next_byte(n);
        if (n == p) break;
        p = n;
    }
    return p;
}

} // namespace

void rescue_track() {
    if (same_name(rescue.tracked_name, settings.doc_name)) return;
    for (unsigned i = 0; i < sizeof rescue.tracked_name; ++i)
        rescue.tracked_name[i] = settings.doc_name[i];
    platform::rescue_prepare(settings.doc_name);
}

void rescue_text() {
    platform::rescue_unlock();
    if (!text::store_ready() || !text::text_changed) return;
    text::Pos p = skip_free(text::marks[text::doc_start]);
    if (text::byte_at(p) == text::ch_end) return;
    char where[platform::rescue_path_size];
    const int fd = platform::rescue_open(where, sizeof where);
    bool ok = fd >= 0;
    // The bytes as write_doc writes them: from the buffer start, free bytes
    // left out, a leading LF only before a format line, up to the end byte.
    p = skip_free(text::store.text_base);
    if (text::byte_at(p) == text::ch_lf) {
        text::Pos n = p;
        text::next_byte(n);
        n = skip_free(n);
        if (n != p && text::byte_at(n) != text::ch_format) p = n;
    }
    unsigned len = 0;
    for (unsigned guard = 0; ok && guard < 0x10000u; ++guard) {
        const uint8_t b = text::byte_at(p);
        if (b == text::ch_end) break;
        if (b != text::ch_free) {
            rescue.chunk[len++] = b;
            if (len == sizeof rescue.chunk) {
                ok = platform::rescue_put(fd, rescue.chunk, len);
                len = 0;
            }
        }
        text::Pos n = p;
        text::next_byte(n);
        if (n == p) break;
        p = n;
    }
    if (ok && len) ok = platform::rescue_put(fd, rescue.chunk, len);
    if (fd >= 0) ok = platform::rescue_close(fd) && ok;
    if (!ok) {
        // A file without the whole text would only mislead: it goes.
        if (fd >= 0) platform::rescue_discard(where);
        where[0] = 0;
    }
    term::tty_restore();
    platform::rescue_say(where);
}

} // namespace docs
