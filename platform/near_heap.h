// The 64 KiB data segment and its near heap. Addresses are 16-bit offsets
// into data_seg; 0 means "no memory". First fit, lowest address first, with
// a 4-byte header (size, in-use word) in front of every block, so the limits
// of the text store and the other buffers fall where they fell on the PC.
#pragma once

#include <cstdint>

namespace platform {

// The segment's memory itself, not a record: each block is written by the
// code that allocated it (text store, rectangles, file transfers).
extern uint8_t data_seg[65536];

constexpr uint16_t heap_start = 0x0010;
// The default heap runs to the end of the segment: a fresh text store holds
// about 57 KiB, and 22 pages stay free for the other buffers.
constexpr uint16_t heap_default_size = 0xFFF0;

// Empties the heap and gives it `size` bytes from heap_start (tests make it
// smaller to reach the full-store paths). Does not touch other program state.
void near_heap_init(uint16_t size = heap_default_size);

// Allocates n bytes; returns the address of the first byte, or 0.
uint16_t near_alloc(uint16_t n);

// Releases a block returned by near_alloc. Returns 0, or -1 when p is not the
// start of an allocated block (the heap is then left as it was).
int near_free(uint16_t p);

// The largest block near_alloc could give now.
uint16_t near_largest();

// Pointer into the segment for an address.
inline uint8_t* seg_ptr(uint16_t p) {
    return data_seg + p;
}

} // namespace platform
