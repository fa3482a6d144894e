// Test helpers for the text store: stores made from a small heap, chains of
// blocks written byte for byte from short descriptions, and readers that
// check what the store holds without going through the code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/near_heap.h"
#include "term/video.h"
#include "text/store.h"
#include "text/store_internals.h"
#include "ui/store_messages.h"

namespace store_test {

// The cursor the store tests walk with.
inline text::Cursor work;

// A heap of `size` bytes (its probe gives size - 4), then set_buf and null_buf.
inline uint16_t fresh_store(uint16_t size = platform::heap_default_size) {
    platform::near_heap_init(size);
    text::store.text_buf = 0;
    uint16_t ok = ui::make_store();
    if (ok) text::null_buf();
    return ok;
}

// Expands a block description "LEFT|F|RIGHT": LEFT from offset 04h, RIGHT
// ending at offset FFh, F filling the bytes between; '.' is a free byte.
// Without '|' the rest of the block is free.
inline std::string expand(const std::string& pattern) {
    std::string left = pattern, right;
    char fill = '.';
    auto bar = pattern.find('|');
    if (bar != std::string::npos) {
        left = pattern.substr(0, bar);
        fill = pattern[bar + 1];
        right = pattern.substr(bar + 3);
    }
    std::string out =
        left + std::string(text::block_text - left.size() - right.size(), fill) + right;
    for (char& c : out)
        if (c == '.') c = '\0';
    return out;
}

// Writes the blocks into a fresh chain: block 0 and blocks taken with
// alloc_block, linked in the given order.
inline std::vector<text::Pos> craft(const std::vector<std::string>& specs) {
    std::vector<text::Pos> blocks;
    text::Pos first = text::block_of(text::store.text_base);
    for (size_t i = 0; i < specs.size(); ++i) {
        text::Pos b = i == 0 ? first : text::alloc_block();
        if (i > 0) {
            text::set_link_next(blocks.back(), b);
            text::set_link_prev(b, blocks.back());
        }
        std::string data = expand(specs[i]);
        std::memcpy(platform::data_seg + b + text::block_first, data.data(), data.size());
        blocks.push_back(b);
    }
    return blocks;
}

// The chain's blocks in order, from block 0.
inline std::vector<text::Pos> chain() {
    std::vector<text::Pos> out;
    for (text::Pos b = text::block_of(text::store.text_base); b && out.size() < 300;
         b = text::link_next(b))
        out.push_back(b);
    return out;
}

// The 252 data bytes of a block as a string ('\0' for free bytes).
inline std::string block_bytes(text::Pos b) {
    return std::string(reinterpret_cast<const char*>(platform::data_seg + b + text::block_first),
                       text::block_text);
}

// The non-free bytes of the chain from text_base up to the first 1Ah.
inline std::string raw_text() {
    std::string out;
    for (text::Pos b : chain())
        for (unsigned o = text::block_first; o <= text::block_last; ++o) {
            uint8_t c = platform::data_seg[b + o];
            if (c == text::ch_end) return out;
            if (c) out += char(c);
        }
    return out;
}

// Index of position p among the non-free bytes of the chain, -1 if p is not
// in the chain or on a free byte.
inline int byte_index(text::Pos p) {
    int i = 0;
    for (text::Pos b : chain())
        for (unsigned o = text::block_first; o <= text::block_last; ++o) {
            text::Pos q = text::Pos(b + o);
            uint8_t c = platform::data_seg[q];
            if (q == p) return c ? i : -1;
            if (c) ++i;
        }
    return -1;
}

// Structural checks: links agree both ways, blocks in the chain are taken
// in the map, their count is blocks_used, blocks outside the chain are all
// zero, and no text lies behind the first 1Ah. Empty string when sound.
inline std::string check_chain() {
    auto blocks = chain();
    if (blocks.size() >= 300) return "chain does not end";
    text::Pos base = text::block_of(text::store.text_base);
    std::vector<bool> in_chain(256, false);
    for (size_t i = 0; i < blocks.size(); ++i) {
        text::Pos b = blocks[i];
        text::Pos want_prev = i ? blocks[i - 1] : 0;
        if (text::link_prev(b) != want_prev) return "bad prev link in block " + std::to_string(i);
        unsigned n = (b - base) / 256;
        if (in_chain[n]) return "block twice in chain";
        in_chain[n] = true;
        if (!(text::store.block_map[n / 16] & (0x8000 >> (n % 16))))
            return "chain block not taken in map";
    }
    if (blocks.size() != text::store.blocks_used)
        return "blocks_used " + std::to_string(text::store.blocks_used) + " but chain has " +
               std::to_string(blocks.size());
    for (unsigned n = 0; n <= text::store.blocks_max; ++n) {
        if (in_chain[n]) continue;
        text::Pos b = text::Pos(base + 256 * n);
        for (unsigned o = 0; o < 256; ++o)
            if (platform::data_seg[b + o]) return "free block " + std::to_string(n) + " not zero";
        if (text::store.block_map[n / 16] & (0x8000 >> (n % 16))) return "free block taken in map";
    }
    // Behind the first end byte lie only end bytes, free bytes and the line
    // ends the layout puts before the next end byte.
    bool ended = false;
    for (text::Pos b : blocks)
        for (char c : block_bytes(b)) {
            if (ended && c && c != char(text::ch_end) && c != char(text::ch_lf))
                return "text behind the end byte";
            if (c == char(text::ch_end)) ended = true;
        }
    if (ended) return "";
    return "no end byte";
}

// The characters of the screen, row after row, for finding a message.
inline std::string screen_text() {
    std::string out;
    for (unsigned i = 0; i < 25 * 80; ++i)
        out += char(term::video_mem[i * 2]);
    return out;
}

// Loads text into the store just emptied as a file is loaded: 252 bytes a
// block from text_base, then the end bytes; every mark on the first byte.
inline void load_text(const std::string& text) {
    text::Fill f = text::fill_start();
    size_t i = 0;
    while (text.size() - i > text::block_text) {
        text::fill_put(f, reinterpret_cast<const uint8_t*>(text.data() + i), text::block_text);
        i += text::block_text;
        if (!text::fill_next(f)) return;
    }
    text::fill_put(f, reinterpret_cast<const uint8_t*>(text.data() + i), uint16_t(text.size() - i));
    text::fill_end(f);
    for (text::Pos& m : text::marks)
        m = text::store.text_base;
}

inline void clear_screen_mem() {
    for (unsigned i = 0; i < 25 * 80; ++i)
        term::video_mem[i * 2] = ' ';
}

inline bool shown(const char* msg) {
    return screen_text().find(std::string(msg).substr(0, 30)) != std::string::npos;
}

// The screen as it was when a test's key source last handed out a key:
// get_key clears the message line once it reads a key.
inline std::string screen_at_key;

inline int key_with_snapshot(int key) {
    screen_at_key = screen_text();
    return key;
}

inline bool shown_at_key(const char* msg) {
    return screen_at_key.find(std::string(msg).substr(0, 30)) != std::string::npos;
}

} // namespace store_test
