/*
 * Drives the DOS file layer through its public calls and checks both what they return and what
 * then lies on the host's disk. Failures come back as negated DOS error codes, so handles, counts,
 * positions and attributes can share one int with them. Files are put on disk under one spelling
 * and named to the layer in another, to see case and separators handled. The current drive and the
 * directory of each drive live on between calls and are tied to the process's own directory, so
 * the fixture has the layer read its mapping again before a test. Races and file size limits run
 * in forked children.
 */
#include "platform/dos_files.h"

#include "dos_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace platform;
using dostest::DosTree;
namespace fs = std::filesystem;

namespace {

// The fixture's paths are built on a canonical root, so this one is made canonical too; with a
// symbolic link in the temporary path, equal directories would otherwise compare as different.
fs::path process_dir() {
    return fs::canonical(fs::current_path());
}

} // namespace

// ---- Names ------------------------------------------------------------------

TEST_F(DosTree, NamesTranslateCaseInsensitivelyAndNewPartsKeepTheirCase) {
    // Mixed case on disk shows which spelling a result took: parts that exist come back as stored,
    // and a last part that does not exist yet comes back as typed.
    put(c_dir / "Memo.Doc", "x");
    put(c_dir / "letters" / "Old.txt", "x");
    put(a_dir / "sub" / "f.txt", "x");
    // The second column also holds failures in the form host() gives them: 3 is a path not found,
    // 15 an invalid drive.
    struct {
        const char* dos;
        std::string want;
    } cases[] = {
        {"MEMO.DOC", (c_dir / "Memo.Doc").string()},
        {"memo.doc", (c_dir / "Memo.Doc").string()},
        {"MEMO.DOC.", (c_dir / "Memo.Doc").string()},
        {"LETTERS\\OLD.TXT", (c_dir / "letters" / "Old.txt").string()},
        {"Letters/New.Doc", (c_dir / "letters" / "New.Doc").string()},
        {"NEW.", (c_dir / "NEW").string()},
        {".\\LETTERS\\..\\memo.DOC", (c_dir / "Memo.Doc").string()},
        {"C:\\", "/"},
        {"c:MEMO.DOC", (c_dir / "Memo.Doc").string()},
        {"A:SUB\\F.TXT", (a_dir / "sub" / "f.txt").string()},
        {"a:\\Sub\\", (a_dir / "sub").string()},
        {"D:", d_dir.string()},
        {"A:..\\x", "error 3"}, // never above a drive's root
        {"A:\\SUB\\..\\..\\x", "error 3"},
        {"NODIR\\X.TXT", "error 3"},
        {"MEMO.DOC\\X", "error 3"}, // a file is not a directory
        {"*.DOC\\X", "error 3"},
        {"Q:X.TXT", "error 15"},
        {"B:X.TXT", "error 15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host(c.dos), c.want) << c.dos;
}

TEST_F(DosTree, ExactNameWinsOverCaseVariants) {
    // The two names differ only in case, so this test needs a host file system that keeps them
    // apart.
    put(c_dir / "memo.doc", "lower");
    put(c_dir / "MEMO.DOC", "upper");
    // Each name matches both files when case is ignored, so these pass only if an exact match is
    // looked for before a loose one. With "Memo.Doc" neither is exact, and M (4Dh) sorts before m
    // (6Dh).
    EXPECT_EQ(host("memo.doc"), (c_dir / "memo.doc").string());
    EXPECT_EQ(host("MEMO.DOC"), (c_dir / "MEMO.DOC").string());
    // No exact name: the first in sorted order (byte order breaks the tie).
    EXPECT_EQ(host("Memo.Doc"), (c_dir / "MEMO.DOC").string());
}

TEST_F(DosTree, AbsolutePathsOfDriveCStartAtTheHostRoot) {
    put(c_dir / "Memo.Doc", "x");
    // QE_DRIVES gives no root for C here, so C is the host's root directory. A tree at /tmp/t/c
    // makes this C:\tmp\t\c\MEMO.DOC once the slashes are turned.
    std::string dos = "C:" + c_dir.string() + "/MEMO.DOC";
    for (char& ch : dos)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(host(dos.c_str()), (c_dir / "Memo.Doc").string());
}

// ---- Handles ----------------------------------------------------------------

TEST_F(DosTree, CreateWriteSeekReadRoundTrip) {
    int h = dos_create("Letter.Doc");
    // Handles 0 to 4 belong to the devices, so the first file gets 5 or more.
    ASSERT_GE(h, 5);
    EXPECT_TRUE(fs::exists(c_dir / "Letter.Doc")); // as typed
    EXPECT_EQ(dos_write(h, "hello, world", 12), 12);
    EXPECT_EQ(dos_seek(h, 0, dos_seek_end), 12);
    // From 12, five back is 7, which leaves the five bytes of "world" to read.
    EXPECT_EQ(dos_seek(h, -5, dos_seek_cur), 7);
    // The zeros end the string for EXPECT_STREQ, as the read fills in five bytes and no
    // terminator.
    char buf[16] = {};
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0); // end of file
    // A write of no bytes cuts the file at the current position, so the seek to 5 decides that
    // "hello" is what remains.
    EXPECT_EQ(dos_seek(h, 5, dos_seek_set), 5);
    EXPECT_EQ(dos_write(h, "", 0), 0); // truncates here
    EXPECT_EQ(dos_commit(h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(get(c_dir / "Letter.Doc"), "hello");
    // A closed handle is refused from then on, by a second close as well as by other calls.
    EXPECT_EQ(dos_close(h), -dos_invalid_handle);
    EXPECT_EQ(dos_seek(h, 0, 0), -dos_invalid_handle);
}

TEST_F(DosTree, CreateTruncatesTheExistingFileWhateverItsCase) {
    put(c_dir / "memo.doc", "old contents");
    int h = dos_create("MEMO.DOC");
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "new", 3), 3);
    dos_close(h);
    EXPECT_EQ(get(c_dir / "memo.doc"), "new");
    // On a host that ignores case the typed name does exist, but as the same file; only a second,
    // different file is a failure.
    EXPECT_FALSE(fs::exists(c_dir / "MEMO.DOC") &&
                 !fs::equivalent(c_dir / "MEMO.DOC", c_dir / "memo.doc"));
    // One entry in the directory rules out a leftover under some other name too.
    EXPECT_EQ(std::distance(fs::directory_iterator(c_dir), fs::directory_iterator()), 1);
}

TEST_F(DosTree, OpenAccessModesAndErrors) {
    put(c_dir / "data.txt", "abcdef");
    fs::create_directories(c_dir / "sub");
    // Nobody ever opens this pipe for writing, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo((c_dir / "pipe").c_str(), 0600), 0);

    int r = dos_open("DATA.TXT", dos_read_only);
    ASSERT_GE(r, 0);
    EXPECT_EQ(dos_write(r, "x", 1), -dos_access_denied);
    // The reader stays open meanwhile and must see the new bytes: XY over the start of "abcdef"
    // gives "XYcdef", of which it reads four.
    int w = dos_open("DATA.TXT", dos_write_only);
    ASSERT_GE(w, 0);
    char buf[4];
    EXPECT_EQ(dos_read(w, buf, 4), -dos_access_denied);
    EXPECT_EQ(dos_write(w, "XY", 2), 2); // writing does not truncate
    dos_close(w);
    EXPECT_EQ(dos_read(r, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "XYcd");
    dos_close(r);
    EXPECT_EQ(get(c_dir / "data.txt"), "XYcdef");

    // A missing last part and a missing directory give different codes, and callers can tell them
    // apart.
    EXPECT_EQ(dos_open("NONE.TXT", dos_read_only), -dos_file_not_found);
    EXPECT_EQ(dos_open("NODIR\\DATA.TXT", dos_read_only), -dos_path_not_found);
    EXPECT_EQ(dos_open("SUB", dos_read_only), -dos_access_denied);
    EXPECT_EQ(dos_open("PIPE", dos_read_only), -dos_access_denied); // and does not block
    // The file exists and opens in other modes, so the refusal comes from the mode value alone.
    EXPECT_EQ(dos_open("DATA.TXT", 3), -dos_invalid_access);
    EXPECT_EQ(dos_open("Q:DATA.TXT", dos_read_only), -dos_invalid_drive);
    EXPECT_EQ(dos_create("SUB"), -dos_access_denied);
    EXPECT_EQ(dos_create("NODIR\\NEW.TXT"), -dos_path_not_found);
    // A wildcard cannot name a new file, and a name that ends in a backslash has no last part to
    // create.
    EXPECT_EQ(dos_create("NEW?.TXT"), -dos_path_not_found);
    EXPECT_EQ(dos_create("SUB\\"), -dos_path_not_found);
    // 0 and 4 are the two ends of the device range, which these calls turn away.
    EXPECT_EQ(dos_read(0, buf, 1), -dos_invalid_handle); // the devices are not files here
    EXPECT_EQ(dos_write(4, buf, 1), -dos_invalid_handle);
}

TEST_F(DosTree, HandlesRunOutAtFifteenFiles) {
    put(c_dir / "f.txt", "x");
    std::vector<int> open;
    // The limit counts the five device handles as well, so files can have dos_max_handles less 5.
    for (int i = 0; i < dos_max_handles - 5; ++i) {
        int h = dos_open("F.TXT", dos_read_only);
        ASSERT_GE(h, 5) << i;
        open.push_back(h);
    }
    EXPECT_EQ(dos_open("F.TXT", dos_read_only), -dos_too_many_open);
    EXPECT_EQ(dos_create("G.TXT"), -dos_too_many_open);
    // With one slot free, the next open can only get that number. The vector therefore stays
    // right, and the loop below closes each handle once.
    dos_close(open[3]);
    EXPECT_EQ(dos_open("F.TXT", dos_read_only), open[3]); // the freed handle is reused
    for (int h : open)
        dos_close(h);
}

TEST_F(DosTree, ReadOnlyFilesRefuseCreateAndDelete) {
    put(c_dir / "keep.doc", "kept");
    EXPECT_EQ(dos_set_attr("KEEP.DOC", dos_attr_read_only), 0);
    // The archive bit is reported for a plain file even though the call above did not ask for it,
    // and it is still there after the attributes are set to 0.
    EXPECT_EQ(dos_get_attr("KEEP.DOC"), dos_attr_archive | dos_attr_read_only);
    EXPECT_EQ(dos_create("KEEP.DOC"), -dos_access_denied);
    EXPECT_EQ(dos_delete("KEEP.DOC"), -dos_access_denied);
    // The refused create must not have emptied the file on its way to the error.
    EXPECT_EQ(get(c_dir / "keep.doc"), "kept");
    EXPECT_EQ(dos_set_attr("KEEP.DOC", 0), 0);
    EXPECT_EQ(dos_get_attr("KEEP.DOC"), dos_attr_archive);
    EXPECT_EQ(dos_delete("KEEP.DOC"), 0);
    EXPECT_FALSE(fs::exists(c_dir / "keep.doc"));

    // The read-only attribute binds later opens, not the handle that made the file; otherwise a
    // program could never fill a file it creates this way.
    int h = dos_create("RO.NEW", dos_attr_read_only);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "ab", 2), 2); // the handle still writes
    dos_close(h);
    EXPECT_EQ(dos_get_attr("RO.NEW") & dos_attr_read_only, dos_attr_read_only);
}

