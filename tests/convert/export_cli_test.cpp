// The whole program qeconv with --document: one document to a file named
// on the command line, the refusals that keep files safe, and a folder of
// 1,000 generated documents with one unreadable entry, on a terminal and
// off it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/pty_run.h"
#include "tests/convert/export_fixture.h"

namespace {

using namespace exporttest;

// The first three names are ones the exporter maps to italic, superscript and subscript; the
// fourth stands for a name without such a meaning. The documents here use only bold, so the names
// just fill the parameter file.
constexpr const char* names[4] = {"ITAL", "SUPR", "SUBS", "FOO"};

struct Outcome {
    // Starts at -1, which no test expects, so a run whose status is never stored cannot pass as a
    // success.
    int status = -1;
    std::string err; // standard error
    std::string out; // standard output
};

// qeconv with args in dir; standard error kept apart from standard output.
Outcome qeconv(const Folder& dir, const std::vector<std::string>& args) {
    // With exec the shell gives way to the program, so the status that comes back is the program's
    // own. The program and its arguments stand in single quotes.
    std::string cmd = "exec '" + std::string(QE_QECONV) + "'";
    // The quotes hand a pattern such as *.doc to the program unexpanded. An argument must not
    // itself contain a single quote, which would end the quoting early.
    for (const std::string& a : args)
        cmd += " '" + a + "'";
    // The shell runs in dir, so the file lands there, and each run truncates it: err never holds
    // messages of an earlier run. A test that lists the folder must allow for this extra file.
    cmd += " 2>.stderr";
    Outcome r;
    r.out = test::run_output({"sh", "-c", cmd}, dir.path.c_str(), &r.status);
    // Read only after run_output has returned with the status, when the program has finished
    // writing its messages.
    r.err = test::read_file(dir.path / ".stderr");
    return r;
}

// Makes the folder each test runs the program in. QE.PAR lies directly in it, so runs without
// --params print with these settings: 54 lines a page, margins 10 and 75.
Folder with_params(const std::string& tag) {
    Folder dir(tag);
    test::write_file(dir.path / "QE.PAR", params_bytes(params_named(names)));
    return dir;
}

TEST(ExportCli, OneDocumentByTheOutputsExtensionOrTo) {
    Folder dir = with_params("export-cli");
    test::write_file(dir.path / "MEMO.DOC", "Dear " + at(0x88, "reader") + ",\r\nThanks.\r\n");
    // No --to here: the extension .md alone selects the format. The empty standard error below
    // also shows that a plain success prints no summary or note.
    Outcome r = qeconv(dir, {"--document", "MEMO.DOC", "-o", "memo.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::read_file(dir.path / "memo.md"), "Dear **reader**,\n\nThanks.\n");
    // The extension .out names no format, so --to has to decide. Text ends each paragraph with one
    // newline, where the Markdown above puts a blank line between the two.
    r = qeconv(dir, {"--document", "--to=txt", "MEMO.DOC", "--output=memo.out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(dir.path / "memo.out"), "Dear reader,\nThanks.\n");
    // Beside the document, by its name.
    r = qeconv(dir, {"--document", "--to=html", "MEMO.DOC"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(test::read_file(dir.path / "MEMO.html").find("<b>reader</b>"), std::string::npos);
    // No temporary file stays behind.
    int files = 0;
    // Counts names that begin with a dot, the mark of a temporary file here. The exception is
    // .stderr, which the qeconv helper itself leaves in the folder.
    for (const auto& e : fs::directory_iterator(dir.path))
        files += e.path().filename().string()[0] == '.' && e.path().filename() != ".stderr";
    EXPECT_EQ(files, 0);
}

// The PDF is paged by the parameter file that --params names: 4 text
// lines a page make 6 lines two pages; QE.PAR's 54 make one.
TEST(ExportCli, ParamsFilePagesThePdf) {
    Folder dir = with_params("export-cli-params");
    core::Params small = params_named(names);
    // Six one-line paragraphs fill a page of 4 and leave 2 for the next. The form of 12 lines
    // stays longer than its text, as 66 is to 54 in the default.
    small.page_size = 4;
    small.form_size = 12;
    test::write_file(dir.path / "SMALL.PAR", params_bytes(small));
    test::write_file(dir.path / "SIX.DOC", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
    Outcome r = qeconv(dir, {"--document", "--params=SMALL.PAR", "SIX.DOC", "-o", "small.pdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pdf_page_count(dir.file("small.pdf")), 2);
    // The words run across the page boundary, so a line lost or printed twice at the break would
    // show here.
    EXPECT_EQ(pdf_words(dir.file("small.pdf")), "1 2 3 4 5 6");
    r = qeconv(dir, {"--document", "SIX.DOC", "-o", "default.pdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pdf_page_count(dir.file("default.pdf")), 1);
}

// A continuation prints at the place of its CD: line, looked up beside the
// document in any letter case; one that is missing is named and left out;
// a chain that names itself ends after 64.
TEST(ExportCli, PdfFollowsContinuationDocuments) {
    Folder dir = with_params("export-cli-chain");
    // The documents lie one level below the folder the program runs in, so a continuation looked
    // up in the working directory instead of beside its document would not be found.
    const fs::path docs = dir.path / "docs";
    fs::create_directories(docs);
    // The literal is split after \x0b because a hex escape takes every hex digit that follows: in
    // one piece, the C and D of CD: would become part of the escape. The name b.doc differs in
    // case from the file B.DOC on purpose.
    test::write_file(docs / "A.DOC", "Start of A.\r\n\x0b"
                                     "CD:b.doc\r\nEnd of A.\r\n");
    test::write_file(docs / "B.DOC", "Inside B.\r\n\x0b"
                                     "CD:NONE.DOC\r\nEnd of B.\r\n");
    test::write_file(docs / "L.DOC", "Loop.\r\n\x0b"
                                     "cd:L.DOC\r\n");
    Outcome r = qeconv(dir, {"--document", "docs/A.DOC", "-o", "a.pdf"});
    // A missing continuation is a note, not a failure: the status stays 0 and the rest of the
    // chain still prints.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("docs/A.DOC: note: its continuation NONE.DOC is not printed: No such "
                         "file or directory"),
              std::string::npos)
        << r.err;
    // The text of B stands between the two lines of A, and B goes on after its own missing
    // continuation.
    EXPECT_EQ(pdf_words(dir.file("a.pdf")), "Start of A. Inside B. End of B. End of A.");
    r = qeconv(dir, {"--document", "docs/L.DOC", "-o", "l.pdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("more than 64 continuation documents; the rest are not printed"),
              std::string::npos)
        << r.err;
    std::string loops;
    // 65 times: the document itself and the 64 continuations allowed after it. The blank goes
    // before every copy but the first, to match how pdf_words joins words.
    for (int i = 0; i < 65; ++i)
        loops += std::string(i ? " " : "") + "Loop.";
    EXPECT_EQ(pdf_words(dir.file("l.pdf")), loops);
}

TEST(ExportCli, BadCommandLinesSayWhatIsWrong) {
    Folder dir = with_params("export-cli-usage");
    test::write_file(dir.path / "A.DOC", "x\r\n");
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 2 is for a command line that cannot be carried out as written; status 1 is for a
    // well-formed one whose parameter file or document cannot be read.
    const Row rows[] = {
        {{"--document", "A.DOC", "-o", "a.xyz"}, 2, "cannot tell the format from 'a.xyz'"},
        {{"--document", "A.DOC"}, 2, "name the output format with --to"},
        {{"--document", "--to=rtf", "A.DOC"}, 2, "--to takes odt, docx, html, md, txt or pdf"},
        {{"--document", "--to=md"}, 2, "needs a document or a folder"},
        {{"--document", "A.DOC", "A.DOC", "-o", "x.md"}, 2, "-o takes one document"},
        {{"--document", "--to=md", "--jobs=0", "A.DOC"}, 2, "--jobs takes a number"},
        {{"--document", "--to=md", "--params=NONE.PAR", "A.DOC"},
         1,
         "cannot read the parameter file NONE.PAR: No such file or directory"},
        {{"--document", "--to=md", "MISSING.DOC"},
         1,
         "MISSING.DOC: skipped: No such file or directory"},
    };
    for (const Row& row : rows) {
        const Outcome r = qeconv(dir, row.args);
        EXPECT_EQ(r.status, row.status) << row.says;
        // Only a part of the message is compared, so text around it may change without breaking
        // the row.
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
    const Outcome help = qeconv(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("qeconv --document FILE -o OUT"), std::string::npos);
    const Outcome version = qeconv(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "qeconv (Quorvel) 1.0\n");
}

TEST(ExportCli, ExistingFilesAndInputsAreNeverLost) {
    Folder dir = with_params("export-cli-keep");
    test::write_file(dir.path / "NOTE.txt", "Note text.\r\n");
    test::write_file(dir.path / "out.md", "mine");
    Outcome r = qeconv(dir, {"--document", "NOTE.txt", "-o", "out.md"});
    // Keeping an existing file counts as success, so only the message tells the user that nothing
    // was written.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("out.md exists and is kept (--force replaces it)"), std::string::npos)
        << r.err;
    EXPECT_EQ(test::read_file(dir.path / "out.md"), "mine");
    r = qeconv(dir, {"--document", "--force", "NOTE.txt", "-o", "out.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(dir.path / "out.md"), "Note text.\n");
    // The text output of NOTE.txt beside it would be NOTE.txt itself.
    r = qeconv(dir, {"--document", "--force", "--to=txt", "NOTE.txt"});
    // --force permits replacing an output, but not the input. The CRLF still in the file below
    // proves it was not rewritten, since a text export would have left a bare newline.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("would replace the document itself"), std::string::npos) << r.err;
    EXPECT_EQ(test::read_file(dir.path / "NOTE.txt"), "Note text.\r\n");
    // A FIFO is not read (it would wait for a writer), other formats are
    // refused by their first bytes.
    ASSERT_EQ(mkfifo((dir.path / "PIPE.DOC").c_str(), 0644), 0);
    test::write_file(dir.path / "PAPER.DOC", "%PDF-1.4\n");
    r = qeconv(dir, {"--document", "--to=md", "PIPE.DOC", "PAPER.DOC", "--output-dir=o"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("PIPE.DOC: skipped: it is not a regular file"), std::string::npos);
    EXPECT_NE(r.err.find("PAPER.DOC: skipped: it is a PDF file, not a document"),
              std::string::npos);
    // The summary still appears when every document fails, and its three counts add up to the
    // total: 0 + 0 + 2.
    EXPECT_NE(r.err.find("2 documents: 0 converted to md, 0 kept, 2 failed"), std::string::npos)
        << r.err;
}

TEST(ExportCli, EdgeDocuments) {
    Folder dir = with_params("export-cli-edge");
    test::write_file(dir.path / "ZERO.DOC", "");
    // An attribute byte needs a character after it; here the document ends first. That byte is the
    // one reported as damaged, and the export still closes the line with a newline.
    test::write_file(dir.path / "HURT.DOC", "Tail\x88");
    test::write_file(dir.path / "BIG.DOC", std::string(200000, 'w') + "\r\n");
    fs::create_directories(dir.path / "sub");
    // A file of no bytes is an empty document, as the editor loads it.
    Outcome r = qeconv(dir, {"--document", "ZERO.DOC", "-o", "zero.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(dir.path / "zero.txt"), "");
    // Standard output, and a note on the byte that meant nothing.
    r = qeconv(dir, {"--document", "--to=txt", "HURT.DOC", "-o", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Tail\n");
    EXPECT_NE(r.err.find("HURT.DOC: note: 1 damaged byte left out"), std::string::npos) << r.err;
    // The print engine's text store holds less than the other formats take.
    r = qeconv(dir, {"--document", "BIG.DOC", "-o", "big.pdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("BIG.DOC: skipped: the document is too large for the print engine"),
              std::string::npos)
        << r.err;
    // A refused document must leave no empty or partial output behind.
    EXPECT_FALSE(fs::exists(dir.path / "big.pdf"));
    r = qeconv(dir, {"--document", "BIG.DOC", "-o", "big.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 200,000 letters and one newline, the CRLF having become a single byte.
    EXPECT_EQ(fs::file_size(dir.path / "big.txt"), 200001u);
    // A folder may hold many documents, so -o refuses it even as the only argument, with the
    // status of a bad command line.
    r = qeconv(dir, {"--document", "sub", "-o", "x.md"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("-o takes one document"), std::string::npos) << r.err;
}

TEST(ExportCli, FolderWalkSkipsLoopsAndTheOutput) {
    Folder dir = with_params("export-cli-walk");
    fs::create_directories(dir.path / "in" / "a");
    test::write_file(dir.path / "in" / "ONE.DOC", "One.\r\n");
    test::write_file(dir.path / "in" / "a" / "TWO.DOC", "Two.\r\n");
    // The target is relative to the link's own folder, so in/a/loop leads back to in. A walk that
    // followed it would meet ONE.DOC and TWO.DOC again at every level.
    fs::create_directory_symlink("..", dir.path / "in" / "a" / "loop");
    // The output inside the input: a second run must not take the outputs.
    for (int round = 0; round < 2; ++round) {
        const Outcome r =
            qeconv(dir, {"--document", "--to=txt", "--output-dir=in/out", "--force", "in"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The same count in both rounds shows that in/out was left out of the walk. --force
        // matters in the second round: without it the two outputs would be reported as kept, not
        // converted.
        EXPECT_NE(r.err.find("2 documents: 2 converted to txt"), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::read_file(dir.path / "in" / "out" / "a" / "TWO.txt"), "Two.\n");
}

// A folder that cannot be read is named; the rest still converts.
TEST(ExportCli, UnreadableFolderIsNamed) {
    Folder dir = with_params("export-cli-shut");
    fs::create_directories(dir.path / "in" / "a");
    test::write_file(dir.path / "in" / "a" / "TWO.DOC", "Two.\r\n");
    const fs::path shut = dir.path / "in" / "shut";
    fs::create_directories(shut);
    test::write_file(shut / "HIDDEN.DOC", "x\r\n");
    fs::permissions(shut, fs::perms::none);
    std::error_code probe;
    // On failure the iterator equals the end iterator and probe is set, so the folder counts as
    // readable if it yields an entry or opens without an error. Root gets past the missing
    // permissions, which is why this is tried and not assumed.
    const bool readable = fs::directory_iterator(shut, probe) != fs::directory_iterator() || !probe;
    if (!readable) {
        const Outcome r = qeconv(dir, {"--document", "--to=md", "--output-dir=md", "in"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("in/shut: cannot read the folder: Permission denied"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(fs::exists(dir.path / "md" / "a" / "TWO.md"));
    }
    // Must come before the test ends, or the Folder destructor could not empty this folder and
    // would leave it in /tmp. The checks above are EXPECT, not ASSERT, so a failed one does not
    // return before this line.
    fs::permissions(shut, fs::perms::owner_all);
    if (readable) GTEST_SKIP() << "running as root: a folder without permissions is readable";
}

// 1,000 documents in 10 folders, the parameter file and a backup beside
// them (never taken), and a link to nothing among them.
Folder archive() {
    Folder dir = with_params("export-cli-archive");
    for (int f = 0; f < 10; ++f) {
        const fs::path sub = dir.path / "in" / ("F" + std::to_string(f));
        fs::create_directories(sub);
        for (int d = 0; d < 100; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "D%03d.DOC", d);
            test::write_file(sub / name, "Document " + std::to_string(d) + " of folder " +
                                             std::to_string(f) + " in " + at(0x88, "bold") +
                                             ".\r\n");
        }
        test::write_file(sub / "D000.BAK", "old");
    }
    test::write_file(dir.path / "in" / "QE.PAR", params_bytes(params_named(names)));
    // Opening the link fails because its target does not exist, but its name still makes it a
    // document, so the totals below are 1,001 and not 1,000.
    fs::create_symlink("nowhere", dir.path / "in" / "F3" / "BROKEN.DOC");
    return dir;
}

// Counts regular files at every depth; the folders themselves add nothing.
std::size_t files_under(const fs::path& p) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(p))
        n += e.is_regular_file();
    return n;
}

TEST(ExportCli, FolderOfAThousandWithoutATerminal) {
    Folder dir = archive();
    // The pattern is in lower case while the files end in .DOC, so it has to match in any letter
    // case to reach them.
    const Outcome r = qeconv(
        dir, {"--document", "--to=md", "--jobs=4", "--pattern=*.doc", "--output-dir=out", "in"});
    // One failed document is enough for status 1, although the other 1,000 are converted.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("in/F3/BROKEN.DOC: skipped: No such file or directory"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1001 documents: 1000 converted to md, 0 kept, 1 failed"),
              std::string::npos)
        << r.err;
    // Standard error is a file in this run, and a bar redraws itself with carriage returns, so not
    // one may appear.
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "a progress bar off a terminal";
    EXPECT_EQ(files_under(dir.path / "out"), 1000u);
    EXPECT_EQ(test::read_file(dir.path / "out" / "F7" / "D042.md"),
              "Document 42 of folder 7 in **bold**.\n");
    // Run again: everything is kept.
    const Outcome again = qeconv(
        dir, {"--document", "--to=md", "--jobs=4", "--pattern=*.doc", "--output-dir=out", "in"});
    EXPECT_NE(again.err.find("1001 documents: 0 converted to md, 1000 kept"), std::string::npos)
        << again.err;
}

TEST(ExportCli, FolderOfAThousandToPdfWithTheBarOnATerminal) {
    Folder dir = archive();
    // No --pattern this time: the backups and QE.PAR must stay out by default, as the total of
    // 1,001 confirms.
    test::PtyRun run(QE_QECONV, dir.path,
                     {"--document", "--to=pdf", "--jobs=4", "--output-dir=pdf", "in"});
    // The word stands in the closing summary, so the wait lasts until the whole folder has been
    // handled.
    EXPECT_TRUE(run.wait_for("failed", 240000)) << run.output();
    EXPECT_EQ(run.finish(10000), 1);
    const std::string out = run.output();
    // Each redraw of the bar returns to the start of the line and opens with a bracket.
    EXPECT_NE(out.find("\r["), std::string::npos) << "no progress bar";
    EXPECT_NE(out.find("] 1001/1001 "), std::string::npos);
    EXPECT_NE(out.find("in/F3/BROKEN.DOC: skipped: No such file or directory"), std::string::npos);
    EXPECT_NE(out.find("1001 documents: 1000 converted to pdf, 0 kept, 1 failed"),
              std::string::npos);
    EXPECT_EQ(files_under(dir.path / "pdf"), 1000u);
    const std::string one = (dir.path / "pdf" / "F9" / "D099.pdf").string();
    // Bold is printed by striking the word twice, yet poppler must read it once. The document sets
    // no page number, so none follows the text.
    EXPECT_EQ(pdf_words(one), "Document 99 of folder 9 in bold.");
}

} // namespace
