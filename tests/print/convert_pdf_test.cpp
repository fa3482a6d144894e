// Print streams drawn to PDF, read back with poppler's tools: the pages, the
// text of each page, bold, underline and raised text as they look, escape
// codes that never show as text, code page 437 glyphs, the paper, and
// streams that are broken or very large.
#include "pdf_tools.h"

#include "platform/paper.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <random>
#include <regex>

using namespace pdf_test;

namespace {

// Numbering starts at 1, so the last line of a page tells how many lines it took.
std::string lines_of(const std::string& text, int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += text + std::to_string(i) + "\r\n";
    return s;
}

// The bar after every line, the last one included, makes a missing, extra or split line visible in
// a single comparison.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "|";
    return s;
}

TEST(ConvertPdf, PagesByFormFeedAndByFormLength) {
    // A form length of 0 stands for the usual 66 lines: 140 lines make 66 + 66 + 8. With forms of
    // 20, 50 lines make 20 + 20 + 10. A feed that comes just as a form is full must not add an
    // empty page, while two feeds in a row do leave one.
    struct Row {
        const char* what;
        std::string stream;
        int form_lines;
        int pages;
    } rows[] = {
        {"one short page", "  Hello\r\n", 0, 1},
        {"two pages by a form feed", "one\r\n\ftwo\r\n", 0, 2},
        {"six pages, a form feed after each", "1\f2\f3\f4\f5\f6\f", 0, 6},
        {"a last form feed feeds no empty page", "a\r\n\f", 0, 1},
        {"two form feeds give a blank page between", "a\f\fb", 0, 3},
        {"140 lines on forms of 66", lines_of("line", 140), 0, 3},
        {"50 lines on forms of 20", lines_of("line", 50), 20, 3},
        {"a form feed right after a full form", lines_of("x", 66) + "\fy\r\n", 0, 2},
        {"nothing at all is one blank page", "", 0, 1},
    };
    TempDir dir;
    for (const Row& r : rows)
        EXPECT_EQ(pdf_pages(pdf_file(dir, r.stream, r.form_lines)), r.pages) << r.what;
}

TEST(ConvertPdf, EveryPageOfALongImageIsInThePageTreeInOrder) {
    // Counts about the nodes of 256 pages each and of 256 such nodes.
    TempDir dir;
    for (int pages : {1, 255, 256, 257, 65536, 65537}) {
        std::string stream;
        for (int i = 1; i <= pages; ++i)
            stream += "P" + std::to_string(i) + "\r\n\f";
        std::string pdf = pdf_file(dir, stream);
        ASSERT_EQ(pdf_pages(pdf), pages);
        for (int page : {1, pages / 2 + 1, pages})
            EXPECT_EQ(joined(text_lines(page_text(pdf, page))), "P" + std::to_string(page) + "|")
                << pages << " pages, page " << page;
    }
}

TEST(ConvertPdf, EachPageHoldsItsLines) {
    std::string stream = "\r\n\r\n\r\n"
                         "          Dear Sir,\r\n"
                         "\r\n"
                         "          This is the first page.\r\n"
                         "\r\n\r\n"
                         "                                    -1-\r\n"
                         "\f"
                         "          Running header\r\n\r\n\r\n"
                         "          Second page here.\r\n"
                         "                                    -2-\r\n"
                         "\f";
    TempDir dir;
    std::string pdf = pdf_file(dir, stream);
    ASSERT_EQ(pdf_pages(pdf), 2);
    // Blank lines and the left margin are not part of the comparison; the order of the lines and
    // the page they fall on are.
    EXPECT_EQ(joined(text_lines(page_text(pdf, 1))), "Dear Sir,|This is the first page.|-1-|");
    EXPECT_EQ(joined(text_lines(page_text(pdf, 2))), "Running header|Second page here.|-2-|");
}

