// The print stream read as printed pages: printer codes and overprints give
// each cell its flags, and the pages come out as UTF-8 text. The letter is
// built the way the print engine sends a page (the line, then CR and the
// underscores, then CR and the bold characters again; user codes around each
// character), with the user attributes of the sample parameter file.
#include "pdf_tools.h"

#include "convert/page_image.h"
#include "core/params.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pdf_test;

namespace {

// Feeds hand-built print streams to the stream parser and checks what it makes of them at two
// levels: the cells of the parsed page image and the UTF-8 text written from it. For the letter,
// the stream and the expected text are made from the same pieces, one with codes and overprints,
// the other without, so that the two can differ only in what the converter must remove. The two
// tables after it take single codes and layout rules one by one. The masks here are the test's own
// attribute bits, separate from the parser's cell flags.
constexpr int bold = 1, under = 2, user1 = 4, user2 = 8, user3 = 16, user4 = 32;

// A code list ends at the first FFh or after 20 bytes, whichever comes first, so a completely
// filled list needs no end mark.
std::string codes(const uint8_t* list) {
    std::string s;
    for (int i = 0; i < 20 && list[i] != 0xFF; ++i)
        s += char(list[i]);
    return s;
}

// A run of characters that share their attributes. The text is in the printer's code page, one
// byte to a column, and attrs is an OR of the masks above, 0 for plain.
struct Piece {
    std::string text;
    int attrs;
};

// One printed line in the print engine's form, from pieces of text and
// their attributes; the first column is blank as the engine prints it.
std::string engine_line(const std::vector<Piece>& pieces, const core::Params& p) {
    // The three passes start with the same blank first column and grow by one column per
    // character, which keeps underscores and bold strikes under and over the right letters.
    std::string first = " ", under_pass = " ", bold_pass = " ";
    bool any_under = false, any_bold = false;
    const int user_bits[4] = {user1, user2, user3, user4};
    for (const Piece& piece : pieces)
        for (char c : piece.text) {
            // User codes go into the first pass alone. They take no column on paper, so the string
            // gets longer while the print position does not.
            for (int k = 0; k < 4; ++k)
                if (piece.attrs & user_bits[k]) first += codes(p.user[k].set_codes);
            first += c;
            for (int k = 0; k < 4; ++k)
                if (piece.attrs & user_bits[k]) first += codes(p.user[k].reset_codes);
            // A character without the attribute adds a blank to the pass, since skipping it would
            // shift the rest to the left. For a plain a and a bold b the line becomes blank, a, b,
            // then CR, two blanks and b.
            under_pass += (piece.attrs & under) ? '_' : ' ';
            bold_pass += (piece.attrs & bold) ? c : ' ';
            any_under |= (piece.attrs & under) != 0;
            any_bold |= (piece.attrs & bold) != 0;
        }
    // A pass with nothing to strike is left out, so a plain line holds no CR except the one that
    // ends it.
    std::string line = first;
    if (any_under) line += "\r" + under_pass;
    if (any_bold) line += "\r" + bold_pass;
    return line + "\r\n";
}

// The text expected for the same pieces: attributes dropped, the blank first column kept, LF alone
// at the end. Pieces must not end a line in a blank, because the text output strips trailing
// blanks.
std::string plain_line(const std::vector<Piece>& pieces) {
    std::string s = " ";
    for (const Piece& piece : pieces)
        s += piece.text;
    return s + "\n";
}

// Takes a two-page letter through the whole way from engine stream to text. The pieces mix single
// attributes, combined ones and box-drawing characters, so codes, overprints and glyph mapping
// meet on the same page.
TEST(ConvertText, LetterWithAttributesHeaderAndPageNumbers) {
    core::Params p = sample_params();
    // Page by page: the lines as typed (with their attributes), blank lines
    // as empty lists.
    const std::vector<std::vector<Piece>> page1 = {
        {},
        {},
        {},
        {{"         Dear Ms. Dupr\x82,", 0}},
        {},
        {{"         This is ", 0},
         {"important", bold},
         {" news: ", 0},
         {"please", under},
         {" read it.", 0}},
        {{"         It comes in ", 0},
         {"slanted", user1},
         {" and ", 0},
         {"narrow", user2},
         {" letters,", 0}},
        {{"         with x", 0},
         {"2", user3},
         {" and H", 0},
         {"2", user4},
         {"O, ", 0},
         {"both", bold | under},
         {" at once.", 0}},
        {{"         \xda\xc4\xc4\xc4\xbf ", 0}, {"\xab", bold}, {" of the caf\x82", 0}},
        {{"         \xc0\xc4\xc4\xc4\xd9", 0}},
        {},
        {{"                                   -1-", 0}},
    };
    const std::vector<std::vector<Piece>> page2 = {
        {{"         Letter of 20 December", 0}},
        {},
        {},
        {{"         Kind regards,", 0}},
        {{"         The ", 0}, {"Writer", user1 | bold}},
        {},
        {{"                                   -2-", 0}},
    };
    std::string stream, expected;
    for (const auto& line : page1) {
        // An empty list is sent as a bare CR LF and expected as a bare LF. Passing it to
        // plain_line would leave the blank first column, which the text output removes.
        stream += line.empty() ? "\r\n" : engine_line(line, p);
        expected += line.empty() ? "\n" : plain_line(line);
    }
    stream += "\f";
    expected += "\f";
    for (const auto& line : page2) {
        stream += line.empty() ? "\r\n" : engine_line(line, p);
        expected += line.empty() ? "\n" : plain_line(line);
    }
    // The stream ends each page with a form feed, yet nothing is added to expected here: in the
    // text a form feed separates pages, and the last one must not open an empty third page.
    stream += "\f";
    // The expected text in UTF-8: the same lines with the glyphs mapped.
    const std::pair<std::string, std::string> glyphs[] = {
        {"\x82", "é"}, {"\xab", "½"}, {"\xda", "┌"}, {"\xc4", "─"},
        {"\xbf", "┐"}, {"\xc0", "└"}, {"\xd9", "┘"},
    };
    // Replacing in place, always searching from the start, ends because no UTF-8 sequence in the
    // table contains a byte that is on its left side. A new glyph must keep to that, or the loop
    // would never finish or would spoil glyphs already mapped.
    for (const auto& [from, to] : glyphs)
        for (std::size_t at; (at = expected.find(from)) != std::string::npos;)
            expected.replace(at, from.size(), to);

    std::string text = convert(stream, print::image_text);
    EXPECT_EQ(text, expected);
    // One occurrence of each word shows that the bold pass and the underscores were merged into
    // the first strike and not written out as further text.
    for (const char* word : {"important", "please", "slanted", "narrow", "both", "Writer", "-1-",
                             "-2-", "Letter of 20 December"})
        EXPECT_EQ(count_of(text, word), 1u) << word;
    // Neither ESC nor CR may survive. The cast matters because the bytes of UTF-8 glyphs are
    // negative where char is signed and would fail the comparison.
    for (char c : text)
        EXPECT_TRUE(uint8_t(c) >= 0x20 || c == '\n' || c == '\f') << "control byte " << int(c);
    for (const char* glyph : {"é", "½", "┌───┐", "└───┘"})
        EXPECT_NE(text.find(glyph), std::string::npos) << glyph;
    EXPECT_EQ(count_of(text, "\f"), 1u);
}

TEST(ConvertText, CodesAndOverprintsSetTheCellFlags) {
    core::Params p = sample_params();
    // Wraps one character in a user attribute's set and reset codes and adds a plain n, which
    // shows whether the reset took effect.
    auto user = [&](int k, const char* c) {
        return codes(p.user[k].set_codes) + c + codes(p.user[k].reset_codes) + "n";
    };
    constexpr uint16_t none = 0;
    // Each stream must print one character under test and then n. Pitch is 1000 for plain print
    // and rises as characters get narrower, and over holds a second, different letter struck on
    // the same cell. Literals are split after a hex escape where the next character is itself a
    // hex digit, since E or 4 would otherwise be read as part of the escape; streams with a NUL
    // inside go through bytes with their length.
    struct Row {
        const char* what;
        std::string stream;
        uint8_t ch;
        uint16_t flags;
        uint16_t pitch;
        uint8_t over = 0;
    } rows[] = {
        {"ESC E, ESC F",
         "\x1b"
         "EB\x1b"
         "Fn",
         'B', print::cell_bold, 1000},
        {"ESC G, ESC H", "\x1bGB\x1bHn", 'B', print::cell_bold, 1000},
        {"ESC 4, ESC 5",
         "\x1b"
         "4I\x1b"
         "5n",
         'I', print::cell_italic, 1000},
        {"ESC - 1, ESC - 0", "\x1b-1U\x1b-0n", 'U', print::cell_underline, 1000},
        {"ESC - as bytes 1 and 0", bytes("\x1b-\x01U\x1b-\x00n", 8), 'U', print::cell_underline,
         1000},
        {"ESC S 0, ESC T", "\x1bS0S\x1bTn", 'S', print::cell_super, 1000},
        {"ESC S 1, ESC T", "\x1bS1S\x1bTn", 'S', print::cell_sub, 1000},
        {"ESC W 1, ESC W 0", "\x1bW1W\x1bW0n", 'W', print::cell_double, 1000},
        {"SI, DC2",
         "\x0f"
         "C\x12n",
         'C', none, 1714},
        {"ESC M, ESC P", "\x1bMe\x1bPn", 'e', none, 1200},
        {"ESC ! bold italic",
         bytes("\x1b!\x48"
               "B\x1b!\x00n",
               8),
         'B', print::cell_bold | print::cell_italic, 1000},
        {"PCL stroke weight", "\x1b(s3BB\x1b(s0Bn", 'B', print::cell_bold, 1000},
        {"sample ITAL codes", user(0, "I"), 'I', print::cell_italic, 1000},
        {"sample COND codes", user(1, "C"), 'C', none, 1667},
        {"sample SUPR codes", user(2, "S"), 'S', print::cell_super, 1000},
        {"sample SUBS codes", user(3, "S"), 'S', print::cell_sub, 1000},
        {"struck again after backspace", "A\bAn", 'A', print::cell_bold, 1000},
        {"underscore after backspace", "A\b_n", 'A', print::cell_underline, 1000},
        {"letter over an underscore", "_\bAn", 'A', print::cell_underline, 1000},
        {"another letter struck over", "A\bBn", 'A', none, 1000, 'B'},
        {"ESC @ resets the printer",
         "\x1b"
         "E\x1b-1\x1b@Rn",
         'R', none, 1000},
    };
    for (const Row& r : rows) {
        // The result is left in the global page_image, where this call's page must stand alone for
        // the checks below to hold.
        print::parse_stream(reinterpret_cast<const uint8_t*>(r.stream.data()), r.stream.size(), 0);
        // These counts are asserted, not merely expected, because the lines after them index into
        // the vectors.
        ASSERT_EQ(print::page_image.pages.size(), 1u) << r.what;
        ASSERT_EQ(print::page_image.pages[0].lines.size(), 1u) << r.what;
        const auto& cells = print::page_image.pages[0].lines[0].cells;
        // Two cells, however long the stream: codes take up no cell, and a character struck after
        // a backspace joins the cell already there.
        ASSERT_EQ(cells.size(), 2u) << r.what;
        EXPECT_EQ(cells[0].ch, r.ch) << r.what;
        EXPECT_EQ(cells[0].flags, r.flags) << r.what;
        EXPECT_EQ(cells[0].pitch, r.pitch) << r.what;
        // Striking the same letter again gives bold and an underscore gives underline, both with
        // over left at 0. In the row that strikes B on A, ch stays A and over becomes B.
        EXPECT_EQ(cells[0].over, r.over) << r.what;
        // The code that ends the mode leaves the next character plain.
        EXPECT_EQ(cells[1].ch, 'n') << r.what;
        EXPECT_EQ(cells[1].flags, none) << r.what;
        EXPECT_EQ(cells[1].pitch, 1000) << r.what;
    }
    // The page image is shared state, so the last row's page is cleared before other tests run.
    print::clear_page_image();
}

// Layout rules of the text form. In the tab row ab ends at column 2, so c lands on 8; from column
// 9 two tabs go to 16 and 24, where d stands. In the full form row 66 line ends have already
// filled the page, so the form feed after them adds no second break. In the last row the count 2
// makes ESC and E data to be printed, where outside such data they would switch on bold.
TEST(ConvertText, LinesTabsAndPagesAsText) {
    struct Row {
        const char* what;
        std::string stream;
        std::string text;
    } rows[] = {
        {"CR LF and LF alone both end a line", "one\r\ntwo\nthree", "one\ntwo\nthree\n"},
        {"a tab moves to the next multiple of 8", "ab\tc\t\td", "ab      c               d\n"},
        {"trailing blanks and blank lines go", "a   \r\n\r\n   \r\n", "a\n"},
        {"leading blank lines stay", "\r\n\r\nx\r\n", "\n\nx\n"},
        {"a blank page between form feeds", "a\f\fb", "a\n\f\fb\n"},
        {"a full form then a form feed", std::string(66, '\n') + "\fb", "\fb\n"},
        {"underscores over blanks stay underscores", "Name: ____\r\n", "Name: ____\n"},
        {"underlined blanks are blanks", "a b\r___\r\n", "a b\n"},
        {"control bytes without a meaning show as glyphs", "\x01\x03\x7f", "☺♥⌂\n"},
        {"NUL, BEL, DC1, DC3 and CAN do nothing",
         bytes("a\x00\x07\x11\x13\x18"
               "b",
               7),
         "ab\n"},
        // Transparent data is the one way a control byte reaches a cell.
        {"PCL transparent data prints as glyphs",
         "\x1b&p2X\x1b"
         "Ez",
         "←Ez\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(convert(r.stream, print::image_text), r.text) << r.what;
}

} // namespace