TEST_F(DosTree, CreateNewIsExclusiveWhateverTheCase) {
    int h = dos_create_new("MEMO.$$$");
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(dos_create_new("MEMO.$$$"), -dos_file_exists);
    EXPECT_EQ(dos_create_new("memo.$$$"), -dos_file_exists);
    EXPECT_EQ(std::distance(fs::directory_iterator(c_dir), fs::directory_iterator()), 1);
    // Deleting under the other spelling frees the name for both, so the next exclusive create
    // succeeds.
    EXPECT_EQ(dos_delete("memo.$$$"), 0);
    h = dos_create_new("memo.$$$");
    EXPECT_GE(h, 0);
    dos_close(h);
}

// Racers wait on a pipe and are let go together; racer i creates names[i % 2].
// Counts the winners and the losers told that the file exists.
static void race(const char* const names[2], int racers, int& winners, int& losers) {
    // ASSERT_EQ can only be used in a function that returns void, which is why the counts go out
    // through references.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids(racers);
    for (int i = 0; i < racers; ++i) {
        pids[i] = fork();
        if (pids[i] == 0) {
            // A racer that kept its own copy of the write end would never see end of file on the
            // pipe and would wait forever.
            close(gate[1]);
            char c;
            // Nothing is ever written, so the read returns 0 once the last write end is closed.
            // Any other result skips the create and ends in status 2.
            ssize_t n = read(gate[0], &c, 1);
            int h = n == 0 ? dos_create_new(names[i % 2]) : -1;
            // 0 is a winner, 1 a loser told that the file exists, 2 anything else. Status 2 is
            // counted nowhere, so the callers notice it as a sum that is too small. _exit keeps
            // the child from running the test program's exit handlers and flushing its copied
            // buffers.
            _exit(h >= 0 ? 0 : (h == -dos_file_exists ? 1 : 2));
        }
    }
    close(gate[0]);
    // This close starts the race: the parent holds the last write end once the children have
    // dropped theirs.
    close(gate[1]);
    winners = losers = 0;
    for (pid_t pid : pids) {
        int status = 0;
        // Waiting in starting order is fine, because only the outcomes are counted and not who
        // finished first.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) ++winners;
        if (WEXITSTATUS(status) == 1) ++losers;
    }
}

