// The undo history. A record says: from logical offset at, the bytes old_b
// became new_b. A step's records are in the order the changes were made, so
// undoing walks them backwards and redoing forwards, each replacing the
// bytes of one side by the other at the same offset.
#include "text/history.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "text/store_internals.h"

namespace text {

namespace {

using Bytes = std::vector<uint8_t>;

struct Rec {
    uint32_t at = 0;
    Bytes old_b, new_b;
};

// A step: its records, the cursor's offset before and after it (whether the
// first is known yet), and whether it changes more than soft line ends.
struct Step {
    std::vector<Rec> recs;
    uint32_t cur_before = 0;
    uint32_t cur_after = 0;
    bool cursor_known = false;
    bool real = false;
};

// The history: done (oldest first), undone (the next redo last), the open
// step, the bytes held, and the states of a bulk change and of a load kept
// as one step. Written by text/history.cpp only.
struct History {
    std::deque<Step> done;
    std::vector<Step> undone;
    Step open;
    uint32_t bytes = 0;
    bool dropped = false;
    bool applying = false;
    bool bulk = false;
    uint32_t bulk_at = 0;
    Bytes bulk_old;
    bool keep_load = false;
    bool pending_whole = false;
    Bytes whole_old;
    uint32_t whole_cursor = 0;
    uint32_t tentative_cursor = 0;
};
History hist;

// The last block whose offset was found and the non-free bytes before it.
// Valid while no byte moved across blocks since: the store's own changes
// inside that block leave the count before it as it was.
struct OffsetCache {
    Pos blk = 0;
    uint32_t prefix = 0;
    bool valid = false;
};
OffsetCache cache;

// What the heap gives for n bytes asked: a chunk of 32 at least, in steps
// of 16 with its 8-byte header.
constexpr uint32_t chunk(size_t n) {
    return n ? uint32_t(n + 8 < 32 ? 32 : (n + 8 + 15) / 16 * 16) : 0;
}
// A record: its place in the step's vector (which may hold as much again
// spare) and its two byte vectors.
uint32_t rec_bytes(const Rec& r) {
    return uint32_t(2 * sizeof(Rec) + chunk(r.old_b.capacity()) + chunk(r.new_b.capacity()));
}
// A step: its place in the deque and its vector's own chunk.
constexpr uint32_t step_bytes = uint32_t(sizeof(Step) + 32);

// The bytes held, steps included.
uint32_t held() {
    return hist.bytes + uint32_t(hist.done.size() + hist.undone.size() + 1) * step_bytes;
}

const uint8_t* seg_bytes() {
    return store_bytes();
}

// Non-free bytes of the block in [first, end).
uint32_t count_used(Pos blk, unsigned first, unsigned end) {
    const uint8_t* b = seg_bytes() + blk;
    uint32_t n = 0;
    for (unsigned o = first; o < end; ++o)
        n += b[o] != ch_free;
    return n;
}
uint32_t block_used(Pos blk) {
    return count_used(blk, block_first, block_last + 1u);
}

// The non-free bytes before block blk; false when blk is not in the chain.
bool prefix_of(Pos blk, uint32_t& prefix) {
    if (cache.valid && cache.blk == blk) {
        prefix = cache.prefix;
        return true;
    }
    // Both ways from the cached block at once: changes lie near each other.
    if (cache.valid) {
        uint32_t ahead = cache.prefix, behind = cache.prefix;
        Pos fwd = cache.blk, back = cache.blk;
        while (fwd || back) {
            if (fwd) {
                if (fwd == blk) {
                    cache = OffsetCache{blk, ahead, true};
                    prefix = ahead;
                    return true;
                }
                ahead += block_used(fwd);
                fwd = link_next(fwd);
            }
            if (back) {
                if (back == blk) {
                    cache = OffsetCache{blk, behind, true};
                    prefix = behind;
                    return true;
                }
                back = link_prev(back);
                if (back) behind -= block_used(back);
            }
        }
        return false;
    }
    uint32_t acc = 0;
    for (Pos b = block_of(store.text_base); b; b = link_next(b)) {
        if (b == blk) {
            prefix = acc;
            cache = OffsetCache{blk, acc, true};
            return true;
        }
        acc += block_used(b);
    }
    return false;
}

// The position of the non-free byte with k non-free bytes before it; past
// the last one, a free position after it (a block is added when the chain
// ends on a full block); 0 when none can be had.
Pos pos_at(uint32_t k) {
    Pos b = block_of(store.text_base);
    uint32_t acc = 0;
    if (cache.valid) {
        b = cache.blk;
        acc = cache.prefix;
        // Back from the cached block to the one holding byte k.
        while (acc > k && b) {
            b = link_prev(b);
            if (b) acc -= block_used(b);
        }
        if (!b) {
            b = block_of(store.text_base);
            acc = 0;
        }
    }
    Pos last_used = 0;
    for (;;) {
        const uint32_t n = block_used(b);
        if (acc + n > k) {
            cache = OffsetCache{b, acc, true};
            const uint8_t* d = seg_bytes() + b;
            uint32_t left = k - acc;
            for (unsigned o = block_first;; ++o)
                if (d[o] != ch_free && left-- == 0) return Pos(b + o);
        }
        acc += n;
        if (n) {
            const uint8_t* d = seg_bytes() + b;
            unsigned o = block_last;
            while (d[o] == ch_free)
                --o;
            last_used = Pos(b + o);
        }
        const Pos next = link_next(b);
        if (!next) break;
        b = next;
    }
    if (!last_used) return store.text_base;
    if (offset_of(last_used) != block_last) return Pos(last_used + 1);
    if (const Pos q = link_next(block_of(last_used))) return Pos(q + block_first);
    const Pos nb = alloc_block();
    if (!nb) return 0;
    set_link_next(block_of(last_used), nb);
    set_link_prev(nb, block_of(last_used));
    return Pos(nb + block_first);
}

// The first non-free byte at or after p; 0 when only free bytes follow.
Pos used_at_or_after(Pos p) {
    for (;;) {
        if (byte_at(p) != ch_free) return p;
        Pos q = p;
        next_byte(q);
        if (q == p) return 0;
        p = q;
    }
}

// The chain's non-free bytes from p to its end.
Bytes bytes_from(Pos p) {
    Bytes out;
    out.reserve(4096);
    Pos b = block_of(p);
    unsigned o = offset_of(p);
    for (; b; b = link_next(b), o = block_first) {
        const uint8_t* d = seg_bytes() + b;
        for (; o <= block_last; ++o)
            if (d[o] != ch_free) out.push_back(d[o]);
    }
    return out;
}

bool is_real(const uint8_t* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (b[i] != ch_lf) return true;
    return false;
}

void drop_step_front() {
    for (const Rec& r : hist.done.front().recs)
        hist.bytes -= rec_bytes(r);
    hist.done.pop_front();
    hist.dropped = true;
}

void clear_undone() {
    for (const Step& s : hist.undone)
        for (const Rec& r : s.recs)
            hist.bytes -= rec_bytes(r);
    hist.undone.clear();
}

// The bound: the oldest steps go first, then the older half of the open
// step (undoing the rest still gives a state the text was in).
void keep_bound() {
    while (held() > history_max_bytes && !hist.done.empty())
        drop_step_front();
    if (held() > history_max_bytes) clear_undone();
    if (held() <= history_max_bytes) return;
    std::vector<Rec>& recs = hist.open.recs;
    const size_t half = (recs.size() + 1) / 2;
    for (size_t i = 0; i < half; ++i)
        hist.bytes -= rec_bytes(recs[i]);
    recs.erase(recs.begin(), recs.begin() + std::ptrdiff_t(half));
    hist.dropped = true;
}

// The bytes between a record's range and a change near it, which the
// layout's soft line ends leave when it reflows the lines after the typing:
// up to this many are taken into the record, so that the two become one.
constexpr uint32_t max_gap = 64;

// The n bytes of the text as it is now from offset k.
bool read_bytes(uint32_t k, uint32_t n, Bytes& out) {
    out.clear();
    if (!n) return true;
    Pos p = pos_at(k);
    for (uint32_t i = 0; i < n; ++i) {
        p = p ? used_at_or_after(p) : 0;
        if (!p) return false;
        out.push_back(byte_at(p));
        Pos q = p;
        next_byte(q);
        if (q == p && i + 1 < n) return false;
        p = q;
    }
    return true;
}

// Folds the change into the open step's last record when it touches the
// range that record produced, borders on it or lies a few bytes off it;
// false when it cannot. The text has changed already.
bool merge(Rec& r, uint32_t at, const uint8_t* ob, uint32_t no, const uint8_t* nb, uint32_t nn) {
    const uint32_t len = uint32_t(r.new_b.size());
    const uint32_t end = r.at + len;
    Bytes gap;
    if (at > end && at - end <= max_gap && read_bytes(end, at - end, gap)) {
        r.old_b.insert(r.old_b.end(), gap.begin(), gap.end());
        r.new_b.insert(r.new_b.end(), gap.begin(), gap.end());
        r.old_b.insert(r.old_b.end(), ob, ob + no);
        r.new_b.insert(r.new_b.end(), nb, nb + nn);
        return true;
    }
    if (at + no < r.at && r.at - (at + no) <= max_gap &&
        read_bytes(at + nn, r.at - (at + no), gap)) {
        r.old_b.insert(r.old_b.begin(), gap.begin(), gap.end());
        r.new_b.insert(r.new_b.begin(), gap.begin(), gap.end());
        r.old_b.insert(r.old_b.begin(), ob, ob + no);
        r.new_b.insert(r.new_b.begin(), nb, nb + nn);
        r.at = at;
        return true;
    }
    if (at >= r.at && at + no <= r.at + len) {
        auto from = r.new_b.begin() + std::ptrdiff_t(at - r.at);
        from = r.new_b.erase(from, from + std::ptrdiff_t(no));
        r.new_b.insert(from, nb, nb + nn);
        return true;
    }
    if (no == 0) return false;
    if (at == r.at + len) {
        r.old_b.insert(r.old_b.end(), ob, ob + no);
        r.new_b.insert(r.new_b.end(), nb, nb + nn);
        return true;
    }
    if (at + no == r.at) {
        r.old_b.insert(r.old_b.begin(), ob, ob + no);
        r.new_b.insert(r.new_b.begin(), nb, nb + nn);
        r.at = at;
        return true;
    }
    return false;
}

// A record of the whole text from trimmed old and new copies.
void record_difference(uint32_t at, const Bytes& old_b, const Bytes& new_b) {
    size_t pre = 0;
    while (pre < old_b.size() && pre < new_b.size() && old_b[pre] == new_b[pre])
        ++pre;
    size_t post = 0;
    while (post < old_b.size() - pre && post < new_b.size() - pre &&
           old_b[old_b.size() - 1 - post] == new_b[new_b.size() - 1 - post])
        ++post;
    const uint32_t no = uint32_t(old_b.size() - pre - post);
    const uint32_t nn = uint32_t(new_b.size() - pre - post);
    if (!no && !nn) return;
    hist_change(at + uint32_t(pre), old_b.data() + pre, no, new_b.data() + pre, nn);
}

// The text loaded after a kept set_buf becomes one record of the open step.
void flush_whole() {
    if (!hist.pending_whole) return;
    hist.pending_whole = false;
    Step& s = hist.open;
    s.cur_before = hist.whole_cursor;
    s.cursor_known = true;
    const Bytes now = bytes_from(store.text_base);
    record_difference(0, hist.whole_old, now);
    hist.whole_old = Bytes();
}

// Replaces n_del bytes at offset at by the n_ins bytes at ins, with the
// store's own insertion. Marks on the first byte stay on the range's first
// byte; marks on removed bytes go to the byte after them. False when a
// byte could not go in (a full store) or the range is not there.
bool replace_range(uint32_t at, uint32_t n_del, const uint8_t* ins, uint32_t n_ins) {
    const Pos p = pos_at(at);
    if (!p) return false;
    Pos designated[mark_count];
    bool on_start[mark_count];
    bool gone[mark_count] = {};
    for (unsigned m = 0; m < mark_count; ++m) {
        const Pos d = used_at_or_after(marks[m]);
        designated[m] = d ? d : marks[m];
        on_start[m] = designated[m] == p;
    }
    Pos q = p;
    for (uint32_t i = 0; i < n_del; ++i) {
        q = used_at_or_after(q);
        if (!q) return false;
        for (unsigned m = 0; m < mark_count; ++m)
            if (designated[m] == q) gone[m] = true;
        free_byte(q);
    }
    const Pos after = used_at_or_after(p);
    const Pos anchor = after ? after : p;
    for (unsigned m = 0; m < mark_count; ++m)
        if (gone[m]) marks[m] = anchor;
    // The bytes freed and put in lie at or after p's block: the count
    // before that block, which the cache holds, stays.
    Cursor c{anchor};
    for (uint32_t i = 0; i < n_ins; ++i)
        if (!insert_byte(c, ins[i])) return false;
    if (n_ins) {
        const Pos first = pos_at(at);
        for (unsigned m = 0; m < mark_count; ++m)
            if (on_start[m]) marks[m] = first;
    }
    return true;
}

// One difference between a record's two sides: from offset `from` of the
// side in the text, del bytes give way to the ins bytes at offset `to` of
// the other side.
struct Edit {
    uint32_t from, del, to, ins;
};

// The differences between what the text holds (have) and what it is to
// hold (want): runs the two share are left alone, so the marks on them stay.
// A greedy walk: at a difference the nearest place where four bytes agree
// again (or both end) closes it; beyond resync_reach it is the rest.
constexpr uint32_t resync_reach = 160;
constexpr uint32_t anchor_len = 4;

bool agree_at(const Bytes& have, uint32_t i, const Bytes& want, uint32_t j) {
    const uint32_t nh = uint32_t(have.size()), nw = uint32_t(want.size());
    if (i == nh && j == nw) return true;
    if (i + anchor_len > nh || j + anchor_len > nw) return false;
    return std::memcmp(have.data() + i, want.data() + j, anchor_len) == 0;
}

std::vector<Edit> differences(const Bytes& have, const Bytes& want) {
    std::vector<Edit> edits;
    const uint32_t nh = uint32_t(have.size()), nw = uint32_t(want.size());
    uint32_t i = 0, j = 0;
    while (i < nh || j < nw) {
        if (i < nh && j < nw && have[i] == want[j]) {
            ++i;
            ++j;
            continue;
        }
        Edit e{i, nh - i, j, nw - j};
        bool found = false;
        for (uint32_t sum = 1; sum <= 2 * resync_reach && !found; ++sum)
            for (uint32_t k = sum > resync_reach ? sum - resync_reach : 0;
                 k <= std::min(sum, resync_reach) && !found; ++k) {
                const uint32_t m = sum - k;
                if (i + k > nh || j + m > nw || !agree_at(have, i + k, want, j + m)) continue;
                e.del = k;
                e.ins = m;
                found = true;
            }
        edits.push_back(e);
        i += e.del;
        j += e.ins;
    }
    return edits;
}

// Makes the text hold want where it holds have from offset at. The
// differences that take bytes away go first, the last first so that the
// offsets before each hold; then those that add bytes, shifted by what the
// first went took before them. So the text never grows past the larger of
// its two states, which a full store could not hold.
bool transform(uint32_t at, const Bytes& have, const Bytes& want) {
    if (have.empty() || want.empty())
        return replace_range(at, uint32_t(have.size()), want.data(), uint32_t(want.size()));
    const std::vector<Edit> edits = differences(have, want);
    for (size_t n = edits.size(); n-- > 0;) {
        const Edit& e = edits[n];
        if (e.del >= e.ins && !replace_range(at + e.from, e.del, want.data() + e.to, e.ins))
            return false;
    }
    // taken[n]: the bytes the first pass took away before edit n.
    std::vector<uint32_t> taken(edits.size() + 1, 0);
    for (size_t n = 0; n < edits.size(); ++n) {
        const Edit& e = edits[n];
        taken[n + 1] = taken[n] + (e.del >= e.ins ? e.del - e.ins : 0);
    }
    for (size_t n = edits.size(); n-- > 0;) {
        const Edit& e = edits[n];
        if (e.del < e.ins &&
            !replace_range(at + e.from - taken[n], e.del, want.data() + e.to, e.ins))
            return false;
    }
    return true;
}

uint32_t first_change(const Step& s) {
    uint32_t lo = UINT32_MAX;
    for (const Rec& r : s.recs)
        lo = std::min(lo, r.at);
    return lo;
}

// Undoes the records of s, last first; false when the store refused.
bool revert(const Step& s) {
    for (size_t i = s.recs.size(); i-- > 0;) {
        const Rec& r = s.recs[i];
        if (!transform(r.at, r.new_b, r.old_b)) return false;
    }
    return true;
}
bool replay(const Step& s) {
    for (const Rec& r : s.recs)
        if (!transform(r.at, r.old_b, r.new_b)) return false;
    return true;
}

// Soft line ends the layout moved after the last step are part of that
// step: undoing it takes them back first. With no step before them they
// belong to the text as loaded.
void absorb_loose() {
    Step& s = hist.open;
    if (s.real || s.recs.empty()) return;
    if (hist.done.empty()) {
        for (const Rec& r : s.recs)
            hist.bytes -= rec_bytes(r);
    } else {
        std::vector<Rec>& to = hist.done.back().recs;
        for (Rec& r : s.recs)
            to.push_back(std::move(r));
    }
    s = Step();
}

// Before an undo or a redo: a step that changed text joins the done steps.
// Soft line ends moved since the last step join it; while steps wait to be
// redone they are taken back instead, so that the text is exactly as the
// undo left it for the redo.
bool settle_open() {
    flush_whole();
    Step& s = hist.open;
    if (s.recs.empty()) return true;
    if (s.real) {
        history_seal();
        return true;
    }
    if (hist.undone.empty()) {
        absorb_loose();
        return true;
    }
    hist.applying = true;
    const bool ok = revert(s);
    hist.applying = false;
    for (const Rec& r : s.recs)
        hist.bytes -= rec_bytes(r);
    s = Step();
    return ok;
}

// The step could not be applied whole (a full store): nothing older or
// newer fits the text any more.
uint16_t give_up() {
    history_clear();
    hist.dropped = true;
    return 0;
}

// The offset of the first end byte: the earliest 1Ah of the run of end
// bytes and line ends that closes the chain.
uint32_t end_offset() {
    Pos b = block_of(store.text_base);
    uint32_t total = 0;
    for (Pos n = b; n; n = link_next(n)) {
        b = n;
        total += block_used(n);
    }
    uint32_t end = total;
    for (Pos p = Pos(b + block_last), k = 0; total && k < 8;) {
        const uint8_t x = byte_at(p);
        if (x != ch_free) {
            if (x == ch_end)
                end = total - 1;
            else if (x != ch_lf)
                break;
            --total;
            ++k;
        }
        Pos q = p;
        prev_byte(q);
        if (q == p) break;
        p = q;
    }
    return end;
}

// Where the cursor goes: the cell at offset k, never past the end byte (a
// step cut short by the bound may name an offset the text no longer has),
// nor on a soft line end.
Pos cursor_at(uint32_t k) {
    const Pos p = pos_at(std::min(k, end_offset()));
    if (!p) return marks[doc_start];
    Cursor c{p};
    if (get_char(c) == ch_lf) next_char(c);
    return c.pos;
}

} // namespace

uint32_t doc_offset(Pos p) {
    uint32_t prefix = 0;
    if (!prefix_of(block_of(p), prefix)) return 0;
    return prefix + count_used(block_of(p), block_first, offset_of(p));
}

bool hist_begin(Pos p, uint32_t& at) {
    if (!store.text_buf || hist.applying || hist.bulk) return false;
    flush_whole();
    if (!hist.open.cursor_known) hist.tentative_cursor = doc_offset(marks[edit_pos]);
    at = doc_offset(p);
    return true;
}

void hist_change(uint32_t at, const uint8_t* ob, uint32_t no, const uint8_t* nb, uint32_t nn) {
    Step& s = hist.open;
    const bool real = is_real(ob, no) || is_real(nb, nn);
    // The cursor as the step's first change found it: undoing the step
    // gives back the text of that moment.
    if (!s.cursor_known) {
        s.cur_before = hist.tentative_cursor;
        s.cursor_known = true;
    }
    if (real) {
        if (!hist.undone.empty()) clear_undone();
        s.real = true;
    }
    if (!s.recs.empty()) {
        Rec& r = s.recs.back();
        const uint32_t was = rec_bytes(r);
        if (merge(r, at, ob, no, nb, nn)) {
            hist.bytes = hist.bytes - was + rec_bytes(r);
            if (r.old_b.empty() && r.new_b.empty()) {
                hist.bytes -= rec_bytes(r);
                s.recs.pop_back();
            }
            keep_bound();
            return;
        }
    }
    Rec r;
    r.at = at;
    r.old_b.assign(ob, ob + no);
    r.new_b.assign(nb, nb + nn);
    hist.bytes += rec_bytes(r);
    s.recs.push_back(std::move(r));
    keep_bound();
}

void hist_moved() {
    cache.valid = false;
}

void hist_store_remade() {
    hist_moved();
    if (!hist.keep_load || !store.text_buf) return;
    hist.keep_load = false;
    history_seal();
    hist.whole_cursor = doc_offset(marks[edit_pos]);
    hist.whole_old = bytes_from(store.text_base);
    hist.pending_whole = true;
}

void hist_store_emptied() {
    hist_moved();
    if (!hist.pending_whole) history_clear();
}

void hist_pause() {
    history_seal();
}

void history_seal() {
    if (hist.bulk || hist.applying) return;
    flush_whole();
    Step& s = hist.open;
    if (s.recs.empty() || !s.real) {
        // Unless steps wait to be redone, which need the text as the undo
        // left it, moved soft line ends join the step before.
        if (hist.undone.empty()) absorb_loose();
        return;
    }
    s.cur_after = doc_offset(marks[edit_pos]);
    hist.done.push_back(std::move(s));
    s = Step();
    keep_bound();
}

void history_clear() {
    hist.done.clear();
    hist.undone.clear();
    hist.open = Step();
    hist.bytes = 0;
    hist.dropped = false;
    hist.bulk = false;
    hist.applying = false;
    hist.pending_whole = false;
    hist.whole_old = Bytes();
    hist.bulk_old = Bytes();
    hist_moved();
}

void history_keep_next_load() {
    hist.keep_load = true;
}

void history_bulk_begin(Pos p) {
    uint32_t at = 0;
    if (!hist_begin(p, at)) return;
    if (!hist.open.cursor_known) {
        hist.open.cur_before = hist.tentative_cursor;
        hist.open.cursor_known = true;
    }
    hist.bulk_at = at;
    hist.bulk_old = bytes_from(p);
    hist.bulk = true;
}

void history_bulk_end() {
    if (!hist.bulk) return;
    hist.bulk = false;
    hist_moved();
    const Pos p = pos_at(hist.bulk_at);
    const Bytes now = p ? bytes_from(p) : Bytes();
    record_difference(hist.bulk_at, hist.bulk_old, now);
    hist.bulk_old = Bytes();
}

Pos doc_pos(uint32_t k) {
    return store.text_buf ? pos_at(k) : 0;
}

uint32_t history_undo_from() {
    const uint32_t open_from = first_change(hist.open);
    if (hist.open.real) return std::min(open_from, hist.open.cur_before);
    if (hist.done.empty()) return UINT32_MAX;
    const Step& s = hist.done.back();
    return std::min({open_from, first_change(s), s.cur_before});
}

uint32_t history_redo_from() {
    if (hist.open.real || hist.undone.empty()) return UINT32_MAX;
    const Step& s = hist.undone.back();
    return std::min({first_change(hist.open), first_change(s), s.cur_after});
}

namespace {

// One step off the done steps back (undo) or off the undone ones again
// (redo), onto the other list.
uint16_t move_step(bool undo, Pos& cursor) {
    if (!store.text_buf) return 0;
    if (!settle_open()) return give_up();
    if (undo ? hist.done.empty() : hist.undone.empty()) return 0;
    Step s;
    if (undo) {
        s = std::move(hist.done.back());
        hist.done.pop_back();
    } else {
        s = std::move(hist.undone.back());
        hist.undone.pop_back();
    }
    hist.applying = true;
    const bool ok = undo ? revert(s) : replay(s);
    hist.applying = false;
    if (!ok) return give_up();
    cursor = cursor_at(undo ? s.cur_before : s.cur_after);
    if (undo)
        hist.undone.push_back(std::move(s));
    else
        hist.done.push_back(std::move(s));
    return 1;
}

} // namespace

uint16_t history_undo(Pos& cursor) {
    return move_step(true, cursor);
}

uint16_t history_redo(Pos& cursor) {
    return move_step(false, cursor);
}

uint16_t history_dropped() {
    return hist.dropped ? 1 : 0;
}

uint32_t history_bytes() {
    return held();
}

uint32_t history_undo_steps() {
    return uint32_t(hist.done.size()) + (hist.open.real ? 1u : 0u);
}

uint32_t history_redo_steps() {
    return hist.open.real ? 0u : uint32_t(hist.undone.size());
}

} // namespace text
