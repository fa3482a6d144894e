#include "platform/near_heap.h"

#include <cstring>

namespace platform {

uint8_t data_seg[65536];

namespace {

constexpr uint16_t header_size = 4;
constexpr uint16_t min_split = 8;

// The end of the heap (one past its last byte) and whether its first block
// header is laid; written by platform/near_heap.cpp only (near_heap_init).
struct NearHeap {
    uint32_t end = uint32_t(heap_start) + heap_default_size;
    bool ready = false;
};
NearHeap near_heap;

uint16_t rd16(uint32_t a) {
    return uint16_t(data_seg[a] | (data_seg[a + 1] << 8));
}
void wr16(uint32_t a, uint16_t v) {
    data_seg[a] = uint8_t(v);
    data_seg[a + 1] = uint8_t(v >> 8);
}

// Block header at a: the block's total size (header included), then 1 when in use.
uint16_t block_size(uint32_t a) {
    return rd16(a);
}
bool block_used(uint32_t a) {
    return rd16(a + 2) != 0;
}

void ensure_ready() {
    if (!near_heap.ready) near_heap_init(heap_default_size);
}

} // namespace

void near_heap_init(uint16_t size) {
    uint32_t end = uint32_t(heap_start) + size;
    if (end > 0x10000) end = 0x10000;
    near_heap.end = end;
    std::memset(data_seg + heap_start, 0, end - heap_start);
    wr16(heap_start, uint16_t(end - heap_start));
    wr16(heap_start + 2, 0);
    near_heap.ready = true;
}

uint16_t near_alloc(uint16_t n) {
    ensure_ready();
    if (n == 0) n = 1;
    uint32_t need = uint32_t(n) + header_size;
    if (need & 1) ++need;
    for (uint32_t a = heap_start; a < near_heap.end; a += block_size(a)) {
        uint32_t size = block_size(a);
        if (size == 0) return 0; // a damaged header: refuse rather than loop
        if (block_used(a) || size < need) continue;
        if (size - need >= min_split) {
            wr16(a + need, uint16_t(size - need));
            wr16(a + need + 2, 0);
            wr16(a, uint16_t(need));
        }
        wr16(a + 2, 1);
        return uint16_t(a + header_size);
    }
    return 0;
}

int near_free(uint16_t p) {
    ensure_ready();
    uint32_t target = uint32_t(p) - header_size;
    uint32_t prev = 0;
    for (uint32_t a = heap_start; a < near_heap.end; a += block_size(a)) {
        if (block_size(a) == 0) return -1;
        if (a == target) {
            if (!block_used(a)) return -1;
            wr16(a + 2, 0);
            // Join with the following free block, then with a free predecessor.
            uint32_t next = a + block_size(a);
            if (next < near_heap.end && !block_used(next))
                wr16(a, uint16_t(block_size(a) + block_size(next)));
            if (prev && !block_used(prev)) wr16(prev, uint16_t(block_size(prev) + block_size(a)));
            return 0;
        }
        if (a > target) return -1;
        prev = a;
    }
    return -1;
}

uint16_t near_largest() {
    ensure_ready();
    uint32_t best = 0;
    for (uint32_t a = heap_start; a < near_heap.end; a += block_size(a)) {
        if (block_size(a) == 0) break;
        if (!block_used(a) && block_size(a) > best) best = block_size(a);
    }
    return best > header_size ? uint16_t(best - header_size) : 0;
}

} // namespace platform