TEST_F(DosTree, CreateNewHasExactlyOneWinnerAmongRacingProcesses) {
    const char* const same[2] = {"RACE.$$$", "RACE.$$$"};
    // A race shows up only on some timings, hence the repeated rounds; the delete at the end gives
    // each round a free name and proves that the winner's file is there.
    for (int round = 0; round < 30; ++round) {
        int winners = 0, losers = 0;
        race(same, 12, winners, losers);
        ASSERT_EQ(winners, 1) << "round " << round;
        ASSERT_EQ(losers, 11) << "round " << round;
        ASSERT_EQ(dos_delete("RACE.$$$"), 0);
    }
}

TEST_F(DosTree, CreateNewNeverHasTwoWinnersWhenTheCaseDiffers) {
    // Two racers may both give way; never may both hold the name.
    const char* const cases[2] = {"RACE.$$$", "race.$$$"};
    for (int round = 0; round < 1000; ++round) {
        int winners = 0, losers = 0;
        race(cases, 2, winners, losers);
        // No winner is allowed here, since each racer may see the other's spelling and withdraw.
        // Both must then report that the file exists, or the sum below is not 2.
        ASSERT_LE(winners, 1) << "round " << round;
        ASSERT_EQ(winners + losers, 2) << "round " << round;
        // A racer that gives way must take its own file with it: no winner means an empty
        // directory, one winner a single entry.
        ASSERT_EQ(std::distance(fs::directory_iterator(c_dir), fs::directory_iterator()), winners)
            << "round " << round;
        // Either spelling may have won; the delete finds it in both cases.
        if (winners) {
            ASSERT_EQ(dos_delete("RACE.$$$"), 0);
        }
    }
}

