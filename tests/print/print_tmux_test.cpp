// What a user does, in a real terminal: menu item 3, a document name and the
// answers, the document on the display paged through with Space, then the
// same document printed to disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "print/print_fixture.h"
#include "support/tmux.h"

namespace {

using namespace printtest;

std::string qe_binary() {
    const char* other = std::getenv("QE_TEST_BINARY");
    return other && *other ? other : QE_BINARY;
}

// Answers one dialogue question once its label is on the screen.
void answer(test::Tmux& t, const std::string& label, const std::string& keys) {
    ASSERT_TRUE(t.wait_for(label)) << t.capture();
    t.send_text(keys);
}

// Six pages of four lines, a 12-line form: each page is its top (3 blank
// lines), its lines and 5 bottom lines; the last line fills page 6, so the
// image ends with that page's bottom.
std::string six_pages() {
    std::string image;
    for (int page = 1; page <= 6; ++page) {
        image += "\r\n\r\n\r\n";
        for (int n = page * 4 - 3; n <= page * 4; ++n)
            image += std::string("     L") + (n < 10 ? "0" : "") + std::to_string(n) + "\r\n";
        for (int b = 0; b < 5; ++b)
            image += "\r\n";
    }
    return image;
}

// Menu item 3 and the dialogue up to the display question: the name keys,
// default copies and pages, no pause, display Y or N.
void print_dialogue(test::Tmux& t, const std::string& name_keys, const char* display) {
    t.send_text("3");
    answer(t, "Name of Document to Print:", name_keys);
    answer(t, "Enter Number of Copies:", "\r");
    answer(t, "Enter Beginning Page Number:", "\r");
    answer(t, "Enter Ending    Page Number:", "\r");
    answer(t, "Stop after Each Page? (Y/N):", "N");
    answer(t, "Print to Display? (Y/N):", display);
}

TEST(PrintTmux, DisplayPagedWithSpaceThenDisk) {
    const fs::path dir =
        work_dir("printtmux", small_params(), {{"RANGE.DOC", golden("RANGE.DOC")}});
    ASSERT_FALSE(dir.empty());
    test::Tmux t;
    ASSERT_TRUE(
        t.start("cd " + dir.string() + " && exec " + qe_binary() + " -o", {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();

    print_dialogue(t, "RANGE.DOC\r", "Y");

    // A page is 12 lines on the display and the window 18 rows: it fills at
    // the 18th, 36th, 54th and 72nd line, with L07, L12, L19 and L24 (each not
    // on the window before) shown last.
    for (const char* last : {"L07", "L12", "L19", "L24"}) {
        ASSERT_TRUE(t.wait_for(std::string("     ") + last)) << last << "\n" << t.capture();
        ASSERT_TRUE(t.wait_for("Display Full; Key SPACE to Continue:")) << t.capture();
        t.send_text(" ");
    }
    ASSERT_TRUE(t.wait_for("END of Document; Key SPACE to Continue:")) << t.capture();
    t.send_text(" ");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();

    print_dialogue(t, "\r", "N"); // the name is still there
    answer(t, "Print to Disk? (Y/N):", "Y");
    answer(t, "ENTER Name of print Document:", "SIX.PRN\r");
    // The message stays until a key.
    ASSERT_TRUE(t.wait_for("6 pages written to SIX.PRN")) << t.capture();
    ASSERT_TRUE(t.wait_for("Key SPACE to Continue:")) << t.capture();
    t.send_text(" ");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "SIX.PRN"), six_pages());

    t.send_text("9");
    fs::remove_all(dir);
}

// The menu clock comes back after a print that ends without a key (to the
// printer, whose spooler takes the bytes at once): the menu draws it before
// it waits for a key.
TEST(PrintTmux, TheClockComesBackAfterAPrint) {
    const fs::path dir =
        work_dir("printclock", small_params(), {{"LETTER.DOC", golden("LETTER.DOC")}});
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "spool", "#!/bin/sh\ncat > \"$(dirname \"$0\")/got.prn\"\n");
    fs::permissions(dir / "spool", fs::perms::owner_all);
    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && exec " + qe_binary() + " -o",
                        {"LANG=C.UTF-8", "QE_PRINTER=" + (dir / "spool").string()}));
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    // The clock: a time such as "10:05 pm 2025" on the screen.
    const auto clock_shown = [](const std::string& screen) {
        static const std::regex clock("[0-9][0-9]:[0-9][0-9] [ap]m [0-9]{4}");
        return std::regex_search(screen, clock);
    };
    ASSERT_TRUE(t.wait_until(clock_shown)) << t.capture();

    print_dialogue(t, "LETTER.DOC\r", "N");
    answer(t, "Print to Disk? (Y/N):", "N");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_TRUE(t.wait_until(clock_shown, 3000)) << t.capture();
    EXPECT_EQ(test::read_file(dir / "got.prn"), golden("LETTER.PRN"));
    t.send_text("9");
    fs::remove_all(dir);
}

} // namespace
