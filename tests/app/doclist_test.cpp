// LIST and CHANGE over real directories: pages of 36 names, the MORE notice,
// bright extensions, drive switching, the short aliases of long names, and
// the directory change with its two error messages.
#include "app/doclist.h"
#include "app/menu_fixture.h"

using namespace menutest;

namespace {

// Runs LIST against files the test creates in dir: the keys are queued first, app::list_docs then
// takes them, and a k_shot among them records the screen at that moment for shot(n) to pick for
// checking. The pattern is a global that outlives a call, so SetUp empties it or one test's
// pattern would be offered to the next.
class DocListTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        app::list_pattern[0] = '\0';
        app::draw_frame();
    }

    void touch(const std::string& name) { write_file(dir + "/" + name, "x"); }

    // The entries shown on the list rows, in order, as 12-column texts.
    std::vector<std::string> entries() {
        // Six rows of six columns, 13 apart: texts start at columns 1, 14, 27, 40, 53 and 66, 36
        // places in all. Blank places are skipped, so the result tells the order of the names but
        // not a gap between them.
        std::vector<std::string> v;
        for (int row = 5; row <= 10; ++row)
            for (int n = 0; n < 6; ++n) {
                std::string e = text_at(1 + 13 * n, row, 12);
                if (e != std::string(12, ' ')) v.push_back(e);
            }
        return v;
    }

    // Runs LIST with a pattern, stopping at the first prompt with Escape
    // unless more keys are given.
    void list(const std::string& pattern, std::initializer_list<uint16_t> then = {k_esc}) {
        // Delete empties the offered pattern before the new one is typed; with pattern "" the
        // field stays empty and Return takes that. All keys must be queued before list_docs is
        // called, as it reads them while it runs.
        keys({k_del});
        type(pattern);
        keys({k_return});
        keys(then);
        app::list_docs();
    }
};

TEST_F(DocListTest, EmptyPatternListsEveryPlainFileWithItsExtensionHighlighted) {
    for (const char* n : {"LETTER.DOC", "NAME.C", "NAME.COM", "notes.txt", "RUN.BAT", "a"})
        touch(n);
    // The directory and the dot file must both be missing from the entries expected below.
    std::filesystem::create_directory(dir + "/SUBDIR");
    touch(".hidden");
    list("", {k_shot, k_return});
    EXPECT_STREQ(app::list_pattern, "????????.???");
    EXPECT_EQ(core::settings.menu_sel, 2);
    EXPECT_TRUE(keys_used()) << "Return at a complete listing leaves";
    shot(0);
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"A       .   ", "LETTER  .DOC", "NAME    .C  ",
                                        "NAME    .COM", "NOTES   .TXT", "RUN     .BAT"}));
    // Entry n of the first row starts at column 1 + 13 * n, so NAME.COM, the fourth, is at 40.
    // DOC, C and TXT are highlighted; COM and a name without extension are not.
    EXPECT_EQ(attr_at(1, 5), cls(0)) << "A";
    EXPECT_EQ(attr_at(14, 5), cls(8)) << "LETTER.DOC";
    EXPECT_EQ(attr_at(27, 5), cls(8)) << "NAME.C";
    EXPECT_EQ(attr_at(40, 5), cls(0)) << "NAME.COM";
    EXPECT_EQ(attr_at(53, 5), cls(8)) << "NOTES.TXT";
    // The first entry fills columns 1 to 12 and the second starts at 14, which leaves column 13.
    EXPECT_EQ(char_at(13, 5), ' ') << "one space between entries";
    EXPECT_EQ(text_at(1, 1, 10), "Directory:");
    // The leading slash is cut and put back as a backslash, then the loop turns the others: /tmp/x
    // is shown as \tmp\x.
    std::string here = "\\" + dir.substr(1);
    for (char& c : here)
        if (c == '/') c = '\\';
    EXPECT_EQ(text_at(12, 1, int(here.size())), here);
    EXPECT_EQ(attr_at(12, 1), cls(6));
    EXPECT_EQ(text_at(23, 3, 8), "Disk: C:");
    EXPECT_EQ(text_at(22, 11, 27), "Enter Disk, RETURN or ESC: ");
    EXPECT_EQ(text_at(35, 3, 21), std::string(21, ' '));
}