TEST_F(DosTree, WriteToAFullDiskGivesAShortCount) {
    // A file size limit holds for the whole process, so it is set in a child, and the counts come
    // back through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The default action of SIGXFSZ ends the process; ignored, the write past the limit fails
        // with an error the layer can handle.
        signal(SIGXFSZ, SIG_IGN);
        // The limit acts as a disk with room for 1000 bytes: the first write takes 600, the second
        // the 400 left, the third 0.
        rlimit lim{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &lim);
        char block[600] = {};
        int h = dos_create("BIG.DOC");
        // A braced list is evaluated from left to right, so the counts are in the order of the
        // writes.
        int counts[3] = {dos_write(h, block, 600), dos_write(h, block, 600),
                         dos_write(h, block, 600)};
        dos_close(h);
        ssize_t n = write(fds[1], counts, sizeof counts);
        _exit(n == sizeof counts ? 0 : 1);
    }
    // With its own write end closed, the parent gets end of file instead of hanging if the child
    // dies before it reports.
    close(fds[1]);
    int counts[3] = {-9, -9, -9};
    ASSERT_EQ(read(fds[0], counts, sizeof counts), ssize_t(sizeof counts));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(counts[0], 600);
    EXPECT_EQ(counts[1], 400);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(fs::file_size(c_dir / "BIG.DOC"), 1000u);
}

