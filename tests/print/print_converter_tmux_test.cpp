// A .PDF print image when the converter cannot make it, in a real terminal:
// qe copied into a folder of its own, with no qeconv beside it or with a
// qeconv that fails. The message says so, the print image stays in a file
// whose name is shown, and no PDF is left under the name asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "print/print_fixture.h"
#include "support/tmux.h"

namespace {

using namespace printtest;

const std::string letter = "Dear reader,\r\nthe minutes follow.\r\n\x1a";

// A converter that writes the start of a PDF where it was told to, then fails.
const std::string half_writer = "#!/bin/sh\n"
                                "for a; do case $a in --output=*) out=${a#--output=};; esac; done\n"
                                "printf '%%PDF-1.5 half' > \"$out\"\n"
                                "exit 1\n";
// A converter that a signal ends.
const std::string killed = "#!/bin/sh\nkill -KILL $$\n";

struct Case {
    const char* what;
    std::string converter; // "": none beside qe
    std::string user_file; // "": no LETTER.PRN of the user's
    const char* message;
    const char* kept; // where the print image must be
};

// The letter's print image as the raw print-to-disk writes it.
std::string raw_image(const fs::path& dir) {
    Answers a;
    a.name = "LETTER.DOC";
    a.image = "RAW.PRN";
    std::vector<test::Step> s = dialogue(a);
    leave(s);
    test::headless_run({"qe", "-o"}, dir.string(), s);
    return test::read_file(dir / "RAW.PRN");
}

TEST(PrintConverter, AFailedConversionSaysSoAndKeepsThePrintImage) {
    const Case cases[] = {
        {"no qeconv", "", "", "CONVERTER qeconv Not Found!", "LETTER.PRN"},
        {"qeconv fails half-way", half_writer, "", "INCOMPLETE: LETTER.PDF not made", "LETTER.PRN"},
        {"qeconv killed, LETTER.PRN taken", killed, "the user's own",
         "INCOMPLETE: LETTER.PDF not made", "PRINT01.PRN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = work_dir("convfail", small_params(), {{"LETTER.DOC", letter}});
        ASSERT_FALSE(dir.empty());
        const std::string image = raw_image(dir);
        ASSERT_FALSE(image.empty());
        const fs::path bin = dir / "bin";
        fs::create_directory(bin);
        fs::copy_file(QE_BINARY, bin / "qe");
        if (!c.converter.empty()) {
            test::write_file(bin / "qeconv", c.converter);
            chmod((bin / "qeconv").c_str(), 0755);
        }
        if (!c.user_file.empty()) test::write_file(dir / "LETTER.PRN", c.user_file);

        test::Tmux t;
        ASSERT_TRUE(t.start("cd " + dir.string() + " && exec " + (bin / "qe").string() + " -o",
                            {"LANG=C.UTF-8"}));
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        t.send_text("3");
        for (const char* label : {"Name of Document to Print:", "Enter Number of Copies:",
                                  "Enter Beginning Page Number:", "Enter Ending    Page Number:"}) {
            ASSERT_TRUE(t.wait_for(label)) << t.capture();
            t.send_text(std::string(label)[0] == 'N' ? "LETTER.DOC\r" : "\r");
        }
        for (const char* label : {"Stop after Each Page? (Y/N):", "Print to Display? (Y/N):"}) {
            ASSERT_TRUE(t.wait_for(label)) << t.capture();
            t.send_text("N");
        }
        ASSERT_TRUE(t.wait_for("Print to Disk? (Y/N):")) << t.capture();
        t.send_text("Y");
        ASSERT_TRUE(t.wait_for("ENTER Name of print Document:")) << t.capture();
        t.send_text("LETTER.PDF\r");

        ASSERT_TRUE(t.wait_for(c.message)) << t.capture();
        EXPECT_TRUE(
            t.wait_for(std::string("Print image kept in ") + c.kept + "; Key SPACE to Continue:"))
            << t.capture();
        EXPECT_EQ(test::read_file(dir / c.kept), image);
        if (!c.user_file.empty()) {
            EXPECT_EQ(test::read_file(dir / "LETTER.PRN"), c.user_file);
        }
        EXPECT_FALSE(fs::exists(dir / "LETTER.PDF"));
        EXPECT_FALSE(fs::exists(dir / "QECONV01.TMP"));
        t.send_text(" ");
        EXPECT_TRUE(t.wait_for("Selection")) << t.capture();
        fs::remove_all(dir);
    }
}

} // namespace
