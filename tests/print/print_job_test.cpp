// The print dialogue's rules and the job's ways out, through the whole
// program: the 0 rules of the number fields, a print-image file that exists,
// Escape while printing, a missing continuation document, the page pause,
// and printing the text in memory. Expected images follow the page rules of
// golden/NOTES.md (12-line forms of 4 text lines, left margin 5).
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/file_save.h"
#include "print/print_fixture.h"

namespace {

using namespace printtest;

struct JobRun {
    fs::path dir;
    test::RunResult r;
    std::string image(const std::string& name = "OUT.PRN") const {
        return test::read_file(dir / name);
    }
    ~JobRun() { fs::remove_all(dir); }
};

// Prints with the dialogue's answers, then the steps `then`, then leaves.
void run(JobRun& out, const std::vector<std::pair<std::string, std::string>>& files,
         const Answers& a, const std::vector<test::Step>& then = {},
         const std::vector<test::Step>& before = {}) {
    out.dir = work_dir("job", small_params(), files);
    ASSERT_FALSE(out.dir.empty());
    std::vector<test::Step> s = before;
    const std::vector<test::Step> d = dialogue(a);
    s.insert(s.end(), d.begin(), d.end());
    s.insert(s.end(), then.begin(), then.end());
    leave(s);
    out.r = test::headless_run({"qe", "-o"}, out.dir.string(), s);
}

std::string crlf(int n) {
    std::string s;
    while (n-- > 0)
        s += "\r\n";
    return s;
}

// Copies 000 make one copy, beginning page 000 is page 1 and ending page 000
// is page 50000: the whole letter once.
TEST(PrintJob, ZeroInTheNumberFields) {
    JobRun r;
    run(r, {{"LETTER.DOC", golden("LETTER.DOC")}}, {"LETTER.DOC", "000", "000", "000"});
    EXPECT_EQ(r.image(), golden("LETTER.PRN"));
}

// An existing print image is replaced only on Y; N asks for another name.
TEST(PrintJob, ExistingPrintImageIsAskedAbout) {
    JobRun r;
    Answers a{"LETTER.DOC"};
    a.image = "OLD.PRN";
    run(r, {{"LETTER.DOC", golden("LETTER.DOC")}, {"OLD.PRN", "keep me"}}, a,
        {test::gap_ms(100), test::snapshot("rewrite"), test::keys("N"), test::gap_ms(100),
         test::ext(0x53), test::keys("NEW.PRN\r")});
    EXPECT_TRUE(test::shows(r.r.screen("rewrite"), "Rewrite existing Print-image Document?"));
    EXPECT_EQ(r.image("OLD.PRN"), "keep me");
    EXPECT_EQ(r.image("NEW.PRN"), golden("LETTER.PRN"));

    JobRun y;
    run(y, {{"LETTER.DOC", golden("LETTER.DOC")}, {"OLD.PRN", "keep me"}}, a,
        {test::gap_ms(100), test::keys("Y")});
    EXPECT_EQ(y.image("OLD.PRN"), golden("LETTER.PRN"));
}

// Escape before the first line: Y goes on (the whole letter), N ends the
// job with nothing printed, not even an empty page.
TEST(PrintJob, EscapeAsksWhetherToContinue) {
    struct Case {
        const char* answer;
        std::string image;
    } cases[] = {{"Y", golden("LETTER.PRN")}, {"N", ""}};
    for (const Case& c : cases) {
        JobRun r;
        run(r, {{"LETTER.DOC", golden("LETTER.DOC")}}, {"LETTER.DOC"},
            {test::keys("\x1b"), test::gap_ms(200), test::snapshot("ask"), test::keys(c.answer)});
        EXPECT_TRUE(test::shows(r.r.screen("ask"), "CONTINUE Printing? (Y/N):")) << c.answer;
        EXPECT_EQ(r.image(), c.image) << c.answer;
    }
}

// A continuation that is not there is asked for by name; Escape there stops
// the printing like Escape at any time, and N then finishes the page.
TEST(PrintJob, MissingContinuationDocument) {
    const std::string chain = "first\r\n\x0b"
                              "CD:NOPE.DOC\r\nlast\r\n\x1a";
    JobRun r;
    run(r, {{"CHAIN.DOC", chain}, {"NEXT3.DOC", golden("NEXT3.DOC")}}, {"CHAIN.DOC"},
        {test::gap_ms(200), test::snapshot("missing"), test::ext(0x53), test::keys("NEXT3.DOC\r")});
    const test::Screen& m = r.r.screen("missing");
    EXPECT_TRUE(test::shows(m, "CONTINUATION Document Not Found:  NOPE.DOC"));
    EXPECT_TRUE(test::shows(m, "ENTER Name of CONTINUATION Document: NOPE.DOC"));
    // first, then NEXT3 with the top of its pass, then the rest of the chain.
    EXPECT_EQ(r.image(), crlf(3) + "     first\r\n" + crlf(3) + "     third\r\n     last\r\n" +
                             crlf(1) + crlf(5));

    JobRun e;
    run(e, {{"CHAIN.DOC", chain}}, {"CHAIN.DOC"},
        {test::gap_ms(200), test::keys("\x1b"), test::gap_ms(200), test::snapshot("ask"),
         test::keys("N")});
    EXPECT_TRUE(test::shows(e.r.screen("ask"), "CONTINUE Printing? (Y/N):"));
    EXPECT_EQ(e.image(), crlf(3) + "     first\r\n" + crlf(3) + crlf(5));
    EXPECT_FALSE(fs::exists(e.dir / "$$QEMAIN.DOC"));
}

// "END of Page" waits after each page that was output (on the display the
// end of the document does not end a page, so the letter has one).
TEST(PrintJob, PausesOnlyAfterPagesThatWereOutput) {
    struct Case {
        const char* first;
        bool pause_seen;
    } cases[] = {{"1", true}, {"2", false}};
    for (const Case& c : cases) {
        Answers a{"LETTER.DOC", "", c.first};
        a.pause = true;
        a.display = true;
        JobRun r;
        run(r, {{"LETTER.DOC", golden("LETTER.DOC")}}, a,
            {test::gap_ms(300), test::snapshot("first stop"), test::keys(" "), test::gap_ms(300),
             test::keys(" ")});
        const std::string stop = r.r.screen("first stop").line(24);
        EXPECT_EQ(stop.find("END of Page; Key SPACE to Continue:") != std::string::npos,
                  c.pause_seen)
            << "from page " << c.first << ": " << stop;
        EXPECT_EQ(stop.find("END of Document") != std::string::npos, !c.pause_seen) << stop;
    }
}

// A document edited ("X" typed at its start) and left without saving: PRINT
// of the file by name asks before dropping that text (N keeps it); "[" then
// prints the text in memory, "X" included, without loading anything.
TEST(PrintJob, TextInMemoryIsPrintedAndNotDroppedUnasked) {
    JobRun r;
    Answers a{"["};
    const std::vector<test::Step> edit = {
        test::keys("2"),    test::keys("FIVE.DOC\r"),   test::gap_ms(200), test::keys("X"),
        test::ext(0x4F),    test::gap_ms(200),          test::keys("N"),   test::gap_ms(200),
        test::keys("Y"),    test::gap_ms(200),          test::keys("3"),   test::keys("FIVE.DOC\r"),
        test::gap_ms(200),  test::snapshot("discard?"), test::keys("N"),   test::gap_ms(200),
        test::keys("\x1b"), test::gap_ms(200),          test::keys("3"),   test::ext(0x53)};
    a.name = "[";
    std::vector<test::Step> d = dialogue(a);
    d.erase(d.begin()); // the "3" is in the edit steps, before the field is cleared
    std::vector<test::Step> steps = edit;
    steps.insert(steps.end(), d.begin(), d.end());
    r.dir = work_dir("store", small_params(), {{"FIVE.DOC", golden("FORMFEED.DOC")}});
    leave(steps);
    r.r = test::headless_run({"qe", "-o"}, r.dir.string(), steps);
    EXPECT_TRUE(test::shows(r.r.screen("discard?"), "DISCARD unsaved text in memory? (Y/N):"));
    EXPECT_EQ(r.image(), crlf(3) + "     Xone\r\n     two\r\n     three\r\n     four\r\n" +
                             crlf(5) + crlf(3) + "     five\r\n" + crlf(3) + crlf(5))
        << r.r.labels() << "\n"
        << r.r.screen("discard?").text() << "\n"
        << r.r.last().text();
    EXPECT_EQ(test::read_file(r.dir / "FIVE.DOC"), golden("FORMFEED.DOC")) << "the file as it was";
}

// After a continuation chain the text in memory is the whole first document
// again, not only its rest after the "CD:" line: EDIT of the text in memory
// starts on its first line (with only the rest it would start on "last").
TEST(PrintJob, ChainLeavesTheWholeFirstDocumentInMemory) {
    JobRun r;
    run(r,
        {{"CHAIN.DOC", golden("CHAIN.DOC")},
         {"NEXT2.DOC", golden("NEXT2.DOC")},
         {"NEXT3.DOC", golden("NEXT3.DOC")}},
        {"CHAIN.DOC"},
        {test::gap_ms(300), test::keys(" "), test::gap_ms(300), test::keys("2"), test::ext(0x53),
         test::keys("\r"), test::gap_ms(300), test::snapshot("store"), test::ext(0x4F),
         test::gap_ms(200)});
    const test::Screen& s = r.r.screen("store");
    EXPECT_TRUE(test::shows(s, "    first")) << "the first line is the editing line";
    EXPECT_FALSE(test::shows(s, "third"));
    EXPECT_FALSE(fs::exists(r.dir / "$$QEMAIN.DOC"));
}

// A key other than Space, Escape or End while printing offers the help of
// printing; N to that goes on printing, and the image is whole.
TEST(PrintJob, OtherKeysOfferTheHelpOfPrinting) {
    JobRun r;
    run(r, {{"LETTER.DOC", golden("LETTER.DOC")}}, {"LETTER.DOC"},
        {test::keys("x"), test::gap_ms(200), test::snapshot("help?"), test::keys("N")});
    EXPECT_TRUE(test::shows(r.r.screen("help?"), "Would you like some"));
    EXPECT_EQ(r.image(), golden("LETTER.PRN"));
}

} // namespace