TEST_F(DocListTest, PatternSelectsAndIsOfferedAgain) {
    for (const char* n : {"A.DOC", "B.TXT", "C.DOC"})
        touch(n);
    list("*.doc", {k_shot, k_return});
    shot(0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"A       .DOC", "C       .DOC"}));
    EXPECT_STREQ(app::list_pattern, "*.doc");
    // The next LIST starts from the same pattern: Return takes it as it is.
    script = Script{};
    keys({k_return, k_shot, k_esc});
    app::list_docs();
    // The script was replaced before this run, so shot 0 is the second listing, not the first.
    shot(0);
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(DocListTest, ThirtySevenNamesGiveTwoPages) {
    for (int i = 0; i < 37; ++i)
        touch("F" + std::to_string(100 + i) + ".DOC");
    // The first Return turns to the second page, the second leaves the complete listing.
    list("", {k_shot, k_return, k_shot, k_return});
    EXPECT_TRUE(keys_used());
    shot(0);
    EXPECT_EQ(entries().size(), 36u);
    // F100 to F135 fill the 36 places, which leaves F136 alone on the next page.
    EXPECT_EQ(entries().front(), "F100    .DOC");
    EXPECT_EQ(text_at(35, 3, 21), "(MORE Names to come!)");
    // The notice's colour starts after its opening bracket, which keeps the plain attribute.
    EXPECT_EQ(attr_at(36, 3), cls(3));
    EXPECT_EQ(attr_at(35, 3), cls(0));
    shot(1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"F136    .DOC"}));
    EXPECT_EQ(text_at(35, 3, 21), std::string(21, ' '));
}

// The boundary case: a page that is exactly full must not announce more names or take another
// Return.
TEST_F(DocListTest, ThirtySixNamesFitOnePage) {
    for (int i = 0; i < 36; ++i)
        touch("G" + std::to_string(100 + i) + ".TXT");
    list("", {k_shot, k_return});
    EXPECT_TRUE(keys_used()) << "the listing was complete after one page";
    shot(0);
    EXPECT_EQ(entries().size(), 36u);
    EXPECT_EQ(text_at(35, 3, 21), std::string(21, ' '));
}

TEST_F(DocListTest, NoMatchKeepsAskingUntilEscape) {
    touch("ONE.TXT");
    // Unlike at a complete listing, Return does not leave here: both are used up and only Escape
    // ends it.
    list("*.XYZ", {k_shot, k_return, k_return, k_esc});
    EXPECT_TRUE(keys_used());
    shot(0);
    EXPECT_EQ(text_at(25, 7, 20), "NO Files on DISK: C:");
    EXPECT_EQ(attr_at(25, 7), cls(7));
}

TEST_F(DocListTest, LongNamesAreListedAsTheirShortAliases) {
    touch("Quarterly report.txt");
    touch("SHORT.TXT");
    list("", {k_shot, k_return});
    shot(0);
    std::vector<std::string> e = entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], "QUARTE~1.TXT");
    EXPECT_EQ(attr_at(1, 5), cls(8));
    // The alias finds the file again.
    EXPECT_EQ(platform::dos_exists("QUARTE~1.TXT"), 1);
}

TEST_F(DocListTest, ADriveLetterListsThatDriveWithTheSamePattern) {
    std::string other = dir + "/drive_b";
    std::filesystem::create_directory(other);
    write_file(other + "/ON_B.DOC", "x");
    touch("ON_C.DOC");
    // The variable is set before the drives are reset, so that B stands for the subdirectory when
    // the key is pressed.
    setenv("QE_DRIVES", ("B=" + other).c_str(), 1);
    platform::dos_reset_drives();
    list("*.DOC", {k_shot, 'b', k_shot, k_esc});
    EXPECT_EQ(core::settings.drive, 'B');
    // Drives count from 0 for A, so B is 1, while settings keeps the capital letter even though
    // "b" was typed.
    EXPECT_EQ(platform::dos_get_drive(), 1);
    shot(0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"ON_C    .DOC"}));
    shot(1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"ON_B    .DOC"}));
    EXPECT_EQ(text_at(23, 3, 8), "Disk: C:") << "the header is not redrawn";
    // The environment belongs to the whole process; left set, it would reach the tests that
    // follow.
    unsetenv("QE_DRIVES");
}

TEST_F(DocListTest, AnAbsentDriveListsTheCurrentOneUnderItsLetter) {
    touch("HERE.DOC");
    list("", {'e', k_shot, k_esc});
    EXPECT_EQ(core::settings.drive, 'E');
    shot(0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"HERE    .DOC"}));
}

// Kept outside the test because the hook is a plain function; the test sets it to 0 before use.
int error_tones = 0;
void count_error_tone(uint16_t cycles, uint16_t high, uint16_t low) {
    // Only a tone with exactly these three values counts, so other sounds do not disturb the
    // total.
    if (cycles == 200 && high == 20 && low == 15) ++error_tones;
}

