/*
 * Checks how host file names become 8.3 names and how those names serve lookups and wildcard
 * searches. A search runs in a fixed order: dos_parse_fcb turns the pattern into a control block,
 * dos_set_dta chooses the buffer, then dos_find_first and dos_find_next put one match at a time in
 * it until they return nonzero. The buffer address, current drive and each drive's directory
 * outlast a single call, so the order of calls within a test matters. Tests on DosTree put their
 * files in its c_dir and a_dir, reached as drives C and A, with C current at the start.
 */
#include "platform/dos_dir.h"

#include "dos_fixture.h"
#include "platform/dos_files.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

using namespace platform;
using dostest::DosTree;
namespace fs = std::filesystem;

namespace {

std::string short_text(const uint8_t* s) {
    // Thirteen bytes hold the longest text: eight for the name, a dot, three for the extension and
    // the closing null.
    char out[13];
    short_name_text(s, out);
    return out;
}

// Every match of a pattern in delivery order, as "NAME.EXT".
std::string search(const char* pattern) {
    uint8_t fcb[fcb_size] = {};
    // The result is ignored, so a pattern without a name, such as "", still goes on to the search
    // with a blank name field.
    dos_parse_fcb(pattern, fcb);
    uint8_t dta[128];
    // The transfer address is shared state and dta is a local array, so the old address is put
    // back before returning; otherwise later searches would write into a dead stack frame.
    uint8_t* old = dos_get_dta();
    dos_set_dta(dta);
    std::string found;
    // Any nonzero result ends the loop, so a failed search and one without matches both give an
    // empty string.
    for (int r = dos_find_first(fcb); r == 0; r = dos_find_next(fcb)) {
        if (!found.empty()) found += ' ';
        // Byte 0 of a match is the drive number; the 11-byte name starts at byte 1.
        found += short_text(dta + 1);
    }
    dos_set_dta(old);
    return found;
}

} // namespace

TEST(DosNames, WhatFitsEightAndThree) {
    struct {
        const char* name;
        const char* form; // nullptr: does not fit
    } cases[] = {
        {"MEMO.DOC", "MEMO    DOC"},
        {"memo.doc", "MEMO    DOC"},
        {"README", "README     "},
        {"A.B", "A       B  "},
        {"NAME.C", "NAME    C  "},
        {"LONGFI~1.DOC", "LONGFI~1DOC"},
        {"$$QEMAIN.BAK", "$$QEMAINBAK"},
        {"MEMO.$$$", "MEMO    $$$"},
        {"LONGFILENAME.DOC", nullptr},
        {"memo.docx", nullptr},
        {"a.b.c", nullptr},
        {".profile", nullptr},
        {"noext.", nullptr},
        {"my doc.txt", nullptr},
        {"a+b.txt", nullptr},
        {"caf\xc3\xa9.txt", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        uint8_t out[11];
        bool fits = fits_83(c.name, out);
        EXPECT_EQ(fits, c.form != nullptr) << c.name;
        // Both conditions are needed: out is read only after a successful fit, and a null form
        // must not reach the string comparison. The 11 bytes carry no terminator, hence the
        // explicit length.
        if (fits && c.form) {
            EXPECT_EQ(std::string((char*)out, 11), c.form) << c.name;
        }
    }
}

// A name that already fits keeps its form and reserves it, even against names sorted before it:
// LongFileName.doc becomes LONGFI~2.DOC because a real LONGFI~1.DOC exists. Sorting ignores case,
// with MEMO.DOC ahead of memo.doc, so the second twin gets the alias. The .hidden file is expected
// to be absent from the listing.
TEST_F(DosTree, AliasesFollowTheSortedOrderOfTheDirectory) {
    const char* names[] = {"LongFileName.doc", "longfilename.docx",
                           "LONGFI~1.DOC",     "MEMO.DOC",
                           "memo.doc",         "archive.tar.gz",
                           "my letter.txt",    "a+b=c.txt",
                           "README",           "readme.markdown",
                           "caf\xc3\xa9.txt",  "+++",
                           "noext.",           ".hidden"};
    for (const char* n : names)
        put(c_dir / n, n);
    std::vector<dir_entry> entries;
    ASSERT_EQ(read_dir(c_dir.string(), entries), 0);
    std::string listing;
    for (const dir_entry& e : entries)
        listing += e.name + "=" + short_text(e.short_name) + "\n";
    EXPECT_EQ(listing, "+++=~1\n"
                       "a+b=c.txt=ABC~1.TXT\n"
                       "archive.tar.gz=ARCHIV~1.GZ\n"
                       "caf\xc3\xa9.txt=CAF~1.TXT\n"
                       "LongFileName.doc=LONGFI~2.DOC\n"
                       "longfilename.docx=LONGFI~3.DOC\n"
                       "LONGFI~1.DOC=LONGFI~1.DOC\n"
                       "MEMO.DOC=MEMO.DOC\n"
                       "memo.doc=MEMO~1.DOC\n"
                       "my letter.txt=MYLETT~1.TXT\n"
                       "noext.=NOEXT~1\n"
                       "README=README\n"
                       "readme.markdown=README~1.MAR\n");
    // An unchanged directory must give the same aliases on every read, or a name listed earlier
    // could later open a different file.
    std::vector<dir_entry> again;
    ASSERT_EQ(read_dir(c_dir.string(), again), 0);
    ASSERT_EQ(again.size(), entries.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(again[i].short_name), 11),
                  std::string(reinterpret_cast<const char*>(entries[i].short_name), 11))
            << i;
    EXPECT_EQ(read_dir((c_dir / "none").string(), again), -dos_path_not_found);
}

