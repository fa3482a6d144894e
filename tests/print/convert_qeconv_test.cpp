// The converter program as a user, QE_PRINTER and CUPS run it: standard
// input or a file in, a PDF or text out, its options, its exit status and
// messages, the CUPS filter's arguments and the locale's paper.
#include "pdf_tools.h"

#include <gtest/gtest.h>

using namespace pdf_test;

namespace {

// Runs the converter as a child process through a shell, in a temporary directory, and judges it
// from outside by exit status, messages and the files it leaves. The fixture puts the same
// two-page print stream there for each test, and the tests differ in the command line and
// environment around it. PDFs are checked through poppler's view of them (page count, text, title,
// page size), text output byte for byte. The tests hold the program to status 0 for success, 1 for
// input or output it cannot use, and 2 for a wrong command line.
const std::string qeconv = QE_QECONV;
// Byte 82h is é in the printer's code page. The CR sends the carriage back so that the second
// Hello strikes over the first, which must read as one word in the output, and the form feed
// starts page two.
const std::string two_pages = "  Hello \x82\r  Hello\r\n\f  Page two\r\n";

// Runs a shell command in dir; returns its standard output (with 2>&1 in
// the command, its messages too).
std::string sh(const TempDir& dir, const std::string& cmd, int* status) {
    // The shell is needed for the redirections, quotes and variables in cmd, and relative names in
    // it resolve inside dir. The program's path is pasted in unquoted, so it must hold no blanks
    // or shell characters.
    return test::run_output({"sh", "-c", cmd}, dir.path.c_str(), status);
}

// GoogleTest builds a new fixture object for each test, so files made by one test are not seen by
// the next.
struct Fixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { test::write_file(dir.file("in.prn"), two_pages); }
};

using Qeconv = Fixture;