TEST(ConvertPdf, FormLinesFillThePageAtSixLinesAnInch) {
    TempDir dir;
    // 66 lines fill a form: line 66 is the last of page 1, line 67 starts page 2.
    std::string pdf = pdf_file(dir, lines_of("L", 67));
    ASSERT_EQ(pdf_pages(pdf), 2);
    std::vector<std::string> first = text_lines(page_text(pdf, 1));
    ASSERT_EQ(first.size(), 66u);
    EXPECT_EQ(first.back(), "L66");
    EXPECT_EQ(joined(text_lines(page_text(pdf, 2))), "L67|");
    // A form longer than the paper holds at 6 lines an inch still fits on it.
    for (int paper : {platform::paper_a4, platform::paper_letter}) {
        // At 6 lines an inch 100 lines need 16.7 inches, more than either paper has, so they must
        // be set closer. Finding L100 shows that the end was not lost off the page.
        std::string tall = pdf_file(dir, lines_of("L", 100), 100, paper);
        ASSERT_EQ(pdf_pages(tall), 1);
        EXPECT_EQ(text_lines(page_text(tall, 1)).back(), "L100") << "paper " << paper;
    }
}

TEST(ConvertPdf, BoldOverprintShowsOnceInTheBoldFace) {
    TempDir dir;
    std::string plain_pdf = dir.file("plain.pdf"), bold_pdf = dir.file("bold.pdf");
    test::write_file(plain_pdf, convert("  Strong words\r\n", print::image_pdf));
    // As the print engine overprints: the line, CR, blanks, the bold word again.
    test::write_file(bold_pdf, convert("  Strong words\r  Strong\r\n", print::image_pdf));
    std::string text = page_text(bold_pdf, 1);
    EXPECT_EQ(count_of(text, "Strong"), 1u) << text;
    EXPECT_EQ(joined(text_lines(text)), "Strong words|");
    std::string fonts = test::run_output({"pdffonts", bold_pdf});
    EXPECT_NE(fonts.find("DejaVuSansMono-Bold"), std::string::npos) << fonts;
    EXPECT_EQ(test::run_output({"pdffonts", plain_pdf}).find("Bold"), std::string::npos);
    // The bold word is darker than the same word in the regular face; the
    // word after it is the same in both.
    Gray plain = render(plain_pdf, 1, 150), bold = render(bold_pdf, 1, 150);
    ASSERT_GT(plain.width, 0);
    ASSERT_GT(bold.width, 0);
    // The first line stands a quarter inch in from the top and the left edge.
    int cell = 150 / 10, row = 150 / 6, in = 150 / 4;
    int p = plain.dark(in + 2 * cell, in, in + 8 * cell, in + row);
    int b = bold.dark(in + 2 * cell, in, in + 8 * cell, in + row);
    EXPECT_GT(b, p * 5 / 4) << "plain " << p << ", bold " << b;
    EXPECT_EQ(bold.dark(in + 9 * cell, in, in + 14 * cell, in + row),
              plain.dark(in + 9 * cell, in, in + 14 * cell, in + row));
}

TEST(ConvertPdf, UnderlinedWordsHaveALineUnderThem) {
    struct Row {
        const char* what;
        std::string stream;
    } rows[] = {
        {"underscores after CR", "word\r____\r\n"},
        {"underscores after backspaces", "word\b\b\b\b____\r\n"},
        {"underscores first, then the word", "____\rword\r\n"},
        {"ESC - 1 and ESC - 0", "\x1b-1word\x1b-0 next\r\n"},
        {"PCL underline on and off", "\x1b&dDword\x1b&d@ next\r\n"},
    };
    TempDir dir;
    int cell = 150 / 10;
    Gray plain = render(pdf_file(dir, "word next\r\n"), 1, 150);
    ASSERT_GT(plain.width, 0);
    // Without an underline no row has a dark run of even two cells, so a long run in the rows
    // below cannot come from the letters.
    EXPECT_LT(plain.longest_row_run(), 2 * cell);
    for (const Row& r : rows) {
        std::string pdf = pdf_file(dir, r.stream);
        // The word must still be found exactly once, whichever of the two was printed first and
        // however the carriage went back.
        EXPECT_EQ(count_of(page_text(pdf, 1), "word"), 1u) << r.what;
        Gray g = render(pdf, 1, 150);
        // A rule under the four cells of the word, and not under the next word.
        EXPECT_GE(g.longest_row_run(), 4 * cell - 2) << r.what;
        // Four cells are 60 pixels, so 58 to 62 passes. A rule that ran on under " next" would be
        // 135 long.
        EXPECT_LE(g.longest_row_run(), 4 * cell + 2) << r.what;
    }
}

