#include "support/store_check.h"

#include <vector>

#include "editor/cursor.h"
#include "text/store.h"
#include "text/store_internals.h"

namespace test {

using text::Pos;

std::string store_fault() {
    if (!text::store_ready()) return "no store";
    // The block chain: every block in use, none twice, as many as counted.
    unsigned blocks = 0;
    std::vector<bool> seen(256, false);
    for (Pos b = text::block_of(text::store.text_base); b; b = text::link_next(b)) {
        const unsigned n = (b - text::block_of(text::store.text_base)) / text::block_size;
        if (n >= 256 || seen[n]) return "the chain runs into itself";
        seen[n] = true;
        if (!(text::store.block_map[n / 16] & (0x8000u >> (n % 16))))
            return "a chain block is free";
        if (++blocks > 256) return "the chain is too long";
    }
    if (blocks != text::store.blocks_used) return "blocks_used differs from the chain";
    // Every mark is in the chain, doc_start comes no later than the cursor,
    // and an attribute byte always stands before a character.
    for (unsigned m = 0; m < text::mark_count; ++m) {
        const Pos p = text::marks[m];
        const unsigned n =
            (text::block_of(p) - text::block_of(text::store.text_base)) / text::block_size;
        if (n >= 256 || !seen[n] || text::offset_of(p) < text::block_first)
            return "mark " + std::to_string(m) + " is outside the text";
    }
    Pos p = text::store.text_base;
    bool reached_start = false, reached_cursor = false, attr_before = false;
    for (unsigned steps = 0; steps < 0x10000; ++steps) {
        if (p == text::marks[text::doc_start]) reached_start = true;
        if (p == text::marks[text::edit_pos]) {
            if (!reached_start) return "the cursor lies before the document start";
            reached_cursor = true;
        }
        const uint8_t b = text::byte_at(p);
        if (b != text::ch_free) {
            if (attr_before && (b & 0x80)) return "two attribute bytes in a row";
            if (attr_before && b == text::ch_end) return "an attribute byte before the end";
            attr_before = (b & 0x80) != 0;
            if (b == text::ch_end) break;
        }
        Pos n = p;
        text::next_byte(n);
        if (n == p) return "the text has no end byte";
        p = n;
    }
    if (!reached_cursor) {
        // The cursor may stand on a free byte the walk passed over.
        const Pos kept = editor::work.pos;
        editor::work.pos = text::marks[text::edit_pos];
        const uint8_t c = text::get_char(editor::work);
        editor::work.pos = kept;
        text::get_char(editor::work);
        if (c != text::ch_end && !reached_start) return "the cursor is not in the text";
    }
    return "";
}

} // namespace test
