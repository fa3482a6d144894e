/*
 * Loads bytes into the global text store and reads them back, either by walking the byte chain or
 * by moving the store's cursor cell by cell. The cell helpers borrow work_pos, so each one puts it
 * back and calls get_char again, which also brings work_attr back in line with it.
 */
#include "support/textdoc.h"

#include "platform/near_heap.h"

namespace textdoc {

using text::Pos;

void load(std::string_view bytes) {
    if (!text::store_ready()) platform::near_heap_init();
    text::set_buf();
    text::null_buf();
    text::work_pos = text::marks[text::doc_start];
    for (char c : bytes)
        text::insert_byte(static_cast<uint8_t>(c));
    // Steps over the leading LF, so the marks set below land on the first document cell.
    text::work_pos = text::text_base;
    text::get_char();
    text::next_char();
    for (Pos& m : text::marks)
        m = text::work_pos;
}

namespace {

std::string collect(Pos from, bool stop_at_end, bool attrs) {
    std::string out;
    Pos p = from;
    for (;;) {
        const uint8_t b = text::byte_at(p);
        if (b != text::ch_free && (attrs || !(b & text::attr_flag))) out += char(b);
        if (stop_at_end && b == text::ch_end) break;
        const Pos q = p;
        text::next_byte(p);
        // next_byte leaves p unchanged at the end of the chain, which is how raw() stops.
        if (p == q) break;
    }
    return out;
}

} // namespace

std::string text() {
    return collect(text::marks[text::doc_start], true, true);
}
std::string plain() {
    return collect(text::marks[text::doc_start], true, false);
}
std::string raw() {
    return collect(text::text_base, false, true);
}

Pos cell_pos(unsigned n) {
    const Pos keep = text::work_pos;
    text::work_pos = text::marks[text::doc_start];
    text::get_char();
    for (unsigned i = 0; i < n; ++i)
        text::next_char();
    const Pos p = text::work_pos;
    text::work_pos = keep;
    text::get_char();
    return p;
}

unsigned char char_at(Pos p) {
    const Pos keep = text::work_pos;
    text::work_pos = p;
    const uint8_t c = text::get_char();
    text::work_pos = keep;
    text::get_char();
    return c;
}

unsigned char attr_at(Pos p) {
    const Pos keep = text::work_pos;
    text::work_pos = p;
    text::get_char();
    const uint8_t a = text::work_attr;
    text::work_pos = keep;
    text::get_char();
    return a;
}

} // namespace textdoc
