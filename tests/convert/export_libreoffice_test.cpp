// LibreOffice opens what qeconv writes: a document with a header, page
// numbers from 3, bold and underlined words, a ruler line that indents, a centred
// line and a forced page break, exported by qeconv to ODT and DOCX, is
// turned into PDF by LibreOffice's headless converter (with a private home
// and profile), and poppler reads the pages back. LibreOffice also turns
// the ODT into DOCX, so that pandoc can see the underlining it keeps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/convert/export_fixture.h"

namespace {

using namespace exporttest;

constexpr const char* names[4] = {"ITAL", "SUPR", "SUBS", "FOO"};

std::string document() {
    return "\x0bH1:Quarterly Report\r\n\x0bSN:3\r\n"
           "Body at the margin with " +
           at(0x88, "bold") + " and " + at(0x81, "under") +
           ".\r\n"
           "\x0b-------------------L----------T-------------------------R\r\n"
           "Indented by ten.\r\n"
           "\x0bL---------T-------------------------------------------------------R\r\n"
           "\x0b"
           "CCentred\r\n"
           "\x0b"
           "AP\r\nSecond page.\r\n";
}

// Blanks before the first line of the text that holds word, -1 when none does.
int indent_of(const std::string& text, const std::string& word) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at_word = line.find(word);
        if (at_word == std::string::npos) continue;
        const std::size_t first = line.find_first_not_of(" \f");
        return first == at_word ? int(first - (line[0] == '\f' ? 1 : 0)) : -1;
    }
    return -1;
}

// Runs LibreOffice's converter on files in dir into outdir as format.
int soffice(const Folder& dir, const std::string& format, const std::string& outdir,
            const std::vector<std::string>& files) {
    const std::string home = dir.file("home");
    std::string cmd = "HOME='" + home + "' exec soffice --headless --norestore" +
                      " -env:UserInstallation=file://" + home + "/profile --convert-to '" + format +
                      "'" + " --outdir '" + outdir + "'";
    for (const std::string& f : files)
        cmd += " '" + f + "'";
    int status = -1;
    test::run_output({"sh", "-c", cmd + " >/dev/null 2>&1"}, dir.path.c_str(), &status);
    return status;
}

TEST(ExportLibreOffice, OdtAndDocxBecomePdfWithTheirPagesAndLayout) {
    Folder dir("export-lo");
    test::write_file(dir.path / "QE.PAR", params_bytes(params_named(names)));
    test::write_file(dir.path / "REPORT.DOC", document());
    for (const char* out : {"report_odt.odt", "report_docx.docx"}) {
        int status = -1;
        const std::string msg = test::run_output(
            {"sh", "-c",
             std::string("exec '") + QE_QECONV + "' --document REPORT.DOC -o " + out + " 2>&1"},
            dir.path.c_str(), &status);
        ASSERT_EQ(status, 0) << msg;
    }
    ASSERT_EQ(soffice(dir, "pdf", dir.file("pdf"),
                      {dir.file("report_odt.odt"), dir.file("report_docx.docx")}),
              0);
    for (const char* pdf : {"pdf/report_odt.pdf", "pdf/report_docx.pdf"}) {
        const std::string file = dir.file(pdf);
        ASSERT_TRUE(fs::exists(file)) << pdf;
        EXPECT_EQ(pdf_page_count(file), 2) << pdf;
        const std::string words = pdf_words(file);
        EXPECT_EQ(words, "Quarterly Report Body at the margin with bold and under. Indented by "
                         "ten. Centred -3- Quarterly Report Second page. -4-")
            << pdf;
        const std::string layout = test::run_output({"pdftotext", "-layout", file, "-"});
        const int body = indent_of(layout, "Body at the margin");
        const int indented = indent_of(layout, "Indented by ten.");
        const int centred = indent_of(layout, "Centred");
        EXPECT_EQ(body, 0) << layout;
        EXPECT_GT(indented, body) << layout;
        EXPECT_GT(centred, indented) << layout;
    }
    // pandoc reads ODT underlining as emphasis; LibreOffice's DOCX of the
    // ODT shows that the underline is there.
    ASSERT_EQ(soffice(dir, "docx:MS Word 2007 XML", dir.file("docx"), {dir.file("report_odt.odt")}),
              0);
    EXPECT_EQ(pandoc_flat(dir.file("docx/report_odt.docx"), "docx"),
              "Body at the margin with {b}bold {}and {u}under{}.\nIndented by ten.\nCentred\n"
              "Second page.\n");
}

} // namespace