// With no option and no output name to go by, the form has to be PDF.
TEST_F(Qeconv, StandardInputToStandardOutput) {
    int status = -1;
    sh(dir, qeconv + " < in.prn > out.pdf", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(pdf_pages(dir.file("out.pdf")), 2);
    EXPECT_EQ(text_lines(page_text(dir.file("out.pdf"), 1)), std::vector<std::string>{"Hello é"});
    EXPECT_EQ(text_lines(page_text(dir.file("out.pdf"), 2)), std::vector<std::string>{"Page two"});
}

// An output name ending in .txt in either case selects text, but --pdf outranks it; a name such as
// out.bin falls back to PDF. The rows also cover options after the file name, a value joined to
// -o, a lone - for standard input, and -- ending the options.
TEST_F(Qeconv, OutputFormByOptionOrByName) {
    const std::string text = "  Hello é\n\f  Page two\n";
    struct Row {
        std::string args;
        std::string output;
        bool pdf;
    } rows[] = {
        {"in.prn -o out.txt", "out.txt", false},
        {"-o OUT.TXT in.prn", "OUT.TXT", false},
        {"--output=out.pdf in.prn", "out.pdf", true},
        {"-oout.pdf - < in.prn", "out.pdf", true},
        {"--output out.bin in.prn", "out.bin", true},
        {"--pdf -o out.txt in.prn", "out.txt", true},
        {"--text in.prn > out.any", "out.any", false},
        {"--text -- in.prn > out.any", "out.any", false},
    };
    for (const Row& r : rows) {
        // Rows share output names, so a file left by an earlier row could otherwise pass for the
        // result of a run that wrote nothing.
        std::filesystem::remove(dir.file(r.output));
        int status = -1;
        sh(dir, qeconv + " " + r.args, &status);
        EXPECT_EQ(status, 0) << r.args;
        std::string out = test::read_file(dir.file(r.output));
        if (r.pdf) {
            EXPECT_EQ(out.rfind("%PDF-", 0), 0u) << r.args;
            EXPECT_EQ(pdf_pages(dir.file(r.output)), 2) << r.args;
        } else {
            // Hello appears once although it was struck twice, and the left margin of two blanks
            // survives.
            EXPECT_EQ(out, text) << r.args;
        }
    }
}

TEST_F(Qeconv, PaperAndFormLength) {
    int status = -1;
    sh(dir, qeconv + " --paper letter in.prn -o l.pdf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdfinfo_field(dir.file("l.pdf"), "Page size"), "612 x 792 pts (letter)");
    sh(dir, qeconv + " --paper=A4 in.prn -o a.pdf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdfinfo_field(dir.file("a.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
    std::string lines;
    for (int i = 0; i < 50; ++i)
        lines += "line\r\n";
    // There is no form feed in these 50 lines, so the page count comes from the form length alone:
    // at 20 lines they fill pages of 20, 20 and 10, at 50 a single page.
    test::write_file(dir.file("50.prn"), lines);
    sh(dir, qeconv + " --lines 20 50.prn -o 50.pdf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdf_pages(dir.file("50.pdf")), 3);
    sh(dir, qeconv + " --lines=50 50.prn -o 50.pdf", &status);
    EXPECT_EQ(pdf_pages(dir.file("50.pdf")), 1);
}

// Status 1 goes with files that cannot be read, converted or written, status 2 with arguments that
// make no sense. Messages are compared as prefixes, so a row may stop before the end of the
// system's error text.
TEST_F(Qeconv, BadInputAndBadOptionsSaySoAndFail) {
    std::filesystem::create_directory(dir.file("folder"));
    test::write_file(dir.file("doc.pdf"), "%PDF-1.5\n...");
    struct Row {
        std::string args;
        int status;
        std::string message;
    } rows[] = {
        {"missing.prn -o x.pdf", 1, "qeconv: cannot read missing.prn: No such file or directory"},
        {"folder -o x.pdf", 1, "qeconv: cannot read folder: Is a directory"},
        {"doc.pdf -o x.pdf", 1, "qeconv: doc.pdf is already a PDF or PostScript file"},
        {"in.prn -o nowhere/x.pdf", 1, "qeconv: cannot write nowhere/x.pdf: No such file"},
        {"--paper b5 in.prn", 2, "qeconv: --paper takes a4 or letter, not 'b5'"},
        {"--lines 0 in.prn", 2, "qeconv: --lines takes a number of lines from 1 to 1000"},
        {"--lines=many in.prn", 2, "qeconv: --lines takes a number of lines from 1 to 1000"},
        {"--frobnicate in.prn", 2, "qeconv: unknown option '--frobnicate'"},
        {"in.prn in.prn", 2, "qeconv: only one input file may be given"},
        {"in.prn -o", 2, "qeconv: option -o needs a file name"},
    };
    for (const Row& r : rows) {
        int status = -1;
        // The order of the redirections matters: standard error first takes over the captured
        // output, then standard output is discarded. The other way round both would vanish and
        // said would be empty.
        std::string said = sh(dir, qeconv + " " + r.args + " 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, r.status) << r.args;
        EXPECT_EQ(said.rfind(r.message, 0), 0u) << r.args << ": " << said;
        // A failed run must not leave an empty or partial output file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf"))) << r.args;
    }
    int status = -1;
    std::string help = sh(dir, qeconv + " --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("Usage: qeconv", 0), 0u);
    for (const char* option :
         {"-o, --output=FILE", "--pdf", "--text", "--paper=SIZE", "--lines=N", "CUPS filter"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// An empty --title= differs from no option at all: it suppresses the title, where leaving the
// option out falls back to the input's name. Standard input has no name to fall back on.
TEST_F(Qeconv, TheTitleIsGivenOrTheInputsNameOrNone) {
    struct Row {
        std::string args;
        std::string title; // pdfinfo's Title, "" for none
    } rows[] = {
        {"--title='Minutes of May' in.prn", "Minutes of May"},
        {"--title 'Minutes' in.prn", "Minutes"},
        {"--title= in.prn", ""},
        {"in.prn", "in.prn"},
        {"< in.prn", ""},
    };
    for (const Row& r : rows) {
        // Every row writes t.pdf, so the old one goes first, lest its title be read again.
        std::filesystem::remove(dir.file("t.pdf"));
        int status = -1;
        sh(dir, qeconv + " -o t.pdf " + r.args, &status);
        ASSERT_EQ(status, 0) << r.args;
        EXPECT_EQ(pdfinfo_field(dir.file("t.pdf"), "Title"), r.title) << r.args;
    }
    int status = -1;
    // As the last argument --title has no value to take, which counts as a command line error.
    std::string said = sh(dir, qeconv + " in.prn --title 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(said.rfind("qeconv: option --title needs a text", 0), 0u) << said;
}

TEST_F(Qeconv, NoPdfOntoATerminalButTextIsFine) {
    // script(1) gives the program a terminal as its standard output.
    int status = -1;
    // The single quotes keep $? from the outer shell, so it is expanded by the shell that script
    // starts, right after the converter ends. The status has to be printed this way because echo
    // is the last command there, and its own success is what script would report.
    std::string said =
        sh(dir, "script -qec '" + qeconv + " in.prn; echo status=$?' /dev/null", &status);
    EXPECT_NE(said.find("qeconv: will not write a PDF to a terminal"), std::string::npos) << said;
    EXPECT_NE(said.find("status=1"), std::string::npos) << said;
    EXPECT_EQ(said.find("%PDF"), std::string::npos);
    said = sh(dir, "script -qec '" + qeconv + " --text in.prn; echo status=$?' /dev/null", &status);
    EXPECT_NE(said.find("Page two"), std::string::npos) << said;
    EXPECT_NE(said.find("status=0"), std::string::npos) << said;
}

TEST_F(Qeconv, AsACupsFilter) {
    int status = -1;
    // CUPS passes job number, user, title, copies, options and, as an optional sixth argument, the
    // file. Title and paper must therefore come from arguments three and five.
    sh(dir, qeconv + " 42 someone 'My letter' 1 'media=Letter sides=one-sided' in.prn > c.pdf",
       &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdf_pages(dir.file("c.pdf")), 2);
    EXPECT_EQ(pdfinfo_field(dir.file("c.pdf"), "Title"), "My letter");
    EXPECT_EQ(pdfinfo_field(dir.file("c.pdf"), "Page size"), "612 x 792 pts (letter)");
    // Five arguments: the job comes on standard input.
    sh(dir, qeconv + " 43 someone title 1 'PageSize=A4' < in.prn > d.pdf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdfinfo_field(dir.file("d.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
    // The quoted empty string still counts as the options argument, which keeps missing.prn in
    // sixth place. As a filter the program puts ERROR: before its message, the prefix by which the
    // CUPS scheduler tells a message's level.
    std::string said = sh(dir, qeconv + " 44 someone title 1 '' missing.prn 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.rfind("ERROR: qeconv: cannot read missing.prn", 0), 0u) << said;
}

TEST_F(Qeconv, PaperOfTheLocale) {
    // A locale with Letter paper, made from the system's locale sources.
    int status = -1;
    // A slash in the output name makes localedef write the locale to that path instead of the
    // system's archive, so no special rights are needed.
    sh(dir, "localedef -i en_US -f UTF-8 " + dir.file("en_US.UTF-8") + " >/dev/null 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here";
    // LC_ALL would override both LC_PAPER and LANG, so it is removed along with the caller's LANG.
    // LOCPATH makes the C library look for the new locale in the test's directory.
    std::string env = "env -u LC_ALL -u LANG LOCPATH=" + dir.path.string() + " ";
    sh(dir, env + "LC_PAPER=en_US.UTF-8 " + qeconv + " in.prn -o l.pdf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdfinfo_field(dir.file("l.pdf"), "Page size"), "612 x 792 pts (letter)");
    // LC_PAPER outranks LANG: the C locale's A4 wins although LANG names a Letter locale. The last
    // run shows that --paper in turn outranks the locale.
    sh(dir, env + "LANG=en_US.UTF-8 LC_PAPER=C " + qeconv + " in.prn -o a.pdf", &status);
    EXPECT_EQ(pdfinfo_field(dir.file("a.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
    sh(dir, env + "LANG=en_US.UTF-8 " + qeconv + " --paper a4 in.prn -o o.pdf", &status);
    EXPECT_EQ(pdfinfo_field(dir.file("o.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
}

} // namespace
