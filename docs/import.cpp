// The import converts as it reads, 512 bytes at a time, and inserts the
// document bytes before the empty document's end byte, so the store holds
// exactly what loading the converted file would have given.
#include "docs/import.h"

#include "docs/docfile.h"
#include "platform/dos_files.h"
#include "term/key_decode.h"
#include "term/keyboard.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/char_notice.h"
#include "ui/message.h"
#include "ui/store_messages.h"

namespace docs {

namespace {

constexpr unsigned chunk = 512;

// A UTF-8 character being collected across reads.
struct utf8_in {
    uint8_t bytes[4];
    uint8_t len, need;
};

struct importer {
    text::Cursor at; // the text goes in before its cell
    utf8_in utf{};
    bool full = false;
    uint32_t changed = 0, dropped = 0; // characters brought to a plain form, left out

    void put(uint8_t b) {
        if (!full && !ui::report(text::insert_byte(at, b))) full = true;
    }
    void put_char(char32_t u) {
        uint8_t plain[term::key_out_max];
        int n = term::key_plain_form(u, plain);
        ++(n ? changed : dropped);
        for (int i = 0; i < n; ++i)
            put(plain[i]);
    }
    // One byte of the file; control bytes other than LF and Tab, and bytes
    // that are no UTF-8, have no place in a document and are left out.
    void take(uint8_t b) {
        if (utf.need) {
            if (term::utf8_continues(utf.bytes, utf.len, b)) {
                utf.bytes[utf.len++] = b;
                if (--utf.need == 0) put_char(term::utf8_value(utf.bytes, utf.len));
                return;
            }
            utf.need = 0;
            ++dropped; // a character cut short
        }
        if (b == '\n') {
            put(text::ch_cr);
            put(text::ch_lf);
        } else if (b == '\t' || (b >= 0x20 && b < 0x7F)) {
            put(b);
        } else if (term::utf8_need(b)) {
            utf.bytes[0] = b;
            utf.len = 1;
            utf.need = uint8_t(term::utf8_need(b));
        } else {
            ++dropped;
        }
    }
};

uint16_t clamp16(uint32_t n) {
    return uint16_t(n > 0xFFFF ? 0xFFFF : n);
}

// Whether the store's text came from an import not yet saved as a document.
// Written by import_text (set) and import_done (cleared) only.
uint16_t import_pending = 0;

} // namespace

uint16_t imported() {
    return import_pending;
}

void import_done() {
    import_pending = 0;
}

uint16_t is_plain_text(const char* name) {
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    uint8_t buf[chunk];
    uint8_t prev = 0;
    uint32_t count = 0;
    // A document never ends in a line end without a CR, and its leading LF
    // stands only before a format line.
    bool text_sign = false, lead_lf = false;
    for (;;) {
        int n = platform::dos_read(h, buf, chunk);
        bool stop = n <= 0;
        for (int i = 0; i < n && !stop; ++i) {
            uint8_t b = buf[i];
            if (b == text::ch_cr) {
                platform::dos_close(h);
                return 0;
            }
            if (b == text::ch_end) { // a document ends at its first 1Ah
                stop = true;
                break;
            }
            if (b == '\n' && prev == '\n') text_sign = true; // an empty line
            if (b >= 0x80 && prev >= 0x80) text_sign = true; // UTF-8
            if (count == 1 && lead_lf && b != text::ch_format) text_sign = true;
            if (count == 0) lead_lf = b == '\n';
            prev = b;
            ++count;
        }
        if (stop) {
            platform::dos_close(h);
            if (n < 0) return 0;
            return text_sign || prev == '\n' ? 1 : 0;
        }
    }
}

uint16_t import_text(const char* name) {
    int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return 0;
    importer in{text::Cursor{text::marks[text::doc_start]}};
    uint16_t result = 1;
    uint8_t buf[chunk];
    for (;;) {
        int n = platform::dos_read(h, buf, chunk);
        if (n < 0) {
            ui::prompt("ERROR Reading FIle.");
            result = 0;
            break;
        }
        if (n == 0) break;
        for (int i = 0; i < n && !in.full; ++i)
            in.take(buf[i]);
        if (in.full) {
            ui::prompt("Document too large!");
            term::attention_tone();
            term::wait_key();
            result = 0;
            break;
        }
    }
    platform::dos_close(h);
    if (in.utf.need) ++in.dropped; // the file ended inside a character
    set_doc_start();
    for (uint8_t m = 0; m < text::mark_count; ++m)
        text::marks[m] = text::marks[text::doc_start];
    import_pending = 1;
    // What the document could not take as it was is said before it shows.
    if (in.changed || in.dropped) {
        ui::import_changed(clamp16(in.changed), clamp16(in.dropped));
        term::wait_key();
    }
    return result;
}

} // namespace docs