// The numbers 100 to 110 have equal width, so sorted order is numeric order. From the tenth alias
// on, the stem loses another letter to stay within eight characters: LONGNA~9, then LONGN~10.
TEST_F(DosTree, AliasesOverflowPastNine) {
    for (int i = 0; i < 11; ++i)
        put(c_dir / ("longname" + std::to_string(100 + i) + ".txt"), "x");
    std::vector<dir_entry> entries;
    ASSERT_EQ(read_dir(c_dir.string(), entries), 0);
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(short_text(entries[0].short_name), "LONGNA~1.TXT");
    EXPECT_EQ(short_text(entries[8].short_name), "LONGNA~9.TXT");
    EXPECT_EQ(short_text(entries[9].short_name), "LONGN~10.TXT");
    EXPECT_EQ(short_text(entries[10].short_name), "LONGN~11.TXT");
}

TEST_F(DosTree, AliasesAreAcceptedWhereverANameIsLookedUp) {
    put(c_dir / "LongFileName.doc", "long");
    put(c_dir / "archive.tar.gz", "gz");
    put(c_dir / "memo.doc", "lower");
    put(c_dir / "MEMO.DOC", "upper");
    put(c_dir / "My Documents" / "letter to bob.txt", "bob");

    int h = dos_open("LONGFI~1.DOC", dos_read_only);
    ASSERT_GE(h, 0);
    // Zero filling leaves a terminator after the four bytes read, which the string comparison
    // relies on.
    char buf[8] = {};
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "long");
    dos_close(h);
    EXPECT_EQ(dos_exists("longfi~1.doc"), 1);
    EXPECT_EQ(dos_get_attr("ARCHIV~1.GZ"), dos_attr_archive);
    // Aliases are resolved in every part of the path, the directory as well as the file.
    EXPECT_EQ(host("MYDOCU~1\\LETTER~1.TXT"),
              (c_dir / "My Documents" / "letter to bob.txt").string());
    EXPECT_EQ(dos_chdir("MYDOCU~1"), 0);
    EXPECT_EQ(fs::canonical(fs::current_path()), c_dir / "My Documents");
    // Going back up is required, since the relative names below are looked up in the drive's
    // current directory.
    EXPECT_EQ(dos_chdir(".."), 0);

    EXPECT_EQ(dos_delete("MEMO~1.DOC"), 0); // the second of two case twins
    EXPECT_FALSE(fs::exists(c_dir / "memo.doc"));
    EXPECT_EQ(get(c_dir / "MEMO.DOC"), "upper");
    EXPECT_EQ(dos_rename("ARCHIV~1.GZ", "OLD.GZ"), 0);
    EXPECT_EQ(get(c_dir / "OLD.GZ"), "gz");
    EXPECT_EQ(dos_exists("ARCHIV~2.GZ"), 0);
}