namespace {

using namespace printtest;

// A print-image name that is a document of the job (the document itself in
// another spelling, through a link, or a continuation of its chain) is
// refused and asked again; the document stays as it was.
TEST(PrintJob, APrintImageNameThatIsADocumentOfTheJobIsRefused) {
    const std::string chain = "first\r\n\x0b"
                              "CD:NEXT3.DOC\r\nlast\r\n\x1a";
    struct Case {
        const char* doc;
        const char* image;
    } cases[] = {
        {"LETTER.DOC", "letter.doc"}, {"LETTER.DOC", "SUB\\..\\LETTER.DOC"},
        {"LETTER.DOC", "LINK.TXT"},   {"CHAIN.DOC", "NEXT3.DOC"},
        {"LOOP.DOC", "LOOP.PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        JobRun r;
        Answers a{c.doc};
        a.image = c.image;
        const std::vector<test::Step> then = {test::gap_ms(200), test::snapshot("refused"),
                                              test::ext(0x53), test::keys("OUT.PRN\r")};
        const std::string loop = "a\r\n\x0b"
                                 "CD:LOOP2.DOC\r\n\x1a";
        const std::string loop2 = "b\r\n\x0b"
                                  "CD:LOOP.DOC\r\n\x1a";
        run(r,
            {{"LETTER.DOC", golden("LETTER.DOC")},
             {"CHAIN.DOC", chain},
             {"NEXT3.DOC", golden("NEXT3.DOC")},
             {"LOOP.DOC", loop},
             {"LOOP2.DOC", loop2},
             // A PDF name that is a continuation: the loop's other document.
             {"LOOP.PDF", "not a document"}},
            a, then, {test::call([] {
                fs::create_directory("SUB");
                fs::create_symlink("LETTER.DOC", "LINK.TXT");
                fs::remove("LOOP.PDF");
                fs::create_symlink("LOOP2.DOC", "LOOP.PDF");
            })});
        EXPECT_TRUE(
            test::shows(r.r.screen("refused"), "CANNOT Print into a Document being printed"));
        EXPECT_TRUE(test::shows(r.r.screen("refused"), "ENTER Name of print Document:"));
        EXPECT_EQ(test::read_file(r.dir / "LETTER.DOC"), golden("LETTER.DOC"));
        EXPECT_EQ(test::read_file(r.dir / "NEXT3.DOC"), golden("NEXT3.DOC"));
        EXPECT_EQ(test::read_file(r.dir / "LOOP2.DOC"), loop2);
        if (std::string(c.doc) == "LETTER.DOC") {
            EXPECT_EQ(r.image(), golden("LETTER.PRN"));
        }
    }
}

// Chain files that a process left when it was killed go at the next print
// in that folder; those of a process that still runs stay, and its chain is
// not overwritten: the print says it is incomplete.
TEST(PrintJob, ChainFilesOfAnEndedProcessGoAndItsTextIsKept) {
    // The tag of a process that has ended: a child's, after it exited.
    static char dead_tag[96];
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    std::snprintf(dead_tag, sizeof dead_tag, "%ld %s", long(pid), [] {
        static char tag[96];
        platform::owner_tag(tag, sizeof tag);
        return std::strchr(tag, ' ') + 1;
    }());
    static char live_tag[96];
    platform::owner_tag(live_tag, sizeof live_tag); // this test program runs on

    for (const char* tag :
         {static_cast<const char*>(dead_tag), static_cast<const char*>(live_tag)}) {
        const bool dead = tag == dead_tag;
        SCOPED_TRACE(dead ? "ended" : "running");
        JobRun r;
        const std::vector<std::pair<std::string, std::string>> files = {
            {"CHAIN.DOC", golden("CHAIN.DOC")},  {"NEXT2.DOC", golden("NEXT2.DOC")},
            {"NEXT3.DOC", golden("NEXT3.DOC")},  {"$$QEMAIN.DOC", "left behind"},
            {"$$QEMAIN.BAK", "left behind too"}, {"$$QEMAIN.PID", tag}};
        const Answers a{dead ? "LETTER.DOC" : "CHAIN.DOC"};
        // The screen as the dialogue opens, before its first key clears the message line.
        std::vector<test::Step> s = dialogue(a);
        s.insert(s.begin() + 1, {test::gap_ms(300), test::snapshot("start")});
        s.push_back(test::gap_ms(300));
        s.push_back(test::snapshot("after"));
        leave(s);
        r.dir = work_dir("job", small_params(), files);
        ASSERT_FALSE(r.dir.empty());
        r.r = test::headless_run({"qe", "-o"}, r.dir.string(), s);
        if (dead) {
            // The first document may hold the only copy of a text: kept, and said.
            EXPECT_EQ(test::read_file(r.dir / "QEMAIN01.DOC"), "left behind");
            EXPECT_TRUE(
                test::shows(r.r.screen("start"), "Ended print's text kept in QEMAIN01.DOC"));
            EXPECT_FALSE(fs::exists(r.dir / "$$QEMAIN.DOC"));
            EXPECT_FALSE(fs::exists(r.dir / "$$QEMAIN.BAK"));
            EXPECT_FALSE(fs::exists(r.dir / "$$QEMAIN.PID"));
        } else {
            EXPECT_EQ(test::read_file(r.dir / "$$QEMAIN.DOC"), "left behind");
            EXPECT_EQ(test::read_file(r.dir / "$$QEMAIN.PID"), tag);
            EXPECT_TRUE(test::shows(r.r.screen("after"), "INCOMPLETE Print File: OUT.PRN"));
            EXPECT_TRUE(test::shows(r.r.screen("after"), "$$QEMAIN.DOC is in use by process"));
        }
    }
}

// A print to disk ends naming the pages written; a kill while printing
// leaves what was printed in the file (a whole number of buffers of the
// image, never nothing).
TEST(PrintJob, TheImageIsOnDiskAsItIsMade) {
    JobRun r;
    run(r, {{"LETTER.DOC", golden("LETTER.DOC")}}, {"LETTER.DOC", "003"},
        {test::gap_ms(1500), test::snapshot("done")});
    // The letter's image is two 12-line forms.
    EXPECT_TRUE(test::shows(r.r.screen("done"), "6 pages written to OUT.PRN"));
    EXPECT_TRUE(test::shows(r.r.screen("done"), "Key SPACE to Continue:"));

    // 999 copies of a 3,000-line document, killed after six seconds.
    std::string doc, page;
    for (int i = 0; i < 3000; ++i)
        doc += "abcdefghij\r\n";
    doc += "\x1a";
    page = "\r\n\r\n\r\n";
    for (int l = 0; l < 4; ++l)
        page += "     abcdefghij\r\n";
    page += "\r\n\r\n\r\n\r\n\r\n";
    JobRun k;
    k.dir = work_dir("kill", small_params(), {{"BIG.DOC", doc}});
    test::RunOptions o;
    o.timeout_s = 6;
    std::vector<test::Step> s = dialogue({"BIG.DOC", "999"});
    s.push_back(test::gap_ms(60000));
    k.r = test::headless_run({"qe", "-o"}, k.dir.string(), s, o);
    const std::string got = k.image();
    ASSERT_GE(got.size(), 16384u) << "a buffer reached the disk\n" << k.r.last().text();
    std::string want;
    while (want.size() < got.size())
        want += page;
    EXPECT_EQ(got, want.substr(0, got.size()));
}

} // namespace

namespace {

using namespace printtest;

// A folder on a file system of its own with `room` bytes left for the
// print (a small tmpfs; only the superuser may mount one).
struct SmallDisk {
    fs::path dir;
    bool mounted = false;
    SmallDisk(const std::vector<std::pair<std::string, std::string>>& files, long room) {
        dir = work_dir("full", small_params(), {});
        if (dir.empty() || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0) return;
        mounted = true;
        test::write_file(dir / "QE.PAR", params_bytes(small_params()));
        for (const auto& f : files)
            test::write_file(dir / f.first, f.second);
        struct statvfs st {};
        statvfs(dir.c_str(), &st);
        const long free_bytes = long(st.f_bavail) * long(st.f_bsize);
        if (free_bytes > room)
            test::write_file(dir / "FILLER", std::string(std::size_t(free_bytes - room), 'x'));
    }
    ~SmallDisk() {
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
        if (!dir.empty()) fs::remove_all(dir);
    }
};

// On a nearly full disk every destination says that the print is
// incomplete and names the file, in a message that stays until a key.
TEST(PrintJob, APrintThatRunsOutOfDiskSaysItIsIncomplete) {
    std::string big_first = "first\r\n\x0b"
                            "CD:NEXT2.DOC\r\n";
    for (int i = 0; i < 1500; ++i)
        big_first += "abcdefghij\r\n";
    big_first += "\x1a";
    struct Case {
        const char* what;
        const char* doc;
        const char* copies;
        const char* image; // "" for the printer
        long room;
        std::vector<std::string> shown;
    } cases[] = {
        {"print file",
         "LETTER.DOC",
         "999",
         "OUT.PRN",
         8192,
         {"INCOMPLETE Print File: OUT.PRN", "the disk is full"}},
        {"PDF",
         "LETTER.DOC",
         "999",
         "OUT.PDF",
         8192,
         {"INCOMPLETE: OUT.PDF not made", "the disk is full; Print image kept in OUT.PRN"}},
        {"chain file",
         "CHAIN.DOC",
         "001",
         "OUT.PRN",
         8192,
         {"INCOMPLETE Print File: OUT.PRN", "$$QEMAIN.DOC could not be written"}},
        {"printer",
         "LETTER.DOC",
         "999",
         "",
         8192,
         {"PRINTER failed: the disk is full; the printout is incomplete",
          "Printed text kept in PRINT01.PRN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk d({{"LETTER.DOC", golden("LETTER.DOC")},
                     {"CHAIN.DOC", big_first},
                     {"NEXT2.DOC", golden("NEXT2.DOC")}},
                    c.room);
        if (!d.mounted) GTEST_SKIP() << "no tmpfs could be mounted (needs the superuser)";
        Answers a{c.doc, c.copies};
        a.image = c.image;
        std::vector<test::Step> s = dialogue(a);
        s.push_back(test::gap_ms(4000));
        s.push_back(test::snapshot("message"));
        s.push_back(test::gap_ms(1000));
        s.push_back(test::snapshot("still"));
        leave(s);
        test::RunOptions o;
        o.env = {"QE_PRINTER=/bin/true", "QE_PRINTER_QUEUE"};
        const test::RunResult r = test::headless_run({"qe", "-o"}, d.dir.string(), s, o);
        for (const std::string& text : c.shown) {
            EXPECT_TRUE(test::shows(r.screen("message"), text));
            EXPECT_TRUE(test::shows(r.screen("still"), text));
        }
        EXPECT_TRUE(test::shows(r.screen("still"), "Key SPACE to Continue:"));
        EXPECT_TRUE(test::shows(r.screen("menu"), "3 PRINT a document"));
        // What reached the disk is the start of the image.
        const std::string kept =
            test::read_file(d.dir / (std::string(c.image).empty() ? "PRINT01.PRN" : "OUT.PRN"));
        std::string want;
        while (want.size() < kept.size())
            want += std::string(c.doc) == "LETTER.DOC" ? golden("LETTER.PRN") : kept;
        EXPECT_EQ(kept, want.substr(0, kept.size()));
        EXPECT_FALSE(fs::exists(d.dir / "OUT.PDF"));
    }
}

} // namespace

namespace {

using namespace printtest;

// The document and print-image names take paths longer than their fields
// (and than the 29 characters of old): the field scrolls, the files are
// the ones named.
TEST(PrintJob, LongPathsInTheNameFields) {
    const std::string folder = "letters_of_the_parish_council\\2026\\november_and_december";
    JobRun r;
    Answers a{folder + "\\LETTER.DOC"};
    a.image = folder + "\\LETTER.PRN";
    run(r, {}, a, {test::gap_ms(500), test::snapshot("done")}, {test::call([] {
            const fs::path d = "letters_of_the_parish_council/2026/november_and_december";
            fs::create_directories(d);
            test::write_file(d / "LETTER.DOC", golden("LETTER.DOC"));
        })});
    EXPECT_EQ(test::read_file(
                  r.dir / "letters_of_the_parish_council/2026/november_and_december/LETTER.PRN"),
              golden("LETTER.PRN"));
    EXPECT_TRUE(test::shows(r.r.screen("done"), "2 pages written to"));
}

} // namespace
