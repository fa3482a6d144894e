// The text store's blocks, reading, stepping and editing operations.
// Invariants: the chain runs from block 0 (never released) through the
// blocks in text order; behind the first 1Ah lie no text bytes (only end
// bytes, free bytes and line ends the layout puts there);
// marks designate the first byte of a cell; blocks not in use are all zero.
#include "text/store.h"

#include "text/history.h"
#include "text/store_internals.h"

#include <bit>
#include <cstring>

#include "core/trace.h"
#include "platform/near_heap.h"

namespace text {

Store store;
uint8_t text_changed = 0;
Pos marks[mark_count] = {};

namespace {

uint8_t* const seg = platform::data_seg;

constexpr uint16_t map_bit(uint16_t n) {
    return uint16_t(0x8000u >> (n % 16));
}

uint16_t rd16(Pos a) {
    return uint16_t(seg[a] | (seg[uint16_t(a + 1)] << 8));
}
void wr16(Pos a, uint16_t v) {
    seg[a] = uint8_t(v);
    seg[uint16_t(a + 1)] = uint8_t(v >> 8);
}

// Free runs are scanned eight bytes at a time: a word of free bytes is 0.
static_assert(std::endian::native == std::endian::little);

uint64_t load8(const uint8_t* b) {
    uint64_t w;
    std::memcpy(&w, b, sizeof w);
    return w;
}

// The offset of the first non-free byte of the block blk in [o, last], or
// last + 1 when all of them are free.
unsigned used_from(Pos blk, unsigned o, unsigned last) {
    const uint8_t* b = seg + blk;
    for (; o + 8 <= last + 1; o += 8)
        if (const uint64_t w = load8(b + o)) return o + unsigned(std::countr_zero(w)) / 8;
    while (o <= last && b[o] == ch_free)
        ++o;
    return o;
}

// The offset of the last non-free byte of the block blk in [first, o], or
// first - 1 when all of them are free.
int used_back(Pos blk, int o, int first) {
    const uint8_t* b = seg + blk;
    for (; o - 7 >= first; o -= 8)
        if (const uint64_t w = load8(b + o - 7)) return o - std::countl_zero(w) / 8;
    while (o >= first && b[o] == ch_free)
        --o;
    return o;
}

// The offset of the first line end or end byte of the block blk at or after
// o, or block_last + 1 when there is none.
unsigned line_end_from(Pos blk, unsigned o) {
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highs = ones * 0x80;
    const uint8_t* b = seg + blk;
    for (; o + 8 <= block_last + 1u; o += 8) {
        // A byte equal to ch is a zero byte of w ^ ch; the lowest one found
        // this way is exact.
        const uint64_t w = load8(b + o);
        const uint64_t lf = w ^ (ones * ch_lf);
        const uint64_t end = w ^ (ones * ch_end);
        const uint64_t hit = (((lf - ones) & ~lf) | ((end - ones) & ~end)) & highs;
        if (hit) return o + unsigned(std::countr_zero(hit)) / 8;
    }
    while (o <= block_last && b[o] != ch_lf && b[o] != ch_end)
        ++o;
    return o;
}

// One byte forward or back along the chain; false (p unchanged) at its ends.
bool step_fwd(Pos& p) {
    if (offset_of(p) != block_last) {
        ++p;
        return true;
    }
    Pos n = link_next(block_of(p));
    if (!n) return false;
    p = Pos(n + block_first);
    return true;
}

bool step_back(Pos& p) {
    if (offset_of(p) != block_first) {
        --p;
        return true;
    }
    Pos b = link_prev(block_of(p));
    if (!b) return false;
    p = Pos(b + block_last);
    return true;
}

// Moves p onto the first non-free byte at or after it; false (p unchanged)
// when only free bytes follow to the end of the chain.
bool skip_free_run(Pos& p) {
    for (Pos blk = block_of(p), o = offset_of(p);;) {
        const unsigned u = used_from(blk, o, block_last);
        if (u <= block_last) {
            p = Pos(blk + u);
            return true;
        }
        blk = link_next(blk);
        if (!blk) return false;
        o = block_first;
    }
}

// The readers step over a cell at every character: the test for a text byte
// stays inline, the walk over a free run does not.
inline bool skip_free(Pos& p) {
    return seg[p] != ch_free || skip_free_run(p);
}

// The first non-free byte after p (p itself when there is none).
Pos next_used(Pos p) {
    Pos q = p;
    if (!step_fwd(q)) return p;
    return skip_free(q) ? q : p;
}

// Moves p onto the last non-free byte before it; false (p unchanged) when
// only free bytes lie before it back to the start of the chain.
bool prev_used(Pos& p) {
    Pos q = p;
    if (!step_back(q)) return false;
    for (;;) {
        const Pos blk = block_of(q);
        const int u = used_back(blk, offset_of(q), block_first);
        if (u >= block_first) {
            p = Pos(blk + u);
            return true;
        }
        const Pos b = link_prev(blk);
        if (!b) return false;
        q = Pos(b + block_last);
    }
}

// The last position of the chain.
Pos chain_last(Pos p) {
    Pos b = block_of(p);
    for (Pos n; (n = link_next(b)) != 0;)
        b = n;
    return Pos(b + block_last);
}

// The marks on the k bytes from `from` follow them to `to` (both runs inside
// one block each).
void shift_marks(Pos from, uint16_t k, Pos to) {
    for (Pos& m : marks)
        if (m >= from && uint32_t(m) < uint32_t(from) + k) m = Pos(to + (m - from));
}

// Block b, all free, leaves the chain between pred and succ and goes back to
// the pool; a mark left on it (on a free byte, reading the next cell) goes
// to cell.
void unlink_free(Pos b, Pos pred, Pos succ, Pos cell) {
    set_link_next(pred, succ);
    set_link_prev(succ, pred);
    set_link_prev(b, 0);
    set_link_next(b, 0);
    for (Pos& m : marks)
        if (block_of(m) == b) m = cell;
    free_block(b);
}

// Free bytes of the chain moved to just before the cell at csr.pos: the
// bytes before it move down to text_base, which gathers the free bytes in
// front of it there; only when none lay before it do the cell and the bytes
// after it move up to the end of the last block. Marks follow their bytes (a
// mark on free bytes first goes to the cell after them); csr.pos stays on
// its cell. Room is found whenever any byte of the chain is free, so whether
// an insertion finds room depends only on the text, never on the editing and
// compaction before, i.e. on how fast the keys came.
void gather_free(Cursor& csr) {
    hist_moved();
    for (Pos& m : marks)
        if (m) skip_free(m);
    Pos cur = csr.pos;
    skip_free(cur);
    // The text before the first free byte is in place already.
    Pos w = store.text_base;
    for (;;) {
        const Pos blk = block_of(w);
        const void* f = std::memchr(seg + w, ch_free, size_t(block_last - offset_of(w) + 1));
        const Pos stop = f ? Pos(static_cast<const uint8_t*>(f) - seg) : 0;
        if (block_of(cur) == blk && (!f || cur < stop)) {
            w = cur;
            break;
        }
        if (f) {
            w = stop;
            break;
        }
        const Pos next = link_next(blk);
        if (!next) return; // cur is not in the chain
        w = Pos(next + block_first);
    }
    for (Pos r = w; r != cur;) {
        if (seg[r] != ch_free) {
            // Past the first free byte w trails r: every text byte moves, a
            // run inside both blocks at once, with the marks on it.
            const uint16_t src_room = uint16_t(block_last - offset_of(r) + 1);
            const uint16_t dst_room = uint16_t(block_last - offset_of(w) + 1);
            const uint16_t room = src_room < dst_room ? src_room : dst_room;
            const void* f = std::memchr(seg + r, ch_free, room);
            uint16_t k = f ? uint16_t(static_cast<const uint8_t*>(f) - (seg + r)) : room;
            if (block_of(cur) == block_of(r) && cur > r && cur - r < k) k = uint16_t(cur - r);
            std::memmove(seg + w, seg + r, k);
            shift_marks(r, k, w);
            const bool overlap = block_of(w) == block_of(r) && w + k > r;
            const Pos from = overlap ? Pos(w + k) : r;
            std::memset(seg + from, ch_free, size_t(r + k - from));
            r = Pos(r + k - 1);
            w = Pos(w + k - 1);
            step_fwd(w);
        } else {
            r = Pos(block_of(r) + used_from(block_of(r), offset_of(r) + 1u, block_last) - 1);
        }
        if (!step_fwd(r)) return; // cur is not in the chain
    }
    if (w != cur) {
        csr.pos = cur; // the free bytes stand in front of it
        return;
    }
    // The text after the last free byte is in place already.
    Pos hi = chain_last(cur);
    for (;;) {
        const Pos blk = block_of(hi);
        const void* f =
            memrchr(seg + blk + block_first, ch_free, size_t(offset_of(hi) - block_first + 1));
        const Pos stop = f ? Pos(static_cast<const uint8_t*>(f) - seg) : 0;
        if (block_of(cur) == blk && (!f || cur > stop)) {
            csr.pos = cur;
            return;
        }
        if (f) {
            hi = stop;
            break;
        }
        hi = Pos(link_prev(blk) + block_last);
    }
    for (Pos r = hi;;) {
        if (seg[r] != ch_free) {
            // Past the last free byte hi leads r: every text byte moves.
            if (r != cur) {
                const uint16_t src_room = uint16_t(offset_of(r) - block_first + 1);
                const uint16_t dst_room = uint16_t(offset_of(hi) - block_first + 1);
                const uint16_t room = src_room < dst_room ? src_room : dst_room;
                const void* f = memrchr(seg + r - room + 1, ch_free, room);
                uint16_t k = f ? uint16_t(seg + r - static_cast<const uint8_t*>(f)) : room;
                if (block_of(cur) == block_of(r) && cur < r && r - cur < k) k = uint16_t(r - cur);
                const Pos src = Pos(r - k + 1), dst = Pos(hi - k + 1);
                std::memmove(seg + dst, seg + src, k);
                shift_marks(src, k, dst);
                const bool overlap = block_of(hi) == block_of(r) && dst <= r;
                const Pos to = overlap ? Pos(dst - 1) : r;
                std::memset(seg + src, ch_free, size_t(to - src + 1));
                r = src;
                hi = dst;
            } else {
                seg[hi] = seg[r];
                seg[r] = ch_free;
                move_marks(r, hi);
            }
            if (r == cur) csr.pos = hi;
            step_back(hi);
        } else {
            r = Pos(block_of(r) + used_back(block_of(r), offset_of(r) - 1, block_first) + 1);
        }
        if (r == cur || !step_back(r)) break;
    }
}

// After a gathering: the blocks wholly inside the free run before the cell go
// back to the pool, so the next insertions that need a block split as usual
// instead of gathering again.
uint16_t release_gap_blocks(const Cursor& csr) {
    uint16_t released = 0;
    const Pos first = block_of(store.text_base);
    const Pos cell = block_of(csr.pos);
    for (Pos b = link_prev(cell); b && b != first;) {
        const Pos pred = link_prev(b);
        const uint8_t* data = seg + b + block_first;
        if (data[0] != ch_free || std::memcmp(data, data + 1, block_last - block_first) != 0) break;
        unlink_free(b, pred, cell, csr.pos);
        ++released;
        b = pred;
    }
    return released;
}

// Step 2 of an insertion: the byte at P moves to the free P + 1 (or P is
// free itself), b goes to P, and csr.pos and the marks on P follow to P + 1.
void shift_into(Cursor& csr, Pos p, uint8_t b) {
    if (seg[p] != ch_free) seg[p + 1] = seg[p];
    seg[p] = b;
    csr.pos = Pos(p + 1);
    adjust_marks(1, 1, p, p);
}

} // namespace

uint8_t byte_at(Pos p) {
    return seg[p];
}
void set_byte(Pos p, uint8_t b) {
    seg[p] = b;
    store.known_full = false;
}
Pos link_prev(Pos block) {
    return rd16(block);
}
Pos link_next(Pos block) {
    return rd16(Pos(block + 2));
}
void set_link_prev(Pos block, Pos to) {
    wr16(block, to);
}
void set_link_next(Pos block, Pos to) {
    wr16(Pos(block + 2), to);
}

void free_byte(Pos p) {
    const uint8_t old = seg[p];
    uint32_t at = 0;
    const bool rec = old != ch_free && hist_begin(p, at);
    set_byte(p, ch_free);
    if (rec) hist_change(at, &old, 1, nullptr, 0);
}

uint16_t store_ready() {
    return store.text_buf != 0;
}

Made set_buf() {
    core::trace("set_buf()");
    hist_store_remade();
    ++store.gen;
    store.known_full = false;
    Made made;
    if (store.text_buf) {
        if (platform::near_free(store.text_buf) != 0) made.free_error = true;
        store.text_buf = 0;
    }
    // No block can be had until null_buf sets the map up for the new store.
    std::memset(store.block_map, 0xFF, sizeof store.block_map);
    store.blocks_used = 0;
    store.blocks_max = 0;
    store.block_count = 0;

    uint32_t size = 1000;
    while (size <= 0xFFFF) {
        Pos p = platform::near_alloc(uint16_t(size));
        if (!p) break;
        platform::near_free(p);
        size += 100;
    }
    uint32_t probe = size - 100;
    uint32_t pages = probe / 256;
    // Below 24 pages the allocation of pages - 22 would not hold block 0.
    if (probe < 0x600 || pages < 24) {
        made.too_small = true;
        return made;
    }
    uint32_t bytes = (pages - 22) * 256;
    Pos buf = platform::near_alloc(uint16_t(bytes));
    if (!buf) return made;
    std::memset(seg + buf, 0, bytes);
    store.text_buf = buf;
    store.text_base = Pos(((uint32_t(buf) + 256) & 0xFF00) + block_first);
    store.block_count = uint16_t(pages - 23);
    store.blocks_max = store.block_count;
    made.ok = 1;
    return made;
}

void null_buf() {
    core::trace("null_buf()");
    if (!store.text_buf) return;
    hist_store_emptied();
    ++store.gen;
    store.known_full = false;
    std::memset(seg + (store.text_base - block_first), 0, uint32_t(store.block_count) * block_size);
    for (uint16_t n = 0; n < 256; ++n) {
        if (n < store.block_count)
            store.block_map[n / 16] &= uint16_t(~map_bit(n));
        else
            store.block_map[n / 16] |= map_bit(n);
    }
    store.block_map[0] |= 0x8000;
    store.blocks_max = uint16_t(store.block_count - 1);
    store.blocks_used = 1;
    seg[store.text_base] = ch_lf;
    seg[store.text_base + 1] = ch_end;
    seg[store.text_base + 2] = ch_end;
    seg[store.text_base + 3] = ch_end;
    for (Pos& m : marks)
        m = Pos(store.text_base + 1);
}

void next_byte(Pos& p) {
    step_fwd(p);
}
void prev_byte(Pos& p) {
    step_back(p);
}

uint8_t get_char_over_gaps(Cursor& csr) {
    Pos p = csr.pos;
    skip_free(p);
    csr.attr = 0;
    if (seg[p] & attr_flag) {
        csr.attr = seg[p];
        p = next_used(p);
    }
    csr.ch = seg[p];
    return csr.ch;
}

uint8_t next_char_over_gaps(Cursor& csr) {
    Pos p = csr.pos;
    if (skip_free(p)) {
        Pos q = p;
        if (seg[q] & attr_flag) q = next_used(q);
        // Over the character byte and the free bytes after it.
        if (step_fwd(q) && skip_free(q)) csr.pos = q;
    }
    return get_char(csr);
}

Pos line_after(Cursor& csr, Pos p) {
    // The first line end or end byte from p, read byte by byte: neither can
    // be an attribute byte, so it is the character of the cell that ends the
    // line. prev: the last text byte before it (0: none since p).
    Pos x = p;
    uint8_t prev = 0;
    bool found = false;
    for (Pos blk = block_of(p), o = offset_of(p);;) {
        const unsigned e = line_end_from(blk, o);
        const int u = used_back(blk, int(e) - 1, o);
        if (u >= o) prev = seg[blk + u];
        if (e <= block_last) {
            x = Pos(blk + e);
            found = true;
            break;
        }
        if (!(blk = link_next(blk))) break;
        o = block_first;
    }
    // A line end with an attribute byte, or no end at all: cell by cell.
    if (!found || (prev & attr_flag)) {
        csr.pos = p;
        uint8_t c = get_char(csr);
        while (c != ch_lf && c != ch_end)
            c = next_char(csr);
        if (c == ch_lf) next_char(csr);
        return csr.pos;
    }
    // The cell reached stands at x, or at p itself when it is the first.
    csr.pos = prev ? x : p;
    if (seg[x] == ch_lf) {
        Pos q = x;
        if (step_fwd(q) && skip_free(q)) csr.pos = q;
    }
    get_char(csr);
    return csr.pos;
}

uint8_t prev_char(Cursor& csr) {
    if (csr.pos == store.text_base) return csr.ch;
    // Most often the two bytes before the cell are text in its block: the
    // cell before is the last one, or both when the first is its attribute.
    if (offset_of(csr.pos) >= block_first + 2) {
        const uint8_t ch = seg[csr.pos - 1], before = seg[csr.pos - 2];
        if (ch != ch_free && before != ch_free) {
            csr.pos = Pos(csr.pos - ((before & attr_flag) ? 2 : 1));
            return get_char(csr);
        }
    }
    // The last non-free byte before csr.pos, not passing doc_start.
    Pos q = csr.pos;
    const Pos start = marks[doc_start];
    for (;;) {
        if (q == store.text_base || !step_back(q)) return csr.ch;
        // A free run is passed within its block at once, as far as doc_start.
        const Pos blk = block_of(q);
        const int lo = block_of(start) == blk && start <= q ? offset_of(start) : block_first;
        const int u = used_back(blk, offset_of(q), lo);
        if (u >= lo) {
            q = Pos(blk + u);
            break;
        }
        q = Pos(blk + lo);
        if (q == start) return csr.ch;
    }
    // Its attribute byte, if any, is the next non-free byte further back.
    Pos r = q;
    if (prev_used(r) && (seg[r] & attr_flag)) q = r;
    csr.pos = q;
    return get_char(csr);
}

namespace {

// insert_byte without the history's record: the store's own steps call it.
Insert insert_raw(Cursor& csr, uint8_t b) {
    Insert done;
    if (!store.text_buf) return Insert{Insert::no_store, false};
    const Pos p = csr.pos;
    const Pos blk = block_of(p);
    const uint8_t o = offset_of(p);

    // A free byte just before the cell.
    if (o != block_first && seg[p - 1] == ch_free) {
        seg[p - 1] = b;
        return done;
    }
    // A free byte just after it (or csr.pos itself on a free byte).
    if (o != block_last && (seg[p] == ch_free || seg[p + 1] == ch_free)) {
        shift_into(csr, p, b);
        return done;
    }
    // The first free run of the block (its last data byte is not examined).
    const void* run = std::memchr(seg + blk + block_first, ch_free, block_last - block_first);
    uint16_t q = run ? uint16_t(static_cast<const uint8_t*>(run) - (seg + blk)) : block_last;
    if (q < block_last) {
        const uint16_t r = uint16_t(used_from(blk, q + 1u, block_last - 1u));
        const uint16_t n = r - q;
        const Pos qp = Pos(blk + q);
        const Pos rp = Pos(blk + r);
        if (qp < p) {
            adjust_marks(0, n, rp, p);
            std::memmove(seg + qp, seg + rp, size_t(p - rp));
            std::memset(seg + p - n, ch_free, n);
            seg[p - 1] = b;
            return done;
        }
        adjust_marks(1, n, Pos(p + 1), qp);
        std::memmove(seg + p + 1 + n, seg + p + 1, size_t(qp - p - 1));
        std::memset(seg + p + 1, ch_free, n);
        shift_into(csr, p, b);
        return done;
    }
    // Split: the bytes after the cell go to the same offsets of a new block.
    const Pos nb = alloc_block(&done.map_fault);
    if (!nb) {
        if (!store.known_full) {
            // The free bytes gathered in front of the cell take the byte, or
            // a block they covered whole does.
            gather_free(csr);
            const uint16_t released = release_gap_blocks(csr);
            Pos before = csr.pos;
            if (step_back(before) && seg[before] == ch_free) {
                seg[before] = b;
                return done;
            }
            if (released) {
                Insert again = insert_raw(csr, b);
                again.map_fault = again.map_fault || done.map_fault;
                return again;
            }
            store.known_full = true;
        }
        done.status = Insert::full;
        return done;
    }
    const Pos succ = link_next(blk);
    set_link_next(nb, succ);
    if (succ) set_link_prev(succ, nb);
    set_link_next(blk, nb);
    set_link_prev(nb, blk);
    if (o != block_last) {
        std::memcpy(seg + nb + o + 1, seg + blk + o + 1, size_t(block_last - o));
        std::memset(seg + blk + o + 1, ch_free, size_t(block_last - o));
        const uint32_t end = uint32_t(blk) + block_size;
        for (Pos& m : marks)
            if (m > p && m < end) m = Pos(m - blk + nb);
        shift_into(csr, p, b);
    } else {
        seg[nb + block_first] = seg[p];
        move_marks(p, Pos(nb + block_first));
        seg[p] = b;
        csr.pos = Pos(nb + block_first);
    }
    return done;
}

} // namespace

Insert insert_byte(Cursor& csr, uint8_t b) {
    uint32_t at = 0;
    const bool rec = store.text_buf && hist_begin(csr.pos, at);
    const Insert in = insert_raw(csr, b);
    if (rec && in) hist_change(at, nullptr, 0, &b, 1);
    return in;
}

Insert insert_cell(Cursor& csr, uint8_t attr, uint8_t ch) {
    uint32_t at = 0;
    const bool rec = store.text_buf && hist_begin(csr.pos, at);
    const uint8_t cell[2] = {uint8_t(attr | attr_flag), ch};
    Insert first;
    if (attr) {
        first = insert_raw(csr, cell[0]);
        if (!first) return first;
    }
    Insert second = insert_raw(csr, ch);
    second.map_fault = second.map_fault || first.map_fault;
    if (!second) {
        // Take the attribute byte back: it is the last non-free byte before
        // the cell, and a lone attribute byte would swallow that cell.
        if (attr) {
            Pos p = csr.pos;
            while (step_back(p))
                if (seg[p] != ch_free) {
                    seg[p] = ch_free;
                    store.known_full = false;
                    hist_moved();
                    break;
                }
        }
    } else if (rec) {
        hist_change(at, nullptr, 0, attr ? cell : cell + 1, attr ? 2 : 1);
    }
    return second;
}

namespace {

Insert put_raw(Cursor& csr, Pos p, uint8_t old);

// The bytes of the cell whose first byte is at p: its attribute byte and
// character, or the character alone; n receives how many.
void cell_bytes(Pos p, uint8_t (&b)[2], uint32_t& n) {
    b[0] = seg[p];
    n = 1;
    if (!(b[0] & attr_flag)) return;
    const Pos c = next_used(p);
    if (c != p && seg[c] != ch_end) b[n++] = seg[c];
}

} // namespace

Insert put_cell(Cursor& csr) {
    const Insert done;
    if (!store.text_buf) return done;
    store.known_full = false;
    Pos p = csr.pos;
    if (!skip_free(p)) return done;
    const uint8_t old = seg[p];
    if (old == ch_end) return done;
    uint32_t at = 0;
    const bool rec = hist_begin(p, at);
    uint8_t was[2];
    uint32_t n_was = 0;
    cell_bytes(p, was, n_was);
    const Insert in = put_raw(csr, p, old);
    if (rec && in) {
        const uint8_t now[2] = {uint8_t(csr.attr | attr_flag), csr.ch};
        hist_change(at, was, n_was, csr.attr ? now : now + 1, csr.attr ? 2 : 1);
    }
    return in;
}

namespace {

// put_cell's change of the cell at p, whose first byte is old.
Insert put_raw(Cursor& csr, Pos p, uint8_t old) {
    const Insert done;
    csr.pos = p;
    if (!csr.attr) {
        seg[p] = csr.ch;
        if (old & attr_flag) {
            Pos c = next_used(p);
            if (c != p && seg[c] != ch_end) seg[c] = ch_free;
        }
        return done;
    }
    seg[p] = uint8_t(csr.attr | attr_flag);
    if (old & attr_flag) {
        Pos c = next_used(p);
        if (c != p && seg[c] != ch_end) seg[c] = csr.ch;
        return done;
    }
    // The character becomes a byte of its own behind the new attribute byte
    // (which a full store's insertion may have moved: it is the last
    // non-free byte before the following cell).
    Pos c = p;
    step_fwd(c);
    csr.pos = c;
    const Insert in = insert_raw(csr, csr.ch);
    if (!in) {
        Pos a = csr.pos;
        while (step_back(a) && seg[a] == ch_free) {
        }
        seg[a] = old;
        hist_moved();
        csr.pos = a;
        return in;
    }
    step_back(csr.pos);
    return in;
}

} // namespace

void delete_cell(Cursor& csr) {
    if (!store.text_buf) return;
    store.known_full = false;
    Pos d = csr.pos;
    if (!skip_free(d)) return;
    const uint8_t old = seg[d];
    if (old == ch_end) return;
    uint32_t at = 0;
    const bool rec = hist_begin(d, at);
    uint8_t was[2];
    uint32_t n_was = 0;
    cell_bytes(d, was, n_was);
    seg[d] = ch_free;
    Pos c = d;
    if (old & attr_flag) {
        c = next_used(d);
        if (seg[c] != ch_end) seg[c] = ch_free;
    }
    csr.pos = d;
    skip_free(csr.pos);
    move_marks(d, csr.pos);
    if (c != d) move_marks(c, csr.pos);
    if (rec) hist_change(at, was, n_was, nullptr, 0);
}

void adjust_marks(uint16_t dir, uint16_t n, Pos lo, Pos hi) {
    for (Pos& m : marks) {
        bool hit = lo == hi ? m == lo : (m >= lo && m < hi);
        if (hit) m = dir ? Pos(m + n) : Pos(m - n);
    }
}

void move_marks(Pos old_pos, Pos new_pos) {
    for (Pos& m : marks)
        if (m == old_pos) m = new_pos;
}

// A new block changes no count of bytes before an existing one (a split
// moves bytes within the chain's order), so the history's offset cache
// stays: clearing it here made every first walk over a document quadratic.
Pos alloc_block(bool* map_fault) {
    if (!store.text_buf || store.blocks_used > store.blocks_max) return 0;
    for (uint16_t w = 0; w < map_words; ++w) {
        if (store.block_map[w] == 0xFFFF) continue;
        for (uint16_t bit = 0; bit < 16; ++bit) {
            uint16_t n = uint16_t(w * 16 + bit);
            if (store.block_map[w] & map_bit(n)) continue;
            if (n >= store.block_count) break;
            store.block_map[w] |= map_bit(n);
            ++store.blocks_used;
            return Pos(store.text_base - block_first + block_size * n);
        }
    }
    if (map_fault) *map_fault = true;
    return 0;
}

void free_block(Pos p) {
    hist_moved();
    uint16_t n = uint16_t((block_of(p) - block_of(store.text_base)) / block_size);
    if (n >= store.block_count || !(store.block_map[n / 16] & map_bit(n))) return;
    store.block_map[n / 16] &= uint16_t(~map_bit(n));
    --store.blocks_used;
}

namespace {

// Writes the three end bytes from data byte n of block blk; those that do
// not fit go to the start of a new block when one can be had.
void put_end(Pos blk, unsigned n) {
    unsigned left = 3;
    while (n < block_text && left) {
        seg[blk + block_first + n++] = ch_end;
        --left;
    }
    if (!left) return;
    const Pos nb = alloc_block();
    if (!nb) return;
    set_link_next(blk, nb);
    set_link_prev(nb, blk);
    for (unsigned i = 0; i < left; ++i)
        seg[nb + block_first + i] = ch_end;
}

} // namespace

Fill fill_start() {
    return Fill{block_of(store.text_base), 0};
}

void fill_put(Fill& f, const uint8_t* bytes, uint16_t n) {
    hist_moved();
    std::memcpy(seg + f.blk + block_first + f.used, bytes, n);
    f.used = uint16_t(f.used + n);
}

bool fill_next(Fill& f) {
    const Pos nb = alloc_block();
    if (!nb) return false;
    set_link_next(f.blk, nb);
    set_link_prev(nb, f.blk);
    f = Fill{nb, 0};
    return true;
}

void fill_end(Fill& f) {
    hist_moved();
    std::memset(seg + f.blk + block_first + f.used, ch_free, size_t(block_text - f.used));
    put_end(f.blk, f.used);
}

void fill_cut(Fill& f) {
    hist_moved();
    put_end(f.blk, block_text - 3);
}

namespace {

// Counts byte steps; every stop.every steps (and at the first) asks the
// caller's stop test. True when the pass must end: the test says so, or a
// hot key remade the store meanwhile.
struct Poller {
    const StopTest& test;
    uint32_t gen = store.gen;
    uint16_t left = 0;
    bool stop() {
        if (left) {
            --left;
            return false;
        }
        left = test.every ? uint16_t(test.every - 1) : 0;
        if (test.test(test.ctx)) return true;
        return gen != store.gen;
    }
};

// Releases the block that tmp_ptr has just left inside a free run; false
// (nothing released) when that would take block 0 out of the chain.
bool release_block(Pos left, Pos tmp_ptr) {
    const Pos first = block_of(store.text_base);
    const Pos cur = block_of(tmp_ptr);
    const Pos pred = link_prev(left);
    if (left == first || cur == first || !pred) return false;
    unlink_free(left, pred, cur, tmp_ptr);
    return true;
}

// 1 when a mark lies in the block that holds p.
bool marks_in_block(Pos p) {
    for (Pos m : marks)
        if (block_of(m) == block_of(p)) return true;
    return false;
}

} // namespace

Comp text_comp(const StopTest& stop) {
    Comp comp;
    if (!store.text_buf) return comp;
    hist_pause();
    hist_moved();
    const auto ended = [&comp](uint16_t done) {
        comp.done = done;
        return comp;
    };
    Poller poll{stop};
    Pos tmp_ptr = store.text_base;
    while (seg[tmp_ptr] != ch_free && seg[tmp_ptr] != ch_end) {
        if (poll.stop()) return ended(0);
        if (!step_fwd(tmp_ptr)) return ended(1);
    }
    Pos tmp_tmp1 = tmp_ptr;
    if (seg[tmp_ptr] == ch_end) return ended(1);
    for (;;) {
        // Skip a free run, releasing the blocks it covers from end to end.
        uint16_t crossings = 2;
        do {
            if (poll.stop()) return ended(0);
            const Pos left = block_of(tmp_ptr);
            if (!step_fwd(tmp_ptr)) return ended(1);
            if (offset_of(tmp_ptr) == block_first && --crossings == 0) {
                crossings = 1;
                if (!release_block(left, tmp_ptr)) comp.first_block = true;
            }
        } while (seg[tmp_ptr] == ch_free);
        // Only a mark in the block being read can stand on a byte that moves.
        bool marks_here = marks_in_block(tmp_ptr);
        if (seg[tmp_ptr] == ch_end) return ended(1);
        if (tmp_ptr == tmp_tmp1) {
            comp.ptrs_met = true;
            return ended(1);
        }
        // Copy a run of text bytes down onto the free bytes.
        while (seg[tmp_ptr] != ch_free && seg[tmp_ptr] != ch_end) {
            // A run that stays inside both blocks, holds no mark and ends
            // before the next stop test moves at once, as the byte steps
            // would move it.
            if (!marks_here) {
                const uint16_t src_room = uint16_t(block_last - offset_of(tmp_ptr));
                const uint16_t dst_room = uint16_t(block_last - offset_of(tmp_tmp1));
                uint16_t room = src_room < dst_room ? src_room : dst_room;
                if (poll.left < room) room = poll.left;
                uint16_t k = 0;
                while (k < room && seg[tmp_ptr + k] != ch_free && seg[tmp_ptr + k] != ch_end)
                    ++k;
                if (k > 1) {
                    std::memmove(seg + tmp_tmp1, seg + tmp_ptr, k);
                    // The bytes left behind are free, but for those the run
                    // moved onto (the same block, closer than k).
                    const bool overlap =
                        block_of(tmp_tmp1) == block_of(tmp_ptr) && tmp_tmp1 + k > tmp_ptr;
                    const Pos from = overlap ? Pos(tmp_tmp1 + k) : tmp_ptr;
                    std::memset(seg + from, ch_free, size_t(tmp_ptr + k - from));
                    tmp_ptr = Pos(tmp_ptr + k);
                    tmp_tmp1 = Pos(tmp_tmp1 + k);
                    poll.left = uint16_t(poll.left - k);
                    continue;
                }
            }
            seg[tmp_tmp1] = seg[tmp_ptr];
            seg[tmp_ptr] = ch_free;
            if (marks_here) move_marks(tmp_ptr, tmp_tmp1);
            if (!step_fwd(tmp_ptr)) return ended(1);
            if (offset_of(tmp_ptr) == block_first) marks_here = marks_in_block(tmp_ptr);
            step_fwd(tmp_tmp1);
            if (poll.stop()) return ended(0);
        }
        if (seg[tmp_ptr] == ch_end) return ended(1);
    }
}

} // namespace text
