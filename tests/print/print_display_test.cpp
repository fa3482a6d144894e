// Documents printed to the display through the whole program: the text
// window at "Display Full" and at "END of Document", worked out by hand from
// the page rules. On the display a form is page_size lines (no form feed),
// the lines scroll up from row 21, and the window holds 18 rows (4 to 21).
#include <gtest/gtest.h>

#include "print/print_fixture.h"

namespace {

using namespace printtest;

// The window rows 4 to 21 as they should read, row 4 first.
void expect_window(const test::Screen& s, const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), 18u);
    for (int r = 0; r < 18; ++r)
        EXPECT_EQ(s.line(4 + r), rows[r]) << "row " << 4 + r << "\n" << s.text();
}

// A row built from texts at their columns.
std::string row_of(std::vector<std::pair<int, std::string>> parts) {
    std::string row;
    for (const auto& p : parts) {
        row.resize(std::size_t(p.first), ' ');
        row += p.second;
    }
    return row;
}

// The progress row: the document, the page counter at 49, the copy at 68.
std::string progress(const std::string& doc, int page, int copy) {
    return row_of({{1, "Doc: " + doc},
                   {36, "Page Number:"},
                   {49, std::to_string(page)},
                   {55, "Copy Number:"},
                   {68, std::to_string(copy)}});
}

std::string rule() {
    return std::string(80, '\xCD');
}

test::RunResult run(const std::string& doc, std::vector<test::Step> after,
                    std::vector<std::string> args = {"qe", "-o"}) {
    const fs::path dir = work_dir("display", small_params(), {{doc, golden(doc)}});
    Answers a{doc};
    a.display = true;
    std::vector<test::Step> s = dialogue(a);
    s.insert(s.end(), after.begin(), after.end());
    leave(s);
    test::RunResult r = test::headless_run(args, dir.string(), s);
    fs::remove_all(dir);
    return r;
}

// Three blank lines, 4 lines, 5 bottom lines: 12 newlines a page, so the
// 18th newline, after L07 of page 2, fills the window. Escape there stops
// the printing, and N to "CONTINUE Printing?" ends the document.
TEST(PrintDisplay, FullWindowThenEscapeAndNo) {
    const test::RunResult r =
        run("RANGE.DOC", {test::gap_ms(300), test::snapshot("full"), test::keys("\x1b"),
                          test::gap_ms(300), test::snapshot("continue"), test::keys("N"),
                          test::gap_ms(300), test::snapshot("done"), test::keys(" ")});
    const test::Screen& full = r.screen("full");
    EXPECT_EQ(full.line(1), progress("RANGE.DOC", 2, 1));
    EXPECT_EQ(full.line(3), rule());
    EXPECT_EQ(full.line(22), rule());
    EXPECT_EQ(full.line(23), std::string(18, ' ') + "(Use ESC to Interrupt or End Printing)");
    EXPECT_EQ(full.line(24), std::string(18, ' ') + "Display Full; Key SPACE to Continue:");
    expect_window(full, {"", "", "", "     L01", "     L02", "     L03", "     L04", "", "", "", "",
                         "", "", "", "", "     L05", "     L06", "     L07"});

    const test::Screen& cont = r.screen("continue");
    EXPECT_TRUE(test::shows(cont, "CONTINUE Printing? (Y/N):"));
    EXPECT_EQ(cont.line(24), "") << "the Display Full notice is cleared";
    expect_window(cont, {"", "", "     L01", "     L02", "     L03", "     L04", "", "", "", "", "",
                         "", "", "", "     L05", "     L06", "     L07", ""});

    const test::Screen& end = r.screen("done");
    EXPECT_EQ(end.line(24), std::string(18, ' ') + "END of Document; Key SPACE to Continue:");
    EXPECT_TRUE(test::shows(r.screen("menu"), "3 PRINT a document"));
}

// The letter shows its 16 lines up to "Bob"; the end of the document on the
// display does not fill the page.
TEST(PrintDisplay, LetterUpToTheEndOfTheDocument) {
    const test::RunResult r =
        run("LETTER.DOC", {test::gap_ms(300), test::snapshot("done"), test::keys(" ")});
    const test::Screen& end = r.screen("done");
    EXPECT_EQ(end.line(24), std::string(18, ' ') + "END of Document; Key SPACE to Continue:");
    EXPECT_EQ(end.line(1), progress("LETTER.DOC", 2, 1));
    expect_window(end, {"", "", "", "", "     Dear Sir,", "", "     Thanks for all.", "     Yours",
                        "", "", "", "", "Draft", "Acme Ltd", "", "", "     Bob", ""});
    EXPECT_FALSE(test::shows(end, "Print to Disk?"));
}

// In ANSI mode the lines go into the shadow screen and reach the terminal
// with the redraw at the end of the document: the shadow holds the window.
TEST(PrintDisplay, AnsiModeShowsTheSameWindow) {
    const test::RunResult r =
        run("LETTER.DOC", {test::gap_ms(300), test::snapshot("done"), test::keys(" ")},
            {"qe", "-o", "-a"});
    const test::Screen& end = r.screen("done");
    const std::vector<std::string> rows = {"",
                                           "",
                                           "",
                                           "",
                                           "     Dear Sir,",
                                           "",
                                           "     Thanks for all.",
                                           "     Yours",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "Draft",
                                           "Acme Ltd",
                                           "",
                                           "",
                                           "     Bob",
                                           ""};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(end.shadow_line(4 + i), rows[std::size_t(i)]) << "row " << 4 + i;
    EXPECT_NE(r.out.find("END of Document; Key SPACE to Continue:"), std::string::npos);
    EXPECT_NE(r.out.find("Thanks"), std::string::npos) << "the window was sent";
}

// At the end of the document the window holds the last 17 lines sent, each
// scrolled up once more by its newline, and a blank row 21. On the display
// there are no overprints, user codes show as they are, PC: codes are not
// sent, a line after LS:0 is written over the one before (each line starts
// at column 0 of the bottom row), and the end does not fill the page.
TEST(PrintDisplay, EndOfDocumentWindows) {
    const std::string b = "";
    struct Case {
        const char* doc;
        std::vector<std::string> lines; // every line sent, in order
    } cases[] = {
        {"BOLDUL.DOC", {b, b, b, "     ab cd e f g h"}},
        {"USERATTR.DOC", {b, b, b, "     x [a][{b]}[{(<c]})> d"}},
        {"PCCODES.DOC", {b, b, b, "     one"}},
        {"SPACING.DOC",
         {b, b, b, "     one", b, "     two", b, b, b, b, b, b, b, b, b, "     bbb"}},
        {"JUSTIFY.DOC",
         {b, b, b, "     aaa  bbb  ccc  ddd eee fff", "     ggg hhh",
          "     a            b           c", "     " + std::string(24, 'x'), b, b, b, b, b, b, b, b,
          "     aa bb cc dd ee ff gg hh ii", "     jj"}},
    };
    for (const Case& c : cases) {
        const test::RunResult r =
            run(c.doc, {test::gap_ms(300), test::snapshot("done"), test::keys(" ")});
        const test::Screen& end = r.screen("done");
        ASSERT_LE(c.lines.size(), 17u);
        std::vector<std::string> rows(17 - c.lines.size(), "");
        rows.insert(rows.end(), c.lines.begin(), c.lines.end());
        rows.push_back("");
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(end.line(24), std::string(18, ' ') + "END of Document; Key SPACE to Continue:");
        expect_window(end, rows);
    }
}

} // namespace