TEST(DosSearch, ParseIntoAControlBlock) {
    struct {
        const char* text;
        const char* name_ext;
        int drive;
        int result;
        int used;
    } cases[] = {
        {"*.DOC", "????????DOC", 0, 1, 5},
        {"memo.doc", "MEMO    DOC", 0, 0, 8},
        {"????.*", "????    ???", 0, 1, 6},
        {"c:*.*", "???????????", 3, 1, 5},
        {"q:x.y", "X       Y  ", 17, 0xFF, 5},
        {"toolongname.docx", "TOOLONGNDOC", 0, 0, 16},
        {"", "           ", 0, 0, 0},
        {"  name.c rest", "NAME    C  ", 0, 0, 8},
        {"LETTERS\\*.DOC", "LETTERS    ", 0, 0, 7},
        {"ab*cd.e*", "AB??????E??", 0, 1, 8},
        {"a.b.c", "A       B  ", 0, 0, 3},
        {"NAME.", "NAME       ", 0, 0, 5},
        {"N?ME", "N?ME       ", 0, 1, 4},
    };
    for (const auto& c : cases) {
        uint8_t fcb[fcb_size];
        // The filler shows which bytes the parser writes: a blank name must come from it and not
        // from a zeroed block.
        std::memset(fcb, 0xEE, sizeof fcb);
        int used = -1;
        EXPECT_EQ(dos_parse_fcb(c.text, fcb, &used), c.result) << c.text;
        EXPECT_EQ(fcb[fcb_drive], c.drive) << c.text;
        EXPECT_EQ(std::string((char*)fcb + fcb_name, 11), c.name_ext) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        EXPECT_EQ(fcb[12], 0xEE) << c.text; // the rest of the block is left alone
    }
}

