// The terminal key decoder: bytes as terminals send them in, the bytes that
// DOS function 06h would deliver out (a character, or 00h and the IBM PC scan
// code of an extended key). It is fed one byte at a time and told how long
// the input has been silent, so it needs no clock and no terminal. The only
// thing it must know of the terminal is its family: the numbered keys 23 and
// 24 are Shift-F1 and Shift-F2 on the Linux console, F11 and F12 elsewhere.
#pragma once

#include <cstdint>

namespace term {

// Silence after which a waiting ESC is a lone Escape, unless ESCDELAY says
// otherwise: long enough for the rest of a key to cross a link with jitter.
constexpr int key_esc_ms = 200;
constexpr int key_esc_max_ms = 5000; // the longest wait ESCDELAY may ask for
constexpr int key_paste_ms = 1000;   // silence after which an unclosed paste ends
constexpr int key_out_max = 8;       // DOS bytes that one call can deliver

// Terminal families, as far as their keys differ.
enum key_terminal : uint8_t { kt_xterm, kt_linux, kt_rxvt };
// The family a TERM value names; every name that is not the Linux console's
// or rxvt's is taken as xterm-like (tmux, GNU screen and VTE send its forms).
uint8_t key_terminal_of(const char* term);
// 1 when the terminal takes xterm's modifyOtherKeys request (xterm and the
// terminals that call themselves xterm, and tmux), so Ctrl-Return and
// Ctrl-minus come as keys of their own; tmux says so through $TMUX.
int key_modify_other_keys(const char* term, const char* tmux);
// The Escape wait an ESCDELAY value asks for, in milliseconds as ncurses
// reads it: key_esc_ms when unset or not a number, at most key_esc_max_ms.
int key_esc_delay(const char* escdelay);

// Always: state says what the bytes already taken in began (nothing, ESC,
// a CSI or SS3 sequence, a UTF-8 character); paste is 1 between the brackets
// of a bracketed paste, whose text can never be taken for a command, and
// whose characters beyond ASCII are brought to their plain form.
struct key_decoder {
    uint8_t terminal;             // key_terminal; kept by key_reset
    uint16_t esc_ms = key_esc_ms; // the Escape wait (key_esc_delay); kept by key_reset
    uint8_t state;
    uint8_t alt; // the sequence in seq followed an ESC: its key has Alt
    uint8_t len; // parameter bytes of the sequence in seq
    uint8_t seq[24];
    uint8_t paste;
    uint16_t paste_changed; // pasted characters changed to a plain form
    uint16_t paste_dropped; // pasted characters with none
    uint8_t paste_cr;       // the last pasted byte was CR (an LF after it is dropped)
    uint8_t paste_end;      // bytes of the closing bracket "\e[201~" matched
    uint8_t utf_need;       // UTF-8 continuation bytes still to come
    uint8_t utf_len;
    uint8_t utf[4];
    char32_t refused;   // a typed character beyond ASCII the last byte completed, 0 none
    uint8_t paste_done; // a paste that changed or dropped characters has ended
    // The mouse key the last byte completed (key_mouse_*): its cell, 0-based;
    // mouse_new until the reader of the bytes has taken the cell.
    uint8_t mouse_new;
    uint8_t mouse_col, mouse_row;
};

// The mouse as the terminal reports it in xterm's SGR form (CSI < b;x;y M):
// a press of the first button and the wheel's turns become extended keys of
// scan codes the PC never sent; releases, motion, the other buttons and
// modified presses give nothing.
constexpr uint8_t key_mouse_click = 0x35, key_mouse_wheel_up = 0x36, key_mouse_wheel_down = 0x37;
// 1 when the terminal of this TERM (tmux: $TMUX) reports the mouse in that
// form when asked: xterm and the terminals that call themselves xterm, tmux,
// rxvt-unicode and a few others; not the Linux console, GNU screen or vt*.
int key_mouse_terminal(const char* term, const char* tmux);

// What the user is told of the keyboard's input: a typed character that no
// document holds (refused, which gave no key), or the end of a paste that
// brought characters to a plain form (changed) or dropped them.
struct key_notice {
    char32_t refused; // 0 for the end of a paste
    uint16_t changed, dropped;
};

// The key a terminal that sends Alt as the eighth bit means by a Latin-1
// character ("\u00e8" for Alt-h): the letter (lower case), digit, '-' or '='
// whose Alt key has a scan code, 0 when u is no such form. Such a character
// is also a letter of its own, so it never becomes a key: it can only be named.
uint8_t key_alt_form(char32_t u);

// Takes the decoder's notice, if it has one: a refused character first.
bool key_notice_take(key_decoder& d, key_notice& n);

// Forgets what was taken in; the terminal family stays.
void key_reset(key_decoder& d);
// Takes one terminal byte; writes the DOS bytes of every key it completes to
// out and returns their number (0 while a sequence is unfinished). A typed
// character beyond ASCII, which no document holds, gives nothing and leaves
// a notice (key_notice_take), as does the end of a paste that changed or
// dropped characters; the next byte may replace it, so take it after each.
int key_feed(key_decoder& d, uint8_t byte, uint8_t* out);
// Milliseconds of silence after which key_silence must be called, -1 when
// the decoder waits for nothing.
int key_deadline(const key_decoder& d);
// The input has been silent for ms milliseconds since the last byte: a lone
// ESC becomes Escape, an unfinished sequence is resolved or dropped.
int key_silence(key_decoder& d, int ms, uint8_t* out);

// The plain form of a character from outside (a paste, an imported file):
// itself below 80h, the hard space (1Dh) for the no-break space, else the C
// library's transliteration. Writes at most key_out_max - 1 bytes to out and
// returns their number, 0 when the character has no plain form.
int key_plain_form(char32_t u, uint8_t* out);

// UTF-8 a byte at a time: the continuation bytes a lead byte announces (0
// when b leads nothing), whether b may follow the len bytes collected (no
// overlong forms, surrogates or code points beyond 10FFFFh), and the code
// point of a complete character.
unsigned utf8_need(uint8_t b);
bool utf8_continues(const uint8_t* bytes, unsigned len, uint8_t b);
char32_t utf8_value(const uint8_t* bytes, unsigned len);

} // namespace term
