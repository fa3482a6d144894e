// ANSI mode's standard-output stream: the program's bytes go out as written
// (LF as CR LF; with a UTF-8 locale, bytes 80h-FFh and control characters as
// their code page 437 glyphs), buffered until the program waits for a key.
// Bytes leave in the order they were written, whichever function wrote them.
#pragma once

#include <cstddef>

namespace term {

void ansi_write(const char* s, std::size_t n);
void ansi_puts(const char* s);
void ansi_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ansi_putc(unsigned char ch);
// DOS function 06h output: one character straight to the console (no LF
// to CR LF; a glyph is still shown as its glyph).
void direct_out(unsigned char ch);
// A character written into a cell: as direct_out, but ESC, BEL, BS, LF and
// CR show their glyphs too, so text and names never act on the terminal.
void cell_out(unsigned char ch);
// Sends what is buffered; costs nothing when the buffer is empty.
void ansi_flush();
// Where the next byte goes, counted over all bytes that entered the buffer.
std::size_t ansi_mark();
// Puts n bytes in at mark at, ahead of those written since, as they are (no
// translation, not counted in total); false when they have left the buffer
// already or there is no room.
bool ansi_insert(std::size_t at, const char* s, std::size_t n);

// The stream: the translated bytes not sent yet (used of buf) and those that
// left it before (left), the bytes
// that entered it so far (total, counted before any translation; the output
// primitives compare it to know whether anyone else moved the cursor), and
// hold: while set (the terminal is too small to show the screen and shows a
// notice instead), flushed bytes are dropped; and owed, a cursor move the
// output primitives owe (null: none), which the stream makes, once, before
// any other byte enters it and before it is flushed, so a position that is
// moved on from before anything is written costs nothing. Written by
// term/ansi_stream.cpp, except hold, which ansi_follow_size (term/shadow.cpp)
// sets and clears, and owed, which term/output.cpp sets and clears (and the
// stream clears when it makes the move). due: screen work a layer above
// holds back until the screen is next shown (null: none), done first by
// every flush, in either output mode, before the console frame is built; it
// must not write to the stream. Set and cleared by editor/window.cpp (the
// rows a moving window kept), cleared here before it is called.
struct AnsiStream {
    char buf[8192];
    std::size_t used = 0;
    std::size_t total = 0;
    std::size_t left = 0; // bytes that left buf, sent or dropped
    int hold = 0;
    void (*owed)() = nullptr;
    void (*due)() = nullptr;
};
extern AnsiStream ansi_stream;

} // namespace term