TEST_F(DosTree, DeleteErrors) {
    fs::create_directories(c_dir / "sub");
    put(c_dir / "Gone.Txt", "x");
    EXPECT_EQ(dos_delete("NONE.TXT"), -dos_file_not_found);
    EXPECT_EQ(dos_delete("NODIR\\NONE.TXT"), -dos_path_not_found);
    EXPECT_EQ(dos_delete("SUB"), -dos_access_denied);
    EXPECT_EQ(dos_delete("gone.txt"), 0);
    EXPECT_FALSE(fs::exists(c_dir / "Gone.Txt"));
    EXPECT_TRUE(fs::is_directory(c_dir / "sub"));
}

TEST_F(DosTree, RenameRefusesAnExistingTarget) {
    put(c_dir / "memo.doc", "memo");
    put(c_dir / "other.doc", "other");
    // The target is looked up without regard to case, so the second spelling is refused as well,
    // and the file there keeps its contents.
    EXPECT_EQ(dos_rename("MEMO.DOC", "OTHER.DOC"), -dos_access_denied);
    EXPECT_EQ(dos_rename("MEMO.DOC", "Other.Doc"), -dos_access_denied);
    EXPECT_EQ(get(c_dir / "other.doc"), "other");
    EXPECT_EQ(dos_rename("MEMO.DOC", "memo.doc"), -dos_access_denied); // same name
    EXPECT_EQ(dos_rename("NONE.DOC", "X.DOC"), -dos_file_not_found);
    EXPECT_EQ(dos_rename("MEMO.DOC", "NODIR\\X.DOC"), -dos_path_not_found);
    // Both directories lie in the same temporary tree on the host; the drive letters alone decide
    // that this is another device.
    EXPECT_EQ(dos_rename("MEMO.DOC", "A:X.DOC"), -dos_not_same_device);
    EXPECT_EQ(get(c_dir / "memo.doc"), "memo");
}

TEST_F(DosTree, RenameMovesChangesCaseAndKeepsTheTypedName) {
    put(c_dir / "memo.doc", "memo");
    fs::create_directories(c_dir / "letters");
    // The new name finds the source itself when case is ignored, and that match must not count as
    // an existing target.
    EXPECT_EQ(dos_rename("MEMO.DOC", "Memo.Doc"), 0); // only the case changes
    EXPECT_TRUE(fs::exists(c_dir / "Memo.Doc"));
    EXPECT_FALSE(fs::exists(c_dir / "memo.doc"));
    EXPECT_EQ(dos_rename("memo.doc", "LETTERS\\Sent.Doc"), 0);
    EXPECT_EQ(get(c_dir / "letters" / "Sent.Doc"), "memo");
    EXPECT_EQ(dos_rename("LETTERS", "Archive"), 0); // directories too
    EXPECT_TRUE(fs::is_directory(c_dir / "Archive"));
}

TEST_F(DosTree, ReplaceOverwritesTheTargetUnderItsOwnName) {
    put(c_dir / "memo.doc", "old");
    put(c_dir / "MEMO.TMP", "new");
    fs::create_directories(c_dir / "sub");
    // The target's spelling on disk survives: typed MEMO.DOC, the result is still memo.doc, now
    // with the temporary file's contents.
    EXPECT_EQ(dos_replace("MEMO.TMP", "MEMO.DOC"), 0);
    EXPECT_EQ(get(c_dir / "memo.doc"), "new");
    EXPECT_FALSE(fs::exists(c_dir / "MEMO.TMP"));
    EXPECT_FALSE(fs::exists(c_dir / "MEMO.DOC") &&
                 !fs::equivalent(c_dir / "MEMO.DOC", c_dir / "memo.doc"));
    put(c_dir / "x.tmp", "x");
    // The two refusals leave x.tmp in place, which the last replace depends on.
    EXPECT_EQ(dos_replace("X.TMP", "SUB"), -dos_access_denied);
    EXPECT_EQ(dos_replace("X.TMP", "A:X.DOC"), -dos_not_same_device);
    EXPECT_EQ(dos_replace("X.TMP", "FRESH.DOC"), 0); // no target yet
    EXPECT_EQ(get(c_dir / "FRESH.DOC"), "x");
}

