// The terminal key decoder: bytes as terminals send them in, the bytes that
// DOS function 06h would deliver out (a character, or 00h and the IBM PC scan
// code of an extended key). It is fed one byte at a time and told how long
// the input has been silent, so it needs no clock and no terminal.
#pragma once

#include <cstdint>

namespace term {

constexpr int key_esc_ms = 40;     // silence after which a waiting ESC is a lone Escape
constexpr int key_paste_ms = 1000; // silence after which an unclosed paste ends
constexpr int key_out_max = 8;     // DOS bytes that one call can deliver

// Always: state says what the bytes already taken in began (nothing, ESC,
// a CSI or SS3 sequence, a UTF-8 character); paste is 1 between the brackets
// of a bracketed paste, whose text can never be taken for a command.
struct key_decoder {
    uint8_t state;
    uint8_t len; // parameter bytes of the sequence in seq
    uint8_t seq[24];
    uint8_t paste;
    uint8_t paste_cr;  // the last pasted byte was CR (an LF after it is dropped)
    uint8_t paste_end; // bytes of the closing bracket "\e[201~" matched
    uint8_t utf_need;  // UTF-8 continuation bytes still to come
    uint8_t utf_len;
    uint8_t utf[4];
};

void key_reset(key_decoder& d);
// Takes one terminal byte; writes the DOS bytes of every key it completes to
// out and returns their number (0 while a sequence is unfinished).
int key_feed(key_decoder& d, uint8_t byte, uint8_t* out);
// Milliseconds of silence after which key_silence must be called, -1 when
// the decoder waits for nothing.
int key_deadline(const key_decoder& d);
// The input has been silent for ms milliseconds since the last byte: a lone
// ESC becomes Escape, an unfinished sequence is resolved or dropped.
int key_silence(key_decoder& d, int ms, uint8_t* out);

} // namespace term
