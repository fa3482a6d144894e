// Printing to disk through the whole program: a print-image name ending in
// .PDF or .TXT (in any case) gets the printed pages as a PDF or as UTF-8
// text, read back with poppler's tools; the letter uses the sample
// parameter file's printer codes for its user attributes.
#include "pdf_tools.h"
#include "print/print_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pdf_test;
using namespace printtest;

namespace {

// Attribute bytes of the document format: 80h plus the attribute bits.
std::string marked(const std::string& text, uint8_t attr) {
    std::string s;
    for (char c : text) {
        s += char(attr);
        s += c;
    }
    return s;
}

const std::string letter =
    "\x0bH1:Quorvel Letters\r\n"
    "\x0bSN:1\r\n"
    "Dear Ms. Dupr" +
    marked("\x82", 0x80) +
    ",\r\n"
    "\r\n"
    "This is " +
    marked("important", 0x88) + " news: " + marked("please", 0x81) + " read it, " +
    marked("slanted", 0xA0) + " and " + marked("narrow", 0xC0) +
    ".\r\n"
    "\x0b"
    "AP\r\n"
    "Half: " +
    marked("\xab", 0x80) + ", box: " + marked("\xda\xc4\xbf", 0x80) + ", x" + marked("2", 0x82) +
    ".\r\n"
    "\x1a";

const std::vector<std::string> page1 = {
    "Dear Ms. Dupré,", "This is important news: please read it, slanted and narrow.", "-1-"};
const std::vector<std::string> page2 = {"Quorvel Letters", "Half: ½, box: ┌─┐, x2.", "-2-"};

// Prints LETTER.DOC to each named image file, one run each, on A4 paper,
// and returns the directory.
fs::path print_letter(const std::vector<std::string>& images) {
    const fs::path dir = work_dir("convert", sample_params(), {{"LETTER.DOC", letter}});
    for (const std::string& image : images) {
        Answers a;
        a.name = "LETTER.DOC";
        a.image = image;
        std::vector<test::Step> s = dialogue(a);
        leave(s);
        test::RunOptions opt;
        opt.env = {"LC_PAPER=C.UTF-8"};
        test::headless_run({"qe", "-o"}, dir.string(), s, opt);
    }
    return dir;
}

fs::path print_letter(const std::string& image) {
    return print_letter(std::vector<std::string>{image});
}

// The PDF with the moment it was made left out.
std::string undated(std::string pdf) {
    const std::size_t at = pdf.find("/CreationDate (D:");
    if (at != std::string::npos) pdf.erase(at, pdf.find(')', at) - at);
    return pdf;
}

// The names in dir.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split_pages(const std::string& text) {
    std::vector<std::string> pages(1);
    for (char c : text)
        if (c == '\f')
            pages.emplace_back();
        else
            pages.back() += c;
    return pages;
}

TEST(ConvertPrint, PrintToDiskAsText) {
    const fs::path dir = print_letter("letter.txt");
    const std::string text = test::read_file(dir / "letter.txt");
    const std::vector<std::string> pages = split_pages(text);
    ASSERT_EQ(pages.size(), 2u) << text;
    EXPECT_EQ(text_lines(pages[0]), page1);
    EXPECT_EQ(text_lines(pages[1]), page2);
    for (char c : text)
        EXPECT_TRUE(uint8_t(c) >= 0x20 || c == '\n' || c == '\f') << "control byte " << int(c);
    // The lines are as the page engine laid them out: the left margin of the
    // sample parameters, the page number centred.
    EXPECT_NE(text.find("\n          Dear Ms. Dupré,\n"), std::string::npos);
    EXPECT_NE(text.find("\n" + std::string(38, ' ') + "-1-\n"), std::string::npos);
    fs::remove_all(dir);
}

TEST(ConvertPrint, PrintToDiskAsPdf) {
    const fs::path dir = print_letter("LETTER.PDF");
    const std::string pdf = (dir / "LETTER.PDF").string();
    ASSERT_EQ(test::read_file(pdf).rfind("%PDF-", 0), 0u);
    ASSERT_EQ(pdf_pages(pdf), 2);
    EXPECT_EQ(text_lines(page_text(pdf, 1)), page1);
    EXPECT_EQ(text_lines(page_text(pdf, 2)), page2);
    EXPECT_EQ(pdfinfo_field(pdf, "Title"), "LETTER.DOC");
    // Bold by overprinting, italic by the sample's PCL codes.
    const std::string fonts = test::run_output({"pdffonts", pdf});
    EXPECT_NE(fonts.find("DejaVuSansMono-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("DejaVuSansMono-Oblique"), std::string::npos) << fonts;
    fs::remove_all(dir);
}

// The word processor leaves the PDF to qeconv: the letter printed to a .PDF
// name is byte for byte what qeconv makes of the same letter's print image,
// given the parameters' form size, the paper and the document's name; and
// neither the print image nor qeconv's temporary output stays behind.
TEST(ConvertPrint, APrintedPdfIsWhatQeconvMakesOfThePrintImage) {
    const fs::path dir = print_letter({"RAW.IMG", "LETTER.PDF", "letter.txt"});
    const int form = sample_params().form_size;
    const std::string lines = "--lines=" + std::to_string(form > 0 ? form : 66);
    int status = -1;
    test::run_output(
        {QE_QECONV, "--paper=a4", lines, "--title=LETTER.DOC", "-o", "want.pdf", "RAW.IMG"},
        dir.c_str(), &status);
    ASSERT_EQ(status, 0);
    test::run_output({QE_QECONV, "--text", lines, "-o", "want.txt", "RAW.IMG"}, dir.c_str(),
                     &status);
    ASSERT_EQ(status, 0);
    const std::string got = test::read_file(dir / "LETTER.PDF");
    const std::string want = test::read_file(dir / "want.pdf");
    ASSERT_EQ(got.rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(undated(got) == undated(want)) << first_difference(undated(want), undated(got));
    EXPECT_EQ(text_lines(page_text((dir / "LETTER.PDF").string(), 2)), page2);
    EXPECT_EQ(test::read_file(dir / "letter.txt"), test::read_file(dir / "want.txt"));
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"LETTER.DOC", "LETTER.PDF", "QE.PAR", "RAW.IMG",
                                        "letter.txt", "want.pdf", "want.txt"}));
    fs::remove_all(dir);
}

TEST(ConvertPrint, OtherNamesKeepThePrintStream) {
    const fs::path dir = print_letter("LETTER.PRN");
    const std::string raw = test::read_file(dir / "LETTER.PRN");
    // The raw stream: the overprint after CR and the sample's ITAL codes.
    EXPECT_NE(raw.find("important"), std::string::npos);
    EXPECT_NE(raw.find("\x1b(s1Ss\x1b(s0S"), std::string::npos);
    EXPECT_NE(raw.find("\r" + std::string(18, ' ') + "important "), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
