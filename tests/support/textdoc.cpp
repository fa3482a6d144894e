/*
 * Builds a small document in the global text store and reads it back, either as bytes by walking
 * the block chain or as cells through the shared cursor editor::work. load must come first, since
 * the readers start from the marks and text_base it leaves. The cell readers borrow that cursor
 * and put it back.
 */
#include "support/textdoc.h"

#include "editor/cursor.h"
#include "platform/near_heap.h"

namespace textdoc {

using text::Pos;

void load(std::string_view bytes) {
    if (!text::store_ready()) platform::near_heap_init();
    text::set_buf();
    text::null_buf();
    editor::work.pos = text::marks[text::doc_start];
    for (char c : bytes)
        text::insert_byte(editor::work, static_cast<uint8_t>(c));
    // From text_base, one step passes the leading LF, so all marks land on the document's first
    // cell.
    editor::work.pos = text::store.text_base;
    text::get_char(editor::work);
    text::next_char(editor::work);
    for (Pos& m : text::marks)
        m = editor::work.pos;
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
        // next_byte leaves p unchanged at the end of the chain; raw() stops only here, as it reads
        // past 1Ah.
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
    return collect(text::store.text_base, false, true);
}

Pos cell_pos(unsigned n) {
    const Pos keep = editor::work.pos;
    editor::work.pos = text::marks[text::doc_start];
    text::get_char(editor::work);
    for (unsigned i = 0; i < n; ++i)
        text::next_char(editor::work);
    const Pos p = editor::work.pos;
    editor::work.pos = keep;
    // Restoring pos alone would leave work.attr describing the other cell; get_char loads it
    // again.
    text::get_char(editor::work);
    return p;
}

unsigned char char_at(Pos p) {
    const Pos keep = editor::work.pos;
    editor::work.pos = p;
    const uint8_t c = text::get_char(editor::work);
    editor::work.pos = keep;
    text::get_char(editor::work);
    return c;
}

unsigned char attr_at(Pos p) {
    const Pos keep = editor::work.pos;
    editor::work.pos = p;
    text::get_char(editor::work);
    const uint8_t a = editor::work.attr;
    editor::work.pos = keep;
    text::get_char(editor::work);
    return a;
}

} // namespace textdoc