TEST_F(DosTree, AttributesAndExistence) {
    put(c_dir / "plain.txt", "x");
    put(c_dir / ".hidden", "x");
    fs::create_directories(c_dir / "sub");
    EXPECT_EQ(dos_get_attr("PLAIN.TXT"), dos_attr_archive);
    // A leading dot on the host is what makes a file hidden here.
    EXPECT_EQ(dos_get_attr(".HIDDEN"), dos_attr_archive | dos_attr_hidden);
    EXPECT_EQ(dos_get_attr("SUB"), dos_attr_directory);
    EXPECT_EQ(dos_get_attr("NONE"), -dos_file_not_found);
    EXPECT_EQ(dos_get_attr("NODIR\\NONE"), -dos_path_not_found);
    EXPECT_EQ(dos_set_attr("NONE", 0), -dos_file_not_found);
    EXPECT_EQ(dos_exists("plain.TXT"), 1);
    // Only files count as existing: a directory gives 0, and so does a drive that is absent,
    // instead of an error code.
    EXPECT_EQ(dos_exists("SUB"), 0);
    EXPECT_EQ(dos_exists("NONE"), 0);
    EXPECT_EQ(dos_exists("Q:PLAIN.TXT"), 0);
}

// ---- Drives and directories -----------------------------------------------

TEST_F(DosTree, StartsOnTheDriveHoldingTheProcessDirectory) {
    // Drives count from 0 in dos_get_drive, so C is 2. dos_getcwd counts from 1 and takes 0 for
    // the current drive, so C is 3 there.
    EXPECT_EQ(dos_get_drive(), 2);
    // The directory comes without its leading separator: /tmp/t/c reads as tmp\t\c.
    std::string here = c_dir.string().substr(1);
    for (char& ch : here)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(cwd_of(0), here);
    EXPECT_EQ(cwd_of(3), here);
    EXPECT_EQ(cwd_of(1), ""); // other drives start at their roots
    EXPECT_EQ(cwd_of(4), "");

    fs::create_directories(d_dir / "Letters");
    // The process must move before map(), which makes the layer look at its directory afresh. C's
    // root holds this directory too, but D's is chosen.
    fs::current_path(d_dir / "Letters");
    map("A=" + a_dir.string() + ";D=" + d_dir.string());
    EXPECT_EQ(dos_get_drive(), 3);
    EXPECT_EQ(cwd_of(0), "Letters");
    EXPECT_EQ(cwd_of(1), "");
}

TEST_F(DosTree, DriveMappingIsReadLeniently) {
    fs::create_directories(root / "x");
    // The list has an entry without an equals sign, a lower-case letter, a trailing slash, an
    // empty entry, a missing root and a digit as the drive. None of them may stop the entries
    // after it from being read.
    map("junk;b=" + (root / "x").string() + "/;;Z=" + (root / "none").string() +
        ";5=/;C=" + root.string());
    EXPECT_EQ(dos_drive_exists(1), 1);
    EXPECT_EQ(host("B:\\"), (root / "x").string());
    EXPECT_EQ(dos_drive_exists(25), 0); // its root does not exist
    // The new list replaces the fixture's, so A is gone.
    EXPECT_EQ(dos_drive_exists(0), 0);
    EXPECT_EQ(host("C:\\C"), c_dir.string()); // C remapped
    // With C's root moved to the test tree, the process's directory is "c" from there.
    EXPECT_EQ(cwd_of(3), "c");
    EXPECT_EQ(dos_drive_exists(-1), 0);
    EXPECT_EQ(dos_drive_exists(26), 0);
}