// Keys other than Return, Escape and the drive letters A to H (either case)
// sound the error tone and change nothing: "i" is the first letter past H.
TEST_F(DocListTest, OtherKeysAtThePromptOnlyBeep) {
    touch("X.DOC");
    core::settings.audio_off = 0;
    error_tones = 0;
    term::backend.tone_hook = count_error_tone;
    list("", {k_shot, 'z', '1', 'i', 'I', k_shot, k_esc});
    // Unhooked before the checks, since a failing ASSERT leaves the test at once and would leave
    // the hook in place.
    term::backend.tone_hook = nullptr;
    EXPECT_TRUE(keys_used());
    EXPECT_EQ(error_tones, 4);
    EXPECT_EQ(core::settings.drive, 'C');
    ASSERT_EQ(script.shots.size(), 2u);
    EXPECT_EQ(script.shots[1], script.shots[0]) << "the screen stays as it was";
    shot(1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"X       .DOC"}));
}

TEST_F(DocListTest, EscapeInThePatternLeavesAtOnce) {
    std::strcpy(app::list_pattern, "*.DOC");
    // No Delete here: "x" goes into the offered pattern, and Escape must drop that edit.
    keys({'x', k_esc});
    app::list_docs();
    EXPECT_STREQ(app::list_pattern, "*.DOC");
    EXPECT_EQ(core::settings.menu_sel, 2);
    EXPECT_EQ(text_at(18, 2, 15), "Welcome to the ") << "the banner is back";
}

// ---- CHANGE ----

class ChangeDirTest : public ConsoleTest {
  protected:
    // The process's real directory, so the tests see the change itself and not just what the
    // screen says.
    std::string cwd() { return std::filesystem::current_path().string(); }
    // dir in DOS form on drive C: ("C:\tmp\qe-menu-...").
    std::string dos(const std::string& host) {
        std::string s = "C:" + host;
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }
    // A successful change ends the dialog by itself and needs no further keys; a refused one stays
    // open, so its test passes k_esc in then. change_dir returns 1 either way.
    void change(const std::string& path, std::initializer_list<uint16_t> then = {}) {
        keys({k_del});
        type(path);
        keys({k_return});
        keys(then);
        EXPECT_EQ(app::change_dir(), 1);
    }
};

TEST_F(ChangeDirTest, PathWithADriveChangesDirectoryAndDrive) {
    std::filesystem::create_directory(dir + "/LETTERS");
    // Starts on another letter, so that the C expected below can only come from the path.
    core::settings.drive = 'D';
    change(dos(dir) + "\\LETTERS");
    EXPECT_EQ(cwd(), dir + "/LETTERS");
    EXPECT_EQ(core::settings.drive, 'C');
    EXPECT_EQ(platform::dos_get_drive(), 2);
    EXPECT_TRUE(keys_used());
}

TEST_F(ChangeDirTest, TheFieldStartsWithTheCurrentDirectory) {
    // change() is not used, as its Delete would clear the very text this test looks at.
    keys({k_shot, k_return});
    EXPECT_EQ(app::change_dir(), 1);
    shot(0);
    EXPECT_EQ(text_at(20, 6, 39), "Change Current Directory (Esc to Exit):");
    // The field shows the directory without its drive, so "C:" is cut off.
    std::string shown = dos(dir).substr(2);
    EXPECT_EQ(text_at(10, 8, int(shown.size())), shown);
    EXPECT_EQ(cwd(), dir);
}

TEST_F(ChangeDirTest, ABackslashGoesToTheRoot) {
    change("\\");
    EXPECT_EQ(cwd(), "/");
}

TEST_F(ChangeDirTest, AnInvalidDirectoryKeepsTheDialogOpen) {
    change("NOWHERE", {k_shot, k_esc});
    shot(0);
    EXPECT_EQ(message(), "INVALID directory specification!");
    EXPECT_EQ(cwd(), dir);
    EXPECT_TRUE(keys_used());
}

TEST_F(ChangeDirTest, ADriveBeyondGIsRefused) {
    std::string other = dir + "/drive_h";
    std::filesystem::create_directory(other);
    // H is given a real directory, so the refusal comes from the letter and not from a drive that
    // is absent.
    setenv("QE_DRIVES", ("H=" + other).c_str(), 1);
    platform::dos_reset_drives();
    change("H:\\", {k_shot, k_esc});
    shot(0);
    EXPECT_EQ(message(), "INVALID drive specification!");
    EXPECT_EQ(core::settings.drive, 'C');
    unsetenv("QE_DRIVES");
}

TEST_F(ChangeDirTest, EmptyTextOrEscapeLeaves) {
    // Return on an emptied field leaves the directory alone, and so does Escape after typing.
    change("");
    EXPECT_EQ(cwd(), dir);
    keys({'x', k_esc});
    EXPECT_EQ(app::change_dir(), 1);
    EXPECT_EQ(cwd(), dir);
}

} // namespace
