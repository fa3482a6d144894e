// Saves that keep the file: every system call of a save made to fail in
// turn leaves the document, its backup and the directory exactly as they
// were; a save keeps mode, group, owner, symbolic and hard links (checked
// as an unprivileged user); read-only documents are not replaced; a save
// needs room for one new copy only; no temporary file outlives its
// process; the in-use marker says who holds it and a dead holder's marker
// is taken over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "docs/docfile_fixture.h"
#include "editor/cursor.h"
#include "platform/file_save.h"

using namespace docfile_test;
namespace fs = std::filesystem;

namespace {

// Also used as a group id below, in setgid and chown, so a file of this user's own carries the
// same number as user and as group.
constexpr uid_t nobody = 65534;
constexpr uid_t someone = 65533; // another unprivileged user
constexpr gid_t team = 4242;     // a group nobody is a member of in the child

// Runs fn in a child as nobody (with the group team besides its own) and
// returns its exit status, or -1 when it did not exit.
int as_nobody(const std::function<int()>& fn) {
    // The child works on a copy of the fixture's memory, so the text it types and the document
    // state it sets up stay there. Only the files it writes and its exit status reach the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {team};
        // The order matters: groups first, then the group id, the user id last, because after
        // setuid the process may no longer change its groups. Without root nothing is switched and
        // fn runs as the current user. Status 99 keeps a failed switch apart from the small codes
        // the callbacks return.
        if (geteuid() == 0 &&
            (setgroups(1, groups) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(99);
        // _exit skips exit handlers and static destructors, and the child never returns into the
        // test body, so it can't run the fixture's teardown on the directory it shares with the
        // parent.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A pid that belonged to a process that has ended.
pid_t dead_pid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    // Reaping the child is what makes the pid dead: until then it stays in the process table as a
    // zombie and a check by signal would still find it.
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string host_name() {
    char host[256] = {};
    // One byte less than the zeroed buffer holds, so the string is terminated even when the name
    // is cut off.
    gethostname(host, sizeof host - 1);
    return host;
}

// What a directory holds, below it too: for each entry its kind, bytes or
// link text, and inode, so that "as it was" means the same files, not just
// the same bytes.
struct Entry {
    char kind;
    std::string data;
    ino_t ino;
    // The comparison covers all three members, and comparing two Trees relies on it. A file
    // rewritten as a new one with equal bytes therefore counts as changed, since its inode
    // differs.
    bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

// Entries are keyed by path relative to dir, so a link and its target appear separately. lstat
// describes the link itself; plain stat would report the target and hide a link that had been
// replaced by a regular file. Modes and times are not recorded.
Tree tree_of(const std::string& dir) {
    Tree t;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        lstat(e.path().c_str(), &st);
        const std::string rel = fs::relative(e.path(), dir).string();
        if (S_ISLNK(st.st_mode))
            t[rel] = {'l', fs::read_symlink(e.path()).string(), st.st_ino};
        else if (S_ISDIR(st.st_mode))
            t[rel] = {'d', "", st.st_ino};
        else
            t[rel] = {'f', slurp(e.path().string()), st.st_ino};
    }
    return t;
}

// For failure messages only. Data is cut to 40 bytes and inodes are not printed, so two trees that
// look alike here may still differ by a replaced file.
std::string describe(const Tree& t) {
    std::string out;
    for (const auto& [name, e] : t)
        out += "  " + name + " " + e.kind + " \"" + e.data.substr(0, 40) + "\"\n";
    return out;
}

class FileSave : public DocFile {
  protected:
    void SetUp() override {
        DocFile::SetUp();
        // The fault settings are global and hold the call counters too. They are cleared before
        // and after each test so that no fault or count carries over into another one.
        platform::save_faults = {};
    }
    void TearDown() override {
        platform::save_faults = {};
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        DocFile::TearDown();
    }
    // The store holds text (nothing else).
    void type(const std::string& text) {
        fresh_store();
        // Each insertion goes in at the work cursor, so it has to stand at the start of the fresh
        // store before the first character.
        editor::work.pos = text::marks[text::doc_start];
        for (char c : text)
            text::insert_cell(editor::work, 0, uint8_t(c));
    }
    void clear_dir() {
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
    }
};

// ---- Fault injection ----------------------------------------------------------

struct Layout {
    // One starting state of the directory. The two names are relative to it and may lie in
    // different folders: behind a symbolic link the text is in real/ while the backup stays beside
    // the link.
    const char* name;
    std::function<void(const std::string&)> make; // given the directory
    const char* doc; // where the document's text is (the target of a link)
    const char* bak; // the backup
};

// Each layout is first saved without a fault to count the system calls by kind. Then the layout is
// rebuilt and saved once per counted call, with just that call failing. If a save makes two
// writes, seen[1] is 2 and the write pass runs with nth 1 and nth 2. After each failure the
// directory must equal the snapshot taken just before, inodes included.
TEST_F(FileSave, EveryFailingCallLeavesEverythingAsItWas) {
    const Layout layouts[] = {
        {"a document and its backup",
         [](const std::string& d) {
             spit((d + "/" + "MEMO.DOC"), "old text\r\n");
             spit((d + "/" + "MEMO.BAK"), "older text\r\n");
         },
         "MEMO.DOC", "MEMO.BAK"},
        {"a document without a backup",
         [](const std::string& d) { spit((d + "/" + "MEMO.DOC"), "old text\r\n"); }, "MEMO.DOC",
         "MEMO.BAK"},
        {"a new document beside a stale backup",
         [](const std::string& d) { spit((d + "/" + "MEMO.BAK"), "older text\r\n"); }, "MEMO.DOC",
         "MEMO.BAK"},
        {"a document with a second hard link",
         [](const std::string& d) {
             spit((d + "/" + "MEMO.DOC"), "old text\r\n");
             // Two names for one inode. Renaming a new file over MEMO.DOC would leave OTHER.DOC
             // with the old text, so this layout takes a different path through the save from the
             // ones above.
             link((d + "/" + "MEMO.DOC").c_str(), (d + "/" + "OTHER.DOC").c_str());
             spit((d + "/" + "MEMO.BAK"), "older text\r\n");
         },
         "MEMO.DOC", "MEMO.BAK"},
        {"a symbolic link to a document elsewhere",
         [](const std::string& d) {
             mkdir((d + "/" + "real").c_str(), 0755);
             spit((d + "/" + "real/TARGET.DOC"), "old text\r\n");
             // The link text is relative, so it resolves from the link's own folder, and the
             // snapshot compares it as text.
             symlink("real/TARGET.DOC", (d + "/" + "MEMO.DOC").c_str());
             spit((d + "/" + "MEMO.BAK"), "older text\r\n");
         },
         "real/TARGET.DOC", "MEMO.BAK"},
    };
    // Labels for the messages. The position of each is the number used for seen[] and for
    // save_faults.call, so the order must follow the platform's numbering of call kinds.
    const char* kinds[] = {"open", "write", "fsync", "link", "rename", "close"};
    int total[platform::call_kinds] = {};
    // The whole set runs twice, since with named temporary files a save can make other calls and
    // has names of its own to clean up.
    for (const bool named : {false, true})
        for (const Layout& l : layouts) {
            SCOPED_TRACE(std::string(l.name) + (named ? ", named temporary files" : ""));
            // A save that works: how many calls of each kind it makes.
            clear_dir();
            l.make(dir);
            // Empty stands for "there was no document", which no layout contradicts because each
            // existing document has text. In that case the save has nothing to back up, and the
            // stale backup must go.
            const std::string old_text = exists(path(l.doc)) ? slurp(path(l.doc)) : "";
            type("new text\r\n");
            platform::save_faults = {};
            platform::save_faults.named_temps = named;
            ASSERT_EQ(save("MEMO.DOC"), 1);
            // rfind with position 0 looks only at the start of the name, so 0 means that the name
            // begins with .QE.
            for (const std::string& e : entries(dir))
                EXPECT_NE(e.rfind(".QE", 0), 0u) << "left behind: " << e;
            EXPECT_EQ(slurp(path(l.doc)), "new text\r\n");
            if (!old_text.empty())
                EXPECT_EQ(slurp(path(l.bak)), old_text);
            else
                EXPECT_FALSE(exists(path(l.bak))) << "one generation: a stale backup goes";
            // A copy, because the loop below resets save_faults before each save and would
            // otherwise lose its own bound.
            const platform::save_faults_rec counted = platform::save_faults;
            for (int k = 0; k < platform::call_kinds; ++k) {
                total[k] += counted.seen[k];
                for (int n = 1; n <= counted.seen[k]; ++n) {
                    SCOPED_TRACE(std::string(kinds[k]) + " call " + std::to_string(n));
                    // Rebuilt for each fault, so that a failure which did damage something cannot
                    // distort the next case.
                    clear_dir();
                    l.make(dir);
                    const Tree before = tree_of(dir);
                    type("new text\r\n");
                    // Wipes the message of the previous round; otherwise a save that failed
                    // silently would pass the check on the screen.
                    clear_screen_mem();
                    platform::save_faults = {};
                    platform::save_faults.named_temps = named;
                    platform::save_faults.call = k;
                    platform::save_faults.nth = n;
                    platform::save_faults.err = EIO;
                    EXPECT_EQ(save("MEMO.DOC"), 0);
                    EXPECT_TRUE(shown("ERROR Writing File!") || shown("ERROR Writing FIle!"))
                        << screen_text();
                    const Tree after = tree_of(dir);
                    EXPECT_TRUE(after == before) << "before:\n"
                                                 << describe(before) << "after:\n"
                                                 << describe(after);
                }
            }
        }
    // Guards against an empty test: a kind that no layout ever counted would have had no fault
    // injected, and the loops above would pass without having checked it.
    for (int k = 0; k < platform::call_kinds; ++k)
        EXPECT_GT(total[k], 0) << "a save makes " << kinds[k] << " calls";
}

// A save ended by SIGKILL before and after each of its system calls leaves
// NAME and NAME.BAK as they were, NAME as it was with NAME.BAK its copy, or
// NAME new with NAME.BAK the old NAME. A temporary file that the next save
// removes never holds the only copy of a text (the older backup aside, which
// the last two states leave behind by design), and that save works.
TEST_F(FileSave, ASaveKilledAtAnyCallLeavesOneOfThreeStates) {
    const std::string older = "older text\r\n", old_text = "old text\r\n", fresh = "new text\r\n";
    struct Start {
        const char* name;
        bool with_bak;
        bool hard_link; // written in place: the text can only be safe in the backup
    };
    // Counts the children that were really killed, for the check at the end.
    int kills = 0;
    for (const bool named : {false, true})
        for (const Start& st : {Start{"a document and its backup", true, false},
                                Start{"a document without a backup", false, false},
                                Start{"a document with a second hard link", true, true}}) {
            SCOPED_TRACE(std::string(st.name) + (named ? ", named temporary files" : ""));
            // Rebuilds the starting state, since both the trial save and each killed save change
            // it.
            auto make = [&] {
                clear_dir();
                spit(path("MEMO.DOC"), old_text);
                if (st.hard_link) link(path("MEMO.DOC").c_str(), path("OTHER.DOC").c_str());
                if (st.with_bak) spit(path("MEMO.BAK"), older);
            };
            make();
            type(fresh);
            platform::save_faults = {};
            platform::save_faults.named_temps = named;
            ASSERT_EQ(save("MEMO.DOC"), 1);
            // This counts calls of all kinds together, and kill_at uses the same count. A save
            // with 10 calls gives 20 children, one killed before and one after each call.
            const int calls = platform::save_faults.calls;
            ASSERT_GT(calls, 5);
            for (int at = 1; at <= calls; ++at)
                for (const bool after : {false, true}) {
                    SCOPED_TRACE("killed " + std::string(after ? "after" : "before") + " call " +
                                 std::to_string(at));
                    make();
                    type(fresh);
                    // Forked after the text is typed, so the child inherits it. The kill settings
                    // are made only in the child and never touch the parent's own saves.
                    const pid_t pid = fork();
                    if (pid == 0) {
                        platform::save_faults = {};
                        platform::save_faults.named_temps = named;
                        platform::save_faults.kill_at = at;
                        platform::save_faults.kill_after = after;
                        save("MEMO.DOC");
                        _exit(0);
                    }
                    int status = 0;
                    waitpid(pid, &status, 0);
                    // A normal exit means the save finished without reaching call number at, so
                    // the state left behind would prove nothing about a kill there.
                    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                        << "the save ran past its call";
                    ++kills;
                    const std::string doc = slurp(path("MEMO.DOC"));
                    const bool has_bak = exists(path("MEMO.BAK"));
                    const std::string bak = has_bak ? slurp(path("MEMO.BAK")) : "";
                    // Without a backup at the start, "as before" also requires that none has
                    // appeared. With one, it must still hold the older text.
                    const bool as_before =
                        doc == old_text && has_bak == st.with_bak && (!st.with_bak || bak == older);
                    const bool bak_copied = doc == old_text && has_bak && bak == old_text;
                    const bool replaced = doc == fresh && has_bak && bak == old_text;
                    // Written in place, NAME may be cut short, but only once the
                    // backup holds all of the old text.
                    const bool in_place_safe = st.hard_link && has_bak && bak == old_text;
                    EXPECT_TRUE(as_before || bak_copied || replaced || in_place_safe)
                        << "MEMO.DOC \"" << doc << "\", MEMO.BAK \"" << bak << "\"";
                    for (const std::string& e : entries(dir)) {
                        // The length test comes first because size() - 4 would wrap around for
                        // shorter names and compare would throw.
                        if (e.size() < 4 || e.compare(e.size() - 4, 4, ".TMP") != 0) continue;
                        const std::string t = slurp(path(e));
                        // A copy cut short is the start of the file it copies.
                        auto part_of = [&t](const std::string& f) { return f.rfind(t, 0) == 0; };
                        // A leftover "old t" passes as the start of the old text, and an empty
                        // file passes too. A leftover "new te" passes only if the document or its
                        // backup already begins with it; otherwise the next save would delete the
                        // only copy.
                        EXPECT_TRUE(part_of(doc) || part_of(bak) || part_of(older))
                            << e << " holds the only copy of \"" << t << "\"";
                    }
                    // The next save removes what the killed one left and works.
                    type("newer\r\n");
                    // Back to the default settings, so this save also has to clear away what a
                    // save with named temporary files left.
                    platform::save_faults = {};
                    ASSERT_EQ(save("MEMO.DOC"), 1);
                    EXPECT_EQ(slurp(path("MEMO.DOC")), "newer\r\n");
                    // The backup is compared with what the kill left in MEMO.DOC, not with
                    // old_text: the next save backs up whatever it finds, the new text or a
                    // shortened one included.
                    EXPECT_EQ(slurp(path("MEMO.BAK")), doc);
                    for (const std::string& e : entries(dir)) {
                        EXPECT_NE(e.substr(e.size() < 4 ? 0 : e.size() - 4), ".TMP") << e;
                        // Unlike .TMP files these may remain, but their content has to be the new
                        // text or a beginning of it.
                        if (e.size() > 4 && e.compare(e.size() - 4, 4, ".NEW") == 0) {
                            EXPECT_EQ(fresh.rfind(slurp(path(e)), 0), 0u)
                                << e << " is the new text, or its start";
                        }
                    }
                }
        }
    // With at least 6 calls per save, two temporary file modes, three starting states and two kill
    // points give 2 * 3 * 6 * 2 = 72 kills or more.
    EXPECT_GT(kills, 40);
}

// ---- What the file was ---------------------------------------------------------

struct MetaCase {
    // The user, group and mode are given to the document before the save and expected again after
    // it.
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool hard_link, sym_link;
};

TEST_F(FileSave, ASaveKeepsModeGroupOwnerAndLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set up files of other users";
    // The child runs as another user and must be able to create its temporary file and the backup
    // here.
    chmod(dir.c_str(), 0777);
    const MetaCase cases[] = {
        {"private to its owner", nobody, nobody, 0600, false, false},
        {"in a group of the owner", nobody, team, 0640, false, false},
        {"another user's, shared with the group", someone, team, 0664, false, false},
        {"with a second hard link", nobody, nobody, 0644, true, false},
        {"behind a symbolic link", nobody, team, 0640, false, true},
    };
    for (const MetaCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_dir();
        std::string file = path("MEMO.DOC");
        if (c.sym_link) {
            mkdir(path("real").c_str(), 0777);
            // mkdir's mode is reduced by the umask; chmod sets it exactly, so the child can write
            // beside the target as well.
            chmod(path("real").c_str(), 0777);
            file = path("real/TARGET.DOC");
            symlink("real/TARGET.DOC", path("MEMO.DOC").c_str());
        }
        spit(file, "old text\r\n");
        ASSERT_EQ(chown(file.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        if (c.hard_link) {
            ASSERT_EQ(link(file.c_str(), path("OTHER.DOC").c_str()), 0);
        }
        struct stat was {};
        stat(file.c_str(), &was);
        // The child is nobody with team as its extra group. It may write someone's 0664 file
        // through the group, but an unprivileged process can't give a new file to someone. The
        // owner check below therefore holds only if that file is written in place rather than
        // replaced.
        ASSERT_EQ(as_nobody([&] {
                      type("new text\r\n");
                      return save("MEMO.DOC") == 1 ? 0 : 1;
                  }),
                  0);
        struct stat now {};
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        EXPECT_EQ(slurp(file), "new text\r\n");
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(now.st_mode & 07777, c.mode);
        EXPECT_EQ(now.st_uid, c.uid);
        EXPECT_EQ(now.st_gid, c.gid);
        EXPECT_EQ(slurp(path("MEMO.BAK")), "old text\r\n");
        struct stat bak {};
        stat(path("MEMO.BAK").c_str(), &bak);
        EXPECT_EQ(bak.st_mode & 07777, c.mode) << "the backup is as private as the document";
        if (c.hard_link) {
            // The same inode shows that the bytes went into the existing file, which is the only
            // way the second name can see them.
            EXPECT_EQ(now.st_ino, was.st_ino);
            EXPECT_EQ(slurp(path("OTHER.DOC")), "new text\r\n") << "the other link sees it";
        }
        if (c.sym_link) {
            struct stat l {};
            lstat(path("MEMO.DOC").c_str(), &l);
            EXPECT_TRUE(S_ISLNK(l.st_mode)) << "the link stays a link";
        }
    }
}

TEST_F(FileSave, AReadOnlyDocumentIsNotReplaced) {
    chmod(dir.c_str(), 0777);
    spit(path("MEMO.DOC"), "keep me\r\n");
    chown(path("MEMO.DOC").c_str(), nobody, nobody);
    chmod(path("MEMO.DOC").c_str(), 0444);
    // The child returns a different code for each step because a gtest failure recorded in the
    // child would not reach the parent's results.
    const int status = as_nobody([&] {
        type("new text\r\n");
        if (!platform::dos_read_only_file("MEMO.DOC")) return 1;
        if (save("MEMO.DOC") != 0) return 2;
        return shown("ERROR Writing File!") ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "1: not seen as read-only, 2: replaced, 3: no message";
    EXPECT_EQ(slurp(path("MEMO.DOC")), "keep me\r\n");
    // No backup and no temporary file either: the refusal must leave no trace in the folder.
    EXPECT_EQ(entries(dir), std::set<std::string>{"MEMO.DOC"});
    // The superuser, who could write anything, keeps to the write bits too.
    EXPECT_EQ(platform::dos_read_only_file("MEMO.DOC"), 1);
    chmod(path("MEMO.DOC").c_str(), 0644);
    EXPECT_EQ(platform::dos_read_only_file("MEMO.DOC"), 0);
    // A missing file does not count as read-only, so a new document can be saved under that name.
    EXPECT_EQ(platform::dos_read_only_file("NONE.DOC"), 0);
}

TEST_F(FileSave, RoomForOneNewCopyIsEnough) {
    const std::string mnt = path("disk");
    ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
    if (mount("qe_test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
        rmdir(mnt.c_str());
        GTEST_SKIP() << "no tmpfs mount here (needs root)";
    }
    // In pages of 4096 bytes the old text takes 5, the backup 2 and the new text 5. The spare file
    // gives back 6, enough for one new copy and one page more. A save that copied the old text
    // into a new backup as well would need 10 and run out of room.
    const std::string old_text(20000, 'o'), bak_text(8000, 'b'), new_text(20000, 'n');
    spit(mnt + "/MEMO.DOC", old_text);
    spit(mnt + "/MEMO.BAK", bak_text);
    // Fill the disk, then give back room for the new text and one page more.
    {
        const int fd = open((mnt + "/SPARE").c_str(), O_WRONLY | O_CREAT, 0600);
        char page[4096] = {};
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(write(fd, page, sizeof page), ssize_t(sizeof page));
        close(fd);
        const int fill = open((mnt + "/FILL").c_str(), O_WRONLY | O_CREAT, 0600);
        // Writes until the disk is full. The spare file is still there at this point, so removing
        // it afterwards frees just its own pages.
        while (write(fill, page, sizeof page) > 0) {
        }
        close(fill);
        unlink((mnt + "/SPARE").c_str());
    }
    type(new_text);
    EXPECT_EQ(save("disk\\MEMO.DOC"), 1) << screen_text();
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 20000 characters.
    EXPECT_TRUE(slurp(mnt + "/MEMO.DOC") == new_text);
    EXPECT_TRUE(slurp(mnt + "/MEMO.BAK") == old_text);
    EXPECT_EQ(entries(mnt), (std::set<std::string>{"MEMO.DOC", "MEMO.BAK", "FILL"}));
    // Unmounted before the teardown, which could not remove a directory that is still a mount
    // point.
    umount(mnt.c_str());
    rmdir(mnt.c_str());
}

// ---- Leftovers ------------------------------------------------------------------

TEST_F(FileSave, AKilledSaveLeavesNothing) {
    // O_TMPFILE makes a file without a name, which not every file system supports. Such a file
    // vanishes with its last descriptor, and the test depends on that.
    const int probe = open(dir.c_str(), O_RDWR | O_TMPFILE, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no unnamed files on this file system (the named temporary files are "
                        "tested by ANamedTemporaryFileOfAKilledSaveGoesWithTheNextSave)";
    close(probe);
    spit(path("MEMO.DOC"), "old text\r\n");
    const pid_t pid = fork();
    if (pid == 0) {
        if (platform::save_begin("MEMO.DOC") != 0) _exit(1);
        const std::string text(100000, 'n');
        // 100 pieces of 1000 bytes with no finishing call, so the process ends while the save is
        // still open.
        for (size_t i = 0; i < text.size(); i += 1000)
            platform::save_put(text.data() + i, 1000);
        _exit(0); // ended in the middle of the save
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(entries(dir), std::set<std::string>{"MEMO.DOC"});
    EXPECT_EQ(slurp(path("MEMO.DOC")), "old text\r\n");
}

// The new text under its temporary name may be all there is of it: the next
// save leaves it, and the working folder's is found for the next start.
TEST_F(FileSave, TheNamedNewTextOfAKilledSaveIsKept) {
    spit(path("MEMO.DOC"), "old text\r\n");
    const pid_t pid = fork();
    if (pid == 0) {
        // Must be set before save_begin, so that the new text gets a name in the folder that
        // outlives the process.
        platform::save_faults.named_temps = true;
        if (platform::save_begin("MEMO.DOC") != 0) _exit(1);
        platform::save_put("new", 3);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // .QE-PID-HOST-N.NEW, N counting this process's temporary files.
    const std::string head = ".QE-" + std::to_string(pid) + "-" + host_name() + "-";
    std::set<std::string> names = entries(dir);
    // An assertion that stops the test: with the document taken out, exactly one name must be left
    // for the dereference below.
    ASSERT_EQ(names.size(), 2u);
    names.erase("MEMO.DOC");
    const std::string left = *names.begin();
    EXPECT_EQ(left.rfind(head, 0), 0u) << left;
    EXPECT_EQ(left.substr(left.size() - 4), ".NEW") << left;
    EXPECT_EQ(slurp(path(left)), "new");
    type("newer text");
    ASSERT_EQ(save("MEMO.DOC"), 1);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"MEMO.DOC", "MEMO.BAK", left}));
    char found[256] = {};
    EXPECT_EQ(platform::ended_save_text(found, sizeof found), 1);
    EXPECT_EQ(std::string(found), left);
}

// Four leftovers of which only the first qualifies for removal: its process has ended, it was made
// on this host and its name ends in a number. Each of the others breaks one of these conditions
// and must survive the save.
TEST_F(FileSave, TheNextSaveRemovesTemporaryFilesOfEndedProcesses) {
    const std::string host = host_name();
    const std::string dead = std::to_string(dead_pid());
    const std::string gone = ".QE-" + dead + "-" + host + "-1.TMP";
    const std::string alive = ".QE-1-" + host + "-2.TMP";             // pid 1 is running
    const std::string elsewhere = ".QE-" + dead + "-elsewhere-3.TMP"; // another host's
    const std::string other = ".QE-" + dead + "-" + host + "-x.TMP";  // not one of ours
    for (const std::string& n : {gone, alive, elsewhere, other})
        spit(path(n), "left over");
    type("text");
    ASSERT_EQ(save("MEMO.DOC"), 1);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"MEMO.DOC", alive, elsewhere, other}));
}

// ---- Changed on disk -----------------------------------------------------------------

struct ChangeCase {
    const char* name;
    std::function<void(const std::string&)> other; // what another program does to the file
    // The expected answer of changed_on_disk after the change: 1 for changed, 0 for not.
    uint16_t changed;
};

// Writes bytes to the file to and gives it the times of the file p, its
// modification time sec seconds later.
void write_with_time_of(const std::string& p, const std::string& to, const std::string& bytes,
                        long sec) {
    // Read before the file is written, because p and to may be the same file and spit would change
    // the very times to be kept.
    struct stat st {};
    stat(p.c_str(), &st);
    spit(to, bytes);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + sec, st.st_mtim.tv_nsec}};
    utimensat(AT_FDCWD, to.c_str(), times, 0);
}

// Each case leaves a different trace. "OLD TEXT" has the same 8 bytes in length and differs by one
// second; the longer text has 17 bytes and the old time; the renamed file has equal length, bytes
// and time but is another file. A check of size and time alone would miss that last one. A removed
// file is expected to report 0.
TEST_F(FileSave, AnyWayAnotherProgramChangesTheFileIsSeen) {
    const ChangeCase cases[] = {
        {"nothing", [](const std::string&) {}, 0},
        {"rewritten, same length",
         [](const std::string& p) { write_with_time_of(p, p, "OLD TEXT", 1); }, 1},
        {"longer, time put back",
         [](const std::string& p) { write_with_time_of(p, p, "old text and more", 0); }, 1},
        {"replaced by a new file with the same bytes and time",
         [](const std::string& p) {
             write_with_time_of(p, p + ".new", "old text", 0);
             rename((p + ".new").c_str(), p.c_str());
         },
         1},
        {"removed", [](const std::string& p) { unlink(p.c_str()); }, 0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        spit(path("MEMO.DOC"), "old text");
        EXPECT_EQ(load("MEMO.DOC"), 1);
        // The lower-case name must match the document loaded as MEMO.DOC.
        EXPECT_EQ(docs::changed_on_disk("memo.doc"), 0) << "just loaded";
        c.other(path("MEMO.DOC"));
        EXPECT_EQ(docs::changed_on_disk("MEMO.DOC"), c.changed);
        EXPECT_EQ(docs::changed_on_disk("OTHER.DOC"), 0) << "only the document loaded counts";
        unlink(path("MEMO.DOC").c_str());
    }
}

// ---- The in-use marker -------------------------------------------------------------

struct MarkerCase {
    const char* name;
    std::string content;
    // The expected result of lock_doc: 1 when the document is now ours, 0 when someone else keeps
    // it.
    uint16_t locked;
    std::string message;
};

TEST_F(FileSave, AMarkerSaysWhoHoldsTheDocument) {
    const std::string host = host_name();
    const std::string dead = std::to_string(dead_pid());
    // The menu's message line has 42 cells: the host goes when it does not fit.
    const std::string with_host =
        "File currently in use... (process 1 on " + host.substr(0, 23) + ")";
    // The text before the host name takes 39 cells and the closing bracket one, so only a host
    // name of up to 2 characters fits into 42. For a longer one the message is expected to end
    // after the process number, 36 cells in all.
    const MarkerCase cases[] = {
        {"left by an ended process here", dead + " " + host + "\n", 1,
         "Stale in-use marker removed."},
        {"held by a running process", "1 " + host + "\n", 0,
         with_host.size() <= 42 ? with_host : "File currently in use... (process 1)"},
        {"held on another host", dead + " elsewhere\n", 0, "File currently in use... (process"},
        {"made by a copy that does not say", "", 0, "File currently in use..."},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        spit(path("MEMO.$$$"), c.content);
        clear_screen_mem();
        EXPECT_EQ(docs::lock_doc("MEMO.DOC"), c.locked);
        EXPECT_NE(screen_text().find(c.message), std::string::npos) << screen_text();
        // A marker taken over must name this process and host. A marker that is respected must
        // keep its content byte for byte.
        const std::string mine = std::to_string(getpid()) + " " + host + "\n";
        EXPECT_EQ(slurp(path("MEMO.$$$")), c.locked ? mine : c.content);
        EXPECT_EQ(entries(dir), std::set<std::string>{"MEMO.$$$"});
        docs::unlock_doc("MEMO.DOC");
        // Clears the marker of the cases where the lock was refused, so that the next case starts
        // with its own.
        unlink(path("MEMO.$$$").c_str());
    }
}

TEST_F(FileSave, AMarkerThatCannotBeMadeSaysWhy) {
    spit(path("MEMO.DOC"), "text");
    // Without write permission on the folder no file can be created in it. The check runs as
    // nobody because root is not bound by these bits.
    chmod(dir.c_str(), 0555);
    const int status = as_nobody([] {
        clear_screen_mem();
        if (docs::lock_doc("MEMO.DOC") != 0) return 1;
        return shown("CANNOT mark Document in use: its folder is write-protected!") ? 0 : 2;
    });
    // Write permission comes back before the checks, so that the teardown can empty the folder
    // without root too.
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(status, 0) << "1: locked, 2: no message";
    EXPECT_EQ(entries(dir), std::set<std::string>{"MEMO.DOC"});
}

// ---- Names ---------------------------------------------------------------------------

TEST_F(FileSave, DerivedNamesStayInTheDocumentsFolder) {
    mkdir(path("v1.2").c_str(), 0755);
    mkdir(path("jane.doe").c_str(), 0755);
    spit(path("v1.2/A.DOC"), "in v1.2");
    // Bait: cutting v1.2\A.DOC at its first dot would give v1.BAK, and the save would overwrite
    // this file instead of making v1.2/A.BAK.
    spit(path("v1.BAK"), "unrelated");
    spit(path("jane.doe/B.DOC"), "in jane.doe");
    type("new");
    EXPECT_EQ(save("v1.2\\A.DOC"), 1);
    EXPECT_EQ(slurp(path("v1.BAK")), "unrelated");
    EXPECT_EQ(slurp(path("v1.2/A.BAK")), "in v1.2");
    EXPECT_EQ(docs::lock_doc("jane.doe\\B.DOC"), 1);
    EXPECT_TRUE(exists(path("jane.doe/B.$$$")));
    // The path starts with a dot, so a cut at the first one would lose the name altogether. No
    // B.DOC exists here: a marker can be made before its document.
    EXPECT_EQ(docs::lock_doc("./B.DOC"), 1);
    EXPECT_TRUE(exists(path("B.$$$")));
    docs::unlock_doc("jane.doe\\B.DOC");
    docs::unlock_doc("./B.DOC");
    EXPECT_FALSE(exists(path("jane.doe/B.$$$")));
    EXPECT_FALSE(exists(path("B.$$$")));
}

} // namespace