TEST_F(DosTree, EachDriveKeepsItsOwnCurrentDirectory) {
    fs::create_directories(a_dir / "Sub" / "deeper");
    fs::create_directories(c_dir / "letters");
    // Naming another drive changes only the directory remembered for it; the process moves there
    // when that drive is selected.
    EXPECT_EQ(dos_chdir("A:\\SUB"), 0);
    EXPECT_EQ(process_dir(), c_dir); // not the current drive
    EXPECT_EQ(cwd_of(1), "Sub");
    EXPECT_EQ(dos_chdir("LETTERS"), 0);
    EXPECT_EQ(process_dir(), c_dir / "letters");

    EXPECT_EQ(dos_set_drive(0), dos_last_drive);
    EXPECT_EQ(dos_get_drive(), 0);
    EXPECT_EQ(process_dir(), a_dir / "Sub");
    EXPECT_EQ(dos_chdir("deeper"), 0);
    EXPECT_EQ(cwd_of(0), "Sub\\deeper");
    EXPECT_EQ(dos_chdir(".."), 0);
    // From Sub one step up reaches the root and a second would leave the drive, so the call fails
    // and the directory stays as it was.
    EXPECT_EQ(dos_chdir("..\\.."), -dos_path_not_found);
    EXPECT_EQ(cwd_of(1), "Sub");
    put(a_dir / "Sub" / "f.txt", "on A");
    EXPECT_EQ(get(host("F.TXT")), "on A");

    EXPECT_EQ(dos_set_drive(2), dos_last_drive);
    EXPECT_EQ(process_dir(), c_dir / "letters");
    EXPECT_EQ(dos_chdir("\\"), 0);
    EXPECT_EQ(process_dir(), fs::path("/"));
    EXPECT_EQ(cwd_of(3), "");
    EXPECT_EQ(cwd_of(1), "Sub");
}

TEST_F(DosTree, AbsentDrivesAndBadDirectories) {
    put(c_dir / "file.txt", "x");
    // The return value is the same for success and failure, so a caller learns the outcome only by
    // asking for the current drive.
    EXPECT_EQ(dos_set_drive(1), dos_last_drive); // B is absent: nothing changes
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(dos_set_drive(40), dos_last_drive);
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(process_dir(), c_dir);
    EXPECT_EQ(cwd_of(2), "error 15");
    EXPECT_EQ(dos_chdir("B:\\"), -dos_invalid_drive);
    EXPECT_EQ(dos_chdir("NODIR"), -dos_path_not_found);
    EXPECT_EQ(dos_chdir("FILE.TXT"), -dos_path_not_found);
    EXPECT_EQ(dos_chdir(""), -dos_path_not_found);
    EXPECT_EQ(dos_chdir("A:"), 0); // a drive alone keeps its directory
    EXPECT_EQ(process_dir(), c_dir);
}

TEST_F(DosTree, DriveWhoseDirectoryVanishedFallsBackToItsRoot) {
    fs::create_directories(a_dir / "tmp");
    // The directory is remembered while it exists and removed before the drive is selected, so the
    // switch itself has to find out that it is gone.
    ASSERT_EQ(dos_chdir("A:\\TMP"), 0);
    fs::remove(a_dir / "tmp");
    dos_set_drive(0);
    EXPECT_EQ(dos_get_drive(), 0);
    EXPECT_EQ(process_dir(), a_dir);
    EXPECT_EQ(cwd_of(0), "");
}

TEST_F(DosTree, CurrentDirectoryIsCutToTheBuffer) {
    fs::create_directories(d_dir / "Letters" / "Sent");
    ASSERT_EQ(dos_chdir("D:\\letters\\sent"), 0);
    EXPECT_EQ(cwd_of(4), "Letters\\Sent"); // names as on disk
    // "Letters\Sent" has 12 characters; 8 bytes hold 7 and the terminator. The result is still 0,
    // so a caller is not told of the cut.
    char small[8];
    EXPECT_EQ(dos_getcwd(4, small, sizeof small), 0);
    EXPECT_STREQ(small, "Letters");
}
