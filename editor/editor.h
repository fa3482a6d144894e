// The editing operations of the editor loop: the typing burst, the deletion
// keys and the undelete buffer. undel_buf always ends with FFh after at most
// undel_max {attribute byte, character} pairs.
#pragma once

#include <cstdint>

#include "text/store.h"

namespace editor {

constexpr uint16_t undel_max = 136;
// The deleted text of the last del_right: pairs {attribute byte as read
// (0 or 80h plus bits), character}, ended by FFh. A buffer of its own, not
// part of a record: del_right fills it, undelete reads it, and
// commands/edit_loop.cpp empties it at the start of an edit.
extern uint8_t undel_buf[undel_max * 2 + 2];
constexpr uint8_t undel_end = 0xFF;

// The attribute byte insert_cell and put_cell take for typing bits.
constexpr uint8_t attr_byte(uint8_t bits) {
    return bits ? static_cast<uint8_t>(text::attr_flag | bits) : 0;
}

// 1 for the codes that are entered as text: 20h-7Fh, Return, Tab, hard space
// and the format-line marker (the caller also checks the Alt and Ctrl flags).
constexpr uint16_t is_text_key(uint8_t k) {
    return (k >= 0x20 && k <= 0x7F) || k == text::ch_cr || k == text::ch_tab ||
           k == text::ch_hard_space || k == text::ch_format;
}

// Inserts ch with the attribute bits attr at the cursor, then every text key
// already waiting; another key ends the burst and waits in pending_key. On a
// full store each character is refused with its message and the edit goes on.
void insert_burst(uint8_t attr, uint8_t ch);
// Inserts the n characters of s at the cursor in that order, then takes in
// the text keys already waiting as insert_burst does: they follow all of s.
void insert_text(uint8_t attr, const uint8_t* s, uint16_t n);
// kind 0 one character (and the line end after the line's last one), 1 up to
// the next word's first character, 2 to the end of the line; at most
// undel_max cells go at one key and into undel_buf. Beep on the end byte.
void del_right(uint16_t kind);
// work.pos on a soft line end left after a deletion: one that now stands
// directly after another line end or at the document start goes (no empty
// line stays), any other is stepped over. work.pos ends on the next cell.
void pass_line_end();
// The character before the cursor; before a line end also the character in
// front of it. Beep at the document start. Nothing is kept.
void del_left();
// Inserts undel_buf at the cursor; the buffer keeps its contents.
void undelete();
// Moves the window line by line to the end of the document (Escape stops
// it) and puts the cursor at the end of the editing line.
void walk_to_end();

} // namespace editor