// The top left corner of a word's box on a page, as pdftotext -bbox reports
// it in points from the top left corner of the paper; {-1, -1} when missing.
std::pair<double, double> word_corner(const std::string& pdf, int page, const std::string& word) {
    std::string xml = test::run_output({"pdftotext", "-bbox", pdf, "-"});
    std::size_t at = 0;
    for (int p = 0; p < page && at != std::string::npos; ++p)
        at = xml.find("<page ", at + 1);
    if (at == std::string::npos) return {-1, -1};
    std::string one = xml.substr(at, xml.find("</page>", at) - at);
    std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
    std::smatch m;
    if (!std::regex_search(one, m, re)) return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

TEST(ConvertPdf, EveryLineOfAPageStandsInTheSameFrame) {
    // As the print engine sends a letter: page 1 starts with 3 blank lines,
    // page 2 (after the form feed) with the header at column 0 of its first
    // line and 2 blank lines; the body at column 10. The frame begins a
    // quarter inch (18 pt) in from each edge; a column is 7.2 pt (10 to the
    // inch), a line 12 pt (6 to the inch) where the 66 lines of a form fit
    // the frame (A4), else the frame's height shared by them (Letter).
    const std::string stream = "\r\n\r\n\r\n          Dear Sir,\r\n\f"
                               "Acme Ltd\r\n\r\n\r\n          Second page\r\n";
    struct Row {
        int page;
        const char* word;
        int column, line;
    } rows[] = {
        {1, "Dear", 10, 3},
        {2, "Acme", 0, 0},
        {2, "Second", 10, 3},
    };
    TempDir dir;
    for (int paper : {platform::paper_a4, platform::paper_letter}) {
        std::string pdf = pdf_file(dir, stream, 0, paper);
        const double line3 = word_corner(pdf, 1, "Dear").second;
        const double line = paper == platform::paper_a4 ? 12.0 : (11 * 72 - 36) / 66.0;
        for (const Row& r : rows) {
            auto [x, y] = word_corner(pdf, r.page, r.word);
            EXPECT_NEAR(x, 18 + 7.2 * r.column, 0.6) << r.word << " on paper " << paper;
            // Boxes are as tall as the font says; lines are 12 pt apart.
            EXPECT_NEAR(y - line3, line * (r.line - 3), 0.6) << r.word << " on paper " << paper;
        }
        // No ink above or left of the frame, on either page (1 pixel a point).
        for (int page : {1, 2}) {
            Gray g = render(pdf, page, 72);
            ASSERT_GT(g.dark(), 0) << "page " << page;
            EXPECT_EQ(g.dark(0, 0, g.width, 18), 0) << "page " << page << " paper " << paper;
            EXPECT_EQ(g.dark(0, 0, 18, g.height), 0) << "page " << page << " paper " << paper;
        }
    }
}

// The middle height of a word's box as pdftotext -bbox reports it (y grows
// downwards).
double word_middle(const std::string& pdf, const std::string& word) {
    std::string xml = test::run_output({"pdftotext", "-bbox", pdf, "-"});
    // The word goes into the pattern as it is, so it must hold no characters special to a regular
    // expression. The numbers may be negative, as a box can reach above the top of the page.
    std::regex re("<word [^>]*yMin=\"(-?[0-9.]+)\"[^>]*yMax=\"(-?[0-9.]+)\">" + word + "</word>");
    std::smatch m;
    // -1 marks a word that was not found; callers check for a positive value before they compare.
    return std::regex_search(xml, m, re) ? (std::stod(m[1]) + std::stod(m[2])) / 2 : -1;
}

TEST(ConvertPdf, SuperscriptSitsHigherAndSubscriptLower) {
    struct Row {
        const char* what;
        std::string stream;
        int direction; // -1 higher, +1 lower
    } rows[] = {
        {"ESC S 0", "base \x1bS0up\x1bT\r\n", -1},
        {"ESC S 1", "base \x1bS1up\x1bT\r\n", +1},
        // The sample parameter file's SUPR and SUBS codes around each character.
        {"PCL half a line up", "base \x1b&a-.5Ru\x1b&a+.5R\x1b&a-.5Rp\x1b&a+.5R\r\n", -1},
        {"PCL half a line down", "base \x1b&a+.5Ru\x1b&a-.5R\x1b&a+.5Rp\x1b&a-.5R\r\n", +1},
    };
    TempDir dir;
    for (const Row& r : rows) {
        std::string pdf = pdf_file(dir, r.stream);
        // In the PCL rows each letter is shifted and brought back on its own, yet "up" has to be
        // found as one word, so both letters must end at the same height.
        double base = word_middle(pdf, "base"), up = word_middle(pdf, "up");
        ASSERT_GT(base, 0) << r.what;
        ASSERT_GT(up, 0) << r.what;
        // Smaller y is higher on the page. The 2 points of margin keep a mere difference in box
        // size from counting as a shift; half a line is 6 points.
        if (r.direction < 0)
            EXPECT_LT(up, base - 2) << r.what;
        else
            EXPECT_GT(up, base + 2) << r.what;
    }
}

// The width of a word's box as pdftotext -bbox reports it, -1 when missing.
double word_width(const std::string& pdf, const std::string& word) {
    std::string xml = test::run_output({"pdftotext", "-bbox", pdf, "-"});
    // xMin comes first in the element, and the first word that matches is the one measured.
    std::regex re("<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>" + word + "</word>");
    std::smatch m;
    return std::regex_search(xml, m, re) ? std::stod(m[2]) - std::stod(m[1]) : -1;
}

TEST(ConvertPdf, PitchAndWidthCodesSetTheWidthOfTheLetters) {
    // Widths in points: 72 / characters per inch for each letter.
    struct Row {
        const char* what;
        std::string stream;
        const char* word;
        // Eight letters at 10 to the inch are 57.6 points, and four of double width come to the
        // same. Condensed ones take 4.2 points each, so the mixed word is 28.8 + 16.8 = 45.6. It
        // must come out as one word although the pitch changes inside it.
        double width;
    } rows[] = {
        {"10 to the inch", "abcdefgh\r\n", "abcdefgh", 8 * 7.2},
        {"SI condensed",
         "\x0f"
         "abcdefgh\x12\r\n",
         "abcdefgh", 8 * 72 / 17.14},
        {"ESC M elite", "\x1bMabcdefgh\x1bP\r\n", "abcdefgh", 8 * 6.0},
        {"ESC W 1 double width", "\x1bW1abcd\x1bW0\r\n", "abcd", 4 * 14.4},
        {"PCL pitch 16.67", "\x1b(s16.67Habcdefgh\x1b(s10H\r\n", "abcdefgh", 8 * 72 / 16.67},
        {"a word that turns condensed",
         "abcd\x0f"
         "efgh\x12\r\n",
         "abcdefgh", 4 * 7.2 + 4 * 72 / 17.14},
    };
    // One point of slack absorbs rounding and is far less than the 9.6 points between eight elite
    // letters and eight at 10 to the inch.
    TempDir dir;
    for (const Row& r : rows)
        EXPECT_NEAR(word_width(pdf_file(dir, r.stream), r.word), r.width, 1.0) << r.what;
}

// A hex escape in C++ takes in every hex digit after it, so codes that go on with a digit or a
// letter from A to F are split into two literals. Codes with a zero byte are given with their
// length, because a plain C string would end there.
TEST(ConvertPdf, NoEscapeSequenceLeaksIntoTheText) {
    // Each code followed by a word on a line of its own; only the words may
    // come out.
    const std::string codes[] = {
        "\x1b@",
        "\x1b"
        "E",
        "\x1b"
        "F",
        "\x1b"
        "4",
        "\x1b"
        "5",
        "\x1b-1",
        "\x1b-0",
        bytes("\x1b-\x00", 3),
        "\x1bS0",
        "\x1bT",
        "\x1bW1",
        "\x1bW0",
        "\x0f",
        "\x12",
        "\x1b!\x08",
        bytes("\x1b!\x00", 3),
        "\x1b"
        "3$",
        bytes("\x1b"
              "C\x00\x0b",
              4),
        bytes("\x1b"
              "D\x08\x10\x00",
              5),
        bytes("\x1b*\x00\x03\x00"
              "ABC",
              8),
        bytes("\x1bK\x02\x00XY", 6),
        bytes("\x1b(C\x02\x00\x10\x00", 7),
        "\x1bx1",
        "\x1bl\x05",
        bytes("\x1b"
              "B\x05\x00",
              4),
        "\x1b(s1S",
        "\x1b(s0S",
        "\x1b(s16.67H",
        "\x1b(s10H",
        "\x1b(s3B",
        "\x1b(s0B",
        "\x1b&a-.5R",
        "\x1b&a+.5R",
        "\x1b(8U",
        "\x1b&l1o2A",
        "\x1b*b3WXYZ",
        "\x1b%-12345X",
        "\x1b&k2S",
        "\x1b&k0S",
        "\x1b*p100x200Y",
        "\x1b"
        "E",
        "\x1b(s1p12v0s3b4099T",
        "\x1b"
        "F",
    };
    std::string stream, expected;
    int i = 0;
    for (const std::string& code : codes) {
        // The number in the word tells which code went wrong when the comparison fails.
        std::string word = "w" + std::to_string(i++);
        // Nothing stands between code and word: a code read too far swallows the w, and one read
        // too short leaves its tail in front of it. Settings carry over from one line to the next,
        // and the words must come through all the same.
        stream += code + word + "\r\n";
        expected += word + "\n";
    }
    // The text image and the PDF are held to the same list, so a code that leaks in only one of
    // them is caught.
    EXPECT_EQ(convert(stream, print::image_text), expected);
    TempDir dir;
    std::string pdf_text = page_text(pdf_file(dir, stream), 1);
    std::string lines;
    for (const std::string& line : text_lines(pdf_text))
        lines += line + "\n";
    EXPECT_EQ(lines, expected) << pdf_text;
}

TEST(ConvertPdf, CodePage437GlyphsComeOutAsThemselves) {
    // The stream is in code page 437 and the expected text in UTF-8, so byte 82h has to come out
    // as é and C4h as ─.
    std::string stream = "caf\x82 \xab \xda\xc4\xc2\xc4\xbf \xb3\xc5\xb3 \xc0\xc4\xc1\xc4\xd9 "
                         "\xb0\xb1\xb2 \xe1\r\n";
    const char* expected = "café ½ ┌─┬─┐ │┼│ └─┴─┘ ░▒▓ ß";
    TempDir dir;
    EXPECT_EQ(joined(text_lines(page_text(pdf_file(dir, stream), 1))), std::string(expected) + "|");
    EXPECT_EQ(convert(stream, print::image_text), std::string(expected) + "\n");
}

// The system's CP437 converter as the oracle for the upper half of the
// code page.
std::string iconv_utf8(const std::string& cp437) {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    // On failure the result is empty; the caller's check for a box character then reports that the
    // converter is at fault and not the PDF.
    if (cd == iconv_t(-1)) return "";
    // Four bytes for each input byte are enough for any character in UTF-8.
    std::string in = cp437, out(cp437.size() * 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1)) return "";
    // iconv lowers ol by what it has written, so the difference is the length of the result.
    out.resize(out.size() - ol);
    return out;
}

