// A terminal emulator for tests (libvterm): feed it the bytes a program sent
// and read back what a terminal would show.
//
//   test::VtermScreen vt;          // 80x25, UTF-8, alternate screen allowed
//   vt.feed(bytes);
//   EXPECT_EQ(vt.row_text(3), "  hello");   // UTF-8, trailing blanks cut
//   auto c = vt.cell(3, 2);        // c.ch == U'h', c.fg, c.bold ...
//   EXPECT_TRUE(vt.cursor_visible);
//
// Colours are palette indexes in terminal order (0 black, 1 red, ... 7 white,
// 8-15 bright, 16-255 the 256-colour palette), -1 for the terminal's default
// colour, or -2 for a 24-bit colour (its value in fg_rgb, bg_rgb).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace test {

struct VtCell {
    char32_t ch = U' ';              // U' ' for an empty cell
    int fg = -1;                     // -2: a 24-bit colour, in fg_rgb
    int bg = -1;                     // -2: a 24-bit colour, in bg_rgb
    unsigned fg_rgb = 0, bg_rgb = 0; // 0xRRGGBB
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

class VtermScreen {
  public:
    explicit VtermScreen(int rows = 25, int cols = 80);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);
    VtCell cell(int row, int col) const;
    // The row's glyphs as UTF-8, trailing blanks removed.
    std::string row_text(int row) const;
    // All rows joined with "\n" (for failure messages).
    std::string dump() const;
    int cursor_row() const;
    int cursor_col() const;

    int rows, cols;
    bool cursor_visible = true;
    bool alt_screen = false;
    int bells = 0;

  private:
    VTerm* vt_;
    VTermScreen* screen_;
};

// UTF-8 of one code point.
std::string utf8_of(char32_t c);

} // namespace test