TEST_F(DosTree, SearchListsPlainFilesSortedAndMatchesPatterns) {
    for (const char* n : {"memo.doc", "Letter.DOC", "notes.txt", "NAME.C", "NAME.COM", "ab.txt",
                          "abcde.txt", ".profile", "README", "LongFileName.doc"})
        put(c_dir / n, "x");
    // Neither this directory nor the pipe may be listed. Links are judged by their target:
    // link.doc counts as a plain file, while dangling.doc is left out.
    fs::create_directories(c_dir / "x.doc"); // a directory
    ASSERT_EQ(mkfifo((c_dir / "pipe.doc").c_str(), 0600), 0);
    fs::create_symlink(c_dir / "memo.doc", c_dir / "link.doc");
    fs::create_symlink(c_dir / "nowhere", c_dir / "dangling.doc");
    put(a_dir / "floppy.txt", "x");

    struct {
        const char* pattern;
        const char* found;
    } cases[] = {
        {"????????.???",
         "AB.TXT ABCDE.TXT LETTER.DOC LINK.DOC LONGFI~1.DOC MEMO.DOC NAME.C NAME.COM NOTES.TXT "
         "README"},
        {"*.DOC", "LETTER.DOC LINK.DOC LONGFI~1.DOC MEMO.DOC"},
        {"????.*", "AB.TXT LINK.DOC MEMO.DOC NAME.C NAME.COM"},
        {"*.C", "NAME.C"},
        {"*.COM", "NAME.COM"},
        {"*.C*", "NAME.C NAME.COM"},
        {"NAME.?", "NAME.C"},
        {"m*.doc", "MEMO.DOC"},
        {"*", "README"},
        {"ab???.*", "AB.TXT ABCDE.TXT"},
        {"A:*.*", "FLOPPY.TXT"},
        {"*.XYZ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(c.pattern), c.found) << c.pattern;
}

TEST_F(DosTree, SearchUsesTheDrivesCurrentDirectory) {
    put(a_dir / "Sub" / "inner.doc", "x");
    put(a_dir / "outer.doc", "x");
    put(c_dir / "here.doc", "x");
    EXPECT_EQ(search("A:*.DOC"), "OUTER.DOC");
    // This moves drive A's directory while C stays the current drive, so the unprefixed search
    // below still looks in C.
    ASSERT_EQ(dos_chdir("A:SUB"), 0);
    EXPECT_EQ(search("A:*.DOC"), "INNER.DOC");
    EXPECT_EQ(search("*.DOC"), "HERE.DOC");
    // Drives count from 0 here, so 0 is A; in a control block 0 means the current drive and 3 is
    // C.
    dos_set_drive(0);
    EXPECT_EQ(search("*.DOC"), "INNER.DOC");
}

TEST_F(DosTree, MatchesArriveInTheControlBlockLayout) {
    // The size exceeds 16 bits, so the third size byte has to be right too: 70000 is 65536 + 4464.
    put(c_dir / "memo.doc", std::string(70000, 'x'));
    put(c_dir / "ro.txt", "x");
    fs::permissions(c_dir / "ro.txt", fs::perms::owner_read);
    tm when{};
    when.tm_year = 123;
    when.tm_mon = 4;
    when.tm_mday = 17;
    when.tm_hour = 14;
    when.tm_min = 30;
    // An odd second shows the rounding of the two-second time field: 21 is stored as 10.
    when.tm_sec = 21;
    when.tm_isdst = -1;
    timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (c_dir / "memo.doc").c_str(), times, 0), 0);

    uint8_t fcb[fcb_size] = {};
    ASSERT_EQ(dos_parse_fcb("*.*", fcb), 1);
    uint8_t dta[128];
    std::memset(dta, 0xEE, sizeof dta);
    uint8_t* start = dos_get_dta();
    dos_set_dta(dta);
    EXPECT_EQ(dos_get_dta(), dta);
    ASSERT_EQ(dos_find_first(fcb), 0);
    EXPECT_EQ(dta[0], 3); // drive C
    EXPECT_EQ(std::string((char*)dta + 1, 11), "MEMO    DOC");
    EXPECT_EQ(dta[dta_attr], dos_attr_archive);
    EXPECT_EQ(dta[dta_time] | dta[dta_time + 1] << 8, 14 << 11 | 30 << 5 | 10);
    // Years count from 1980 and months from 1, so tm_year 123 gives 123 - 80 = 43 and tm_mon 4
    // gives 5.
    EXPECT_EQ(dta[dta_date] | dta[dta_date + 1] << 8, 43 << 9 | 5 << 5 | 17);
    // The top byte is widened to unsigned first, because shifting it by 24 as an int could reach
    // the sign bit.
    uint32_t size = dta[dta_size] | dta[dta_size + 1] << 8 | dta[dta_size + 2] << 16 |
                    uint32_t(dta[dta_size + 3]) << 24;
    EXPECT_EQ(size, 70000u);
    EXPECT_EQ(dta[dta_match_size], 0xEE); // nothing written past the match
    ASSERT_EQ(dos_find_next(fcb), 0);
    EXPECT_EQ(std::string((char*)dta + 1, 11), "RO      TXT");
    EXPECT_EQ(dta[dta_attr], dos_attr_archive | dos_attr_read_only);
    EXPECT_EQ(dos_find_next(fcb), -dos_no_more_files);
    // Asking again after the end must repeat the same answer, not restart the search.
    EXPECT_EQ(dos_find_next(fcb), -dos_no_more_files);
    dos_set_dta(start);
}

TEST_F(DosTree, SearchFailures) {
    uint8_t fcb[fcb_size] = {};
    EXPECT_EQ(dos_parse_fcb("*.*", fcb), 1);
    EXPECT_EQ(dos_find_first(fcb), -dos_no_more_files); // an empty directory
    EXPECT_EQ(dos_find_next(fcb), -dos_no_more_files);
    // The parser reports the bad drive but still fills in the block, so the search that follows
    // can fail on the drive itself.
    EXPECT_EQ(dos_parse_fcb("B:*.*", fcb), 0xFF);
    EXPECT_EQ(dos_find_first(fcb), -dos_invalid_drive);
    put(c_dir / "a.txt", "x");
    EXPECT_EQ(dos_parse_fcb("*.*", fcb), 1);
    EXPECT_EQ(dos_find_first(fcb), 0);
    fs::remove(c_dir / "a.txt"); // the snapshot is not disturbed
    EXPECT_EQ(dos_find_next(fcb), -dos_no_more_files);
}