TEST(ConvertPdf, EveryUpperHalfCodeIsItsCodePage437Glyph) {
    std::string stream, expected;
    // Eight lines of 16 codes, from 80h to FEh; the last has 15, as FFh would be lost as a blank
    // at the end of a line.
    for (int row = 0x80; row < 0x100; row += 16) {
        std::string line;
        for (int c = row; c < row + 16 && c < 0xFF; ++c) // FFh is a no-break space
            line += char(c);
        stream += line + "\r\n";
        expected += iconv_utf8(line) + "|";
    }
    ASSERT_NE(expected.find("╬"), std::string::npos);
    TempDir dir;
    EXPECT_EQ(joined(text_lines(page_text(pdf_file(dir, stream), 1))), expected);
}

TEST(ConvertPdf, PaperA4OrLetter) {
    TempDir dir;
    // A4 is 210 by 297 mm, and letter is 8.5 by 11 inches, which at 72 points an inch gives 612 by
    // 792.
    EXPECT_EQ(pdfinfo_field(pdf_file(dir, "x\r\n", 0, platform::paper_a4), "Page size"),
              "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(pdfinfo_field(pdf_file(dir, "x\r\n", 0, platform::paper_letter), "Page size"),
              "612 x 792 pts (letter)");
}

TEST(ConvertPdf, BrokenAndHugeStreamsStillGiveAPdf) {
    // Most of these end in the middle of a code or announce more data than follows: the raster row
    // promises 500 bytes and has 3. Streams with zero bytes carry their length.
    std::vector<std::pair<std::string, std::string>> streams = {
        {"ESC at the end", "text\x1b"},
        {"PCL family only", "text\x1b("},
        {"PCL group only", "text\x1b(s"},
        {"PCL value without its letter", "text\x1b(s16.6"},
        {"PCL numbers beyond any count",
         "text\x1b(s99999999999H\x1b&a-99999999999Rx\x1b*b2222222222W"
         "abc"},
        {"PCL raster data cut short", "text\x1b*b500W"
                                      "abc"},
        {"bit image cut short", bytes("text\x1b*\x27\xff\xff\x01\x02", 10)},
        {"counted graphics cut short", bytes("text\x1bK\xff", 7)},
        {"extended command cut short", bytes("text\x1b(C\x05", 8)},
        {"a list that never ends", bytes("text\x1b"
                                         "D\x01\x02\x03",
                                         9)},
        {"user characters cut short", bytes("text\x1b&\x00\x20\x7e\x00", 10)},
        {"raster cut short", bytes("text\x1b.\x01\x0a\x0a\x18\x40\x01\x85", 13)},
        {"backspaces at the left edge", "\b\b\bX\r\n"},
        {"a line of 10,000 characters", std::string(10000, 'a') + "\r\n"},
    };
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string noise(1 << 20, 0);
    for (char& c : noise)
        c = char(random());
    streams.push_back({"1 MB of random bytes", noise});
    TempDir dir;
    for (const auto& [what, stream] : streams) {
        std::string pdf_bytes = convert(stream, print::image_pdf);
        ASSERT_FALSE(pdf_bytes.empty()) << what;
        std::string pdf = dir.file("broken.pdf");
        test::write_file(pdf, pdf_bytes);
        // How many pages such a stream fills is left open; the file must open and have at least
        // one.
        EXPECT_GE(pdf_pages(pdf), 1) << what;
    }
    // The text image neither wraps nor cuts a long line, whatever the paper could hold.
    std::string long_line = convert(std::string(10000, 'a') + "\r\n", print::image_text);
    EXPECT_EQ(long_line, std::string(10000, 'a') + "\n");
}

} // namespace
