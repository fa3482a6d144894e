// The text store: the document as a doubly linked chain of 256-byte blocks
// in one near-heap allocation. Every block begins at an address whose low
// byte is 0 and holds two link words (prev, next; 0 at the chain ends) and
// 252 data bytes; a block not in use is all zeros, links included.
// Data bytes are text bytes or free bytes (00h, skipped by every reader);
// the first 1Ah ends the text. The marks keep designating their cells while
// bytes move; only the operations below change the store.
#pragma once

#include <cstdint>

#include "platform/near_heap.h"

namespace text {

// A position: a 16-bit address in the data segment (platform::data_seg).
using Pos = uint16_t;

// Text bytes.
constexpr uint8_t ch_free = 0x00;       // free byte, skipped by readers
constexpr uint8_t ch_tab = 0x09;        // tab
constexpr uint8_t ch_lf = 0x0A;         // line end (soft line end)
constexpr uint8_t ch_format = 0x0B;     // format-line marker
constexpr uint8_t ch_cr = 0x0D;         // hard return
constexpr uint8_t ch_end = 0x1A;        // end of text
constexpr uint8_t ch_hard_space = 0x1D; // hard space
constexpr uint8_t attr_flag = 0x80;     // bit 7: attribute byte of the next character

// Print attribute bits of an attribute byte (with attr_flag).
constexpr uint8_t attr_bold = 0x08;
constexpr uint8_t attr_undl = 0x01;
constexpr uint8_t attr_syll = 0x10; // a line may break before this character
constexpr uint8_t attr_user[4] = {0x20, 0x40, 0x02, 0x04};

// Block geometry.
constexpr uint16_t block_size = 256;
constexpr uint8_t block_first = 0x04; // offset of the first data byte
constexpr uint8_t block_last = 0xFF;  // offset of the last data byte
constexpr uint16_t block_text = 252;  // data bytes per block
constexpr uint16_t map_words = 16;    // block_map: 16 words, one bit per block number

// The store's geometry and state: the heap allocation (text_buf, 0 when
// there is none), the first data byte of block 0 (text_base, low byte 04h),
// the blocks in use (block 0 included) and the limit (a new block can be had
// while blocks_used <= blocks_max); then the store's own bookkeeping: the
// block map (bit 8000h >> n % 16 of word n / 16: block n taken), the blocks
// that fit the allocation (numbers at or above it do not exist), gen, which
// changes whenever the store is made or emptied so that a compaction pass
// interrupted by a hot key that reloads the document does not go on, and
// known_full, set when a gathering found no free byte at all (any byte freed
// since, or a new store, clears it, so a full store refuses at once).
// Written by text/store.cpp only; the others read the geometry, the store's
// tests also the map.
struct Store {
    Pos text_buf = 0;
    Pos text_base = 0;
    uint16_t blocks_used = 0;
    uint16_t blocks_max = 0;
    uint16_t block_map[map_words] = {};
    uint16_t block_count = 0;
    uint32_t gen = 0;
    bool known_full = false;
};
extern Store store;

// A walk through the text: a position and the cell last read there. The
// code that walks owns its cursor and passes it to the reading, stepping
// and editing operations below; a mark keeps a position across edits, a
// cursor does not (set it again from a mark before using it).
struct Cursor {
    Pos pos = 0;
    uint8_t ch = 0;   // character of the cell at pos
    uint8_t attr = 0; // its attribute byte, 0 when it has none
};

// 1 once the text was changed since it was emptied, loaded or saved: the
// text a hang-up rescues. One flag outside the record above, because the
// store never writes it: commands/edit_loop.cpp sets it after an edit,
// docs/ clears it on a load or a save, and print/job.cpp clears it when it
// replaces the text and puts it back after reloading a chained document.
extern uint8_t text_changed;

// The marks: text::marks[text::edit_pos] and so on.
enum Mark : uint8_t {
    edit_pos,  // the cell under the editor's cursor
    doc_start, // the first cell of the document
    top_line,  // start of the line on the window's top row
    pen_line,  // start of the line on the row above the editing line
    line_pos,  // start of the line on the editing line
    lay_pos,   // the line layout's scanning position
    next_line, // start of the line after the one last laid out
    ruler_pos, // the line whose ruler is being read or restored
    save_pos,  // a position saved across a ruler read or a search
    block_pos, // the first cell of a text block whose beginning is marked
    block_end, // the cell after a text block being written or cut
    mark_count
};
// The marks table stays a plain array indexed by Mark rather than a record:
// the store moves every mark with its bytes, and each mark has its own
// writers above it (edit_pos to next_line and ruler_pos the editor's window,
// cursor and layout; save_pos, block_pos and block_end the editor's commands
// and printing; doc_start the document loader).
extern Pos marks[mark_count];

// Reading the data segment. store_bytes()[p] is the byte at p, for readers
// that scan the bytes of a block in place.
inline const uint8_t* store_bytes() {
    return platform::data_seg;
}
uint8_t byte_at(Pos p);
inline Pos block_of(Pos p) {
    return Pos(p & 0xFF00);
}
inline uint8_t offset_of(Pos p) {
    return uint8_t(p & 0xFF);
}
// The byte at p becomes free (the marks on it then read the next cell).
void free_byte(Pos p);

// 1 when a store exists (the last set_buf succeeded).
uint16_t store_ready();

// What set_buf did: ok non-zero when a store was made; free_error when the
// old allocation could not be released (a new one was made all the same);
// too_small when the heap could not hold a store, otherwise a failure of ok
// is the allocation itself failing. The caller shows the messages.
struct Made {
    uint16_t ok = 0;
    bool free_error = false;
    bool too_small = false;
};

// Store life. set_buf releases the old store and makes one as large as the
// heap allows (no store when it fails). null_buf empties it: LF and three
// 1Ah from text_base, doc_start on the first 1Ah, every block but block 0
// free. Without a store it does nothing.
Made set_buf();
void null_buf();

// Reading and stepping; each leaves c.ch and c.attr describing the cell
// reached. get_char reads past free bytes at c.pos without moving.
uint8_t get_char_over_gaps(Cursor& c);
inline uint8_t get_char(Cursor& c) {
    // Most cells are a character byte alone where the cursor stands.
    const uint8_t ch = platform::data_seg[c.pos];
    if (ch != ch_free && !(ch & attr_flag)) {
        c.attr = 0;
        c.ch = ch;
        return ch;
    }
    return get_char_over_gaps(c);
}
// Step p one byte, following the links at block ends; p stays put at either
// end of the chain.
void next_byte(Pos& p);
void prev_byte(Pos& p);
// next_char also steps over an end byte (onto the next one); it stays on the
// last non-free byte of the chain. prev_char does nothing at text_base, and
// keeps c.pos when only free bytes lie back to doc_start.
uint8_t next_char_over_gaps(Cursor& c);
inline uint8_t next_char(Cursor& c) {
    // Most steps go from one plain character to the next in the same block:
    // that step is made here, every other one by the general walk.
    const Pos p = c.pos;
    if (offset_of(p) != block_last) {
        const uint8_t a = platform::data_seg[p];
        const uint8_t b = platform::data_seg[Pos(p + 1)];
        if (a != ch_free && !(a & attr_flag) && b != ch_free && !(b & attr_flag)) {
            c.pos = Pos(p + 1);
            c.attr = 0;
            c.ch = b;
            return b;
        }
    }
    return next_char_over_gaps(c);
}
uint8_t prev_char(Cursor& c);
// The start of the line after the one that starts at p: from p, next_char
// until a line end or 1Ah is read, then over the line end; c is left as
// those steps leave it.
Pos line_after(Cursor& c, Pos p);

// What an insertion did: done when the bytes went in; full (or no_store) when
// nothing went in and the text is unchanged; map_fault when on the way the
// block map had no block although the counters allowed one (a store that is
// not sound). The caller shows the messages.
struct Insert {
    enum Status : uint8_t { done, full, no_store };
    Status status = done;
    bool map_fault = false;
    explicit operator bool() const { return status == done; }
};

// Changing the text at c.pos. insert_byte puts b just before the cell at
// c.pos; c.pos and every mark keep designating their cells. With no block
// free, the free bytes of every block are first gathered in front of that
// cell, so the store is full only when no byte of it is free.
Insert insert_byte(Cursor& c, uint8_t b);
// Inserts the cell {attr, ch} before the cell at c.pos (attr 0: no
// attribute byte). When the store was full nothing is inserted (an
// attribute byte already placed is taken back).
Insert insert_cell(Cursor& c, uint8_t attr, uint8_t ch);
// Overwrites the cell at c.pos with c.ch and c.attr; adding an attribute
// leaves c.pos on the cell's character byte. Never touches 1Ah. Adding an
// attribute inserts a byte, which a full store refuses.
Insert put_cell(Cursor& c);
// Removes the cell at c.pos; c.pos and the marks on it move to the
// following cell. Never removes 1Ah.
void delete_cell(Cursor& c);

// Mark maintenance. dir 1 adds n, dir 0 subtracts n; lo == hi changes the
// marks equal to lo, otherwise those in [lo, hi).
void adjust_marks(uint16_t dir, uint16_t n, Pos lo, Pos hi);
// Every mark equal to old_pos becomes new_pos.
void move_marks(Pos old_pos, Pos new_pos);

// Loading a document image into an emptied store, from text_base on: a
// Fill is how far the text has come. fill_put copies n bytes (no more than
// the block has left) behind those put; fill_next chains a new block behind
// the full one, false when none can be had. fill_end ends the text there:
// the rest of the block is freed and the three end bytes follow, those that
// do not fit in a new block when one can be had. fill_cut ends a text cut
// short instead: the end bytes go over the block's last three data bytes.
struct Fill {
    Pos blk = 0;
    uint16_t used = 0;
};
Fill fill_start();
void fill_put(Fill& f, const uint8_t* bytes, uint16_t n);
bool fill_next(Fill& f);
void fill_end(Fill& f);
void fill_cut(Fill& f);

// The caller's stop test for an interruptible pass: test(ctx) is asked
// before the first byte step and then once every `every` steps (every step
// when 0); true ends the pass.
struct StopTest {
    bool (*test)(void* ctx);
    void* ctx;
    uint16_t every;
};

// What a compaction pass did: done 1 when it reached the end of the text, 0
// when the stop test (or a store remade meanwhile) ended it. first_block: a
// release found the chain leading into block 0 and did not release;
// ptrs_met: the reading and writing positions met. The caller shows these.
struct Comp {
    uint16_t done = 1;
    bool first_block = false;
    bool ptrs_met = false;
};

// One interruptible compaction pass from text_base. The text reads the same
// after every byte it moves.
Comp text_comp(const StopTest& stop);

} // namespace text
