// Document files in real temporary directories: loading, the normalising
// passes, saving with one backup generation, failed saves that leave the
// old files alone, derived names, @-names and the in-use marker.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "docs/docfile_fixture.h"
#include "editor/cursor.h"

using namespace docfile_test;

struct LoadCase {
    const char* name;
    std::string file;
    std::string doc;   // the document after loading
    uint16_t deleted;  // LFs removed by del_extra_nl
    uint16_t blocks;   // blocks used after loading
    std::string saved; // the file a save writes back
};

TEST_F(DocFile, LoadAndSaveBack) {
    const std::string l252(252, 'q'), l512(512, 'w');
    const LoadCase cases[] = {
        {"empty document", "\x1a", "", 0, 1, "\x1a"},
        {"empty file", "", "", 0, 1, "\x1a"},
        {"plain text", "Dear Sir,\r\nThanks.", "Dear Sir,\r\nThanks.", 0, 1,
         "Dear Sir,\r\nThanks."},
        {"252 bytes: second block holds the end", l252, l252, 0, 2, l252},
        {"512 bytes", l512, l512, 0, 3, l512},
        {"leading LF dropped", "\nABC", "ABC", 0, 1, "ABC"},
        {"leading LF kept before a format line",
         "\n\x0b"
         "CD",
         "\x0b"
         "CD",
         0, 1,
         "\n\x0b"
         "CD"},
        {"LF LF LF LF: the leading LF stays", "\n\n\n\n", "", 2, 1, "\x1a"},
        {"LF run at the start", "\n\n\n\nX", "X", 2, 1, "X"},
        {"gaps before the leading LF", std::string("\0\0\n\nX", 6), "X", 0, 1, "X"},
        {"gaps between leading LFs", std::string("\n\0\n\0\n\x0bY", 8), "\x0bY", 1, 1, "\n\x0bY"},
        {"LF run inside the text", "A\n\n\n\nB", "A\nB", 3, 1, "A\nB"},
        {"two runs", "A\n\nB\r\n\n\nC", "A\nB\r\nC", 3, 1, "A\nB\r\nC"},
        {"1Ah in the middle ends it",
         "AB\x1a"
         "CD\n\n",
         "AB", 0, 1, "AB"},
        {"00h bytes vanish", std::string("A\0B", 3), "AB", 0, 1, "AB"},
        {"attribute bytes kept", "x\x88y\x81z", "x\x88y\x81z", 0, 1, "x\x88y\x81z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spit(path("IN.DOC"), c.file);
        clear_screen_mem();
        uint16_t deleted = 99;
        EXPECT_EQ(load("IN.DOC", &deleted), 1);
        EXPECT_EQ(document(), c.doc);
        EXPECT_EQ(deleted, c.deleted);
        if (c.deleted) {
            EXPECT_TRUE(shown("Deleting extra new-line character!"));
        }
        EXPECT_EQ(text::store.blocks_used, c.blocks);
        EXPECT_EQ(check_chain(), "");
        EXPECT_EQ(save("OUT.DOC"), 1);
        EXPECT_EQ(slurp(path("OUT.DOC")), c.saved);
        // What was saved loads as the same document.
        EXPECT_EQ(load("OUT.DOC"), 1);
        EXPECT_EQ(document(), c.doc);
        unlink(path("OUT.DOC").c_str());
        unlink(path("OUT.BAK").c_str());
    }
}

// Bytes after the first 1Ah are never loaded; other bytes than more 1Ah
// (the padding of old text files) are worth a warning and a key.
TEST_F(DocFile, BytesAfterTheEndMarkAreNamed) {
    struct Case {
        const char* name;
        std::string file;
        bool warned;
    };
    const std::string block(252, 'a');
    const Case cases[] = {
        {"end mark last", "abc\x1a", false},
        {"padded with end marks", "abc\x1a\x1a\x1a", false},
        {"binary after the mark", std::string("abc\x1a\0\x01xyz", 9), true},
        {"mark inside a block, padding past its end", "abc" + std::string(300, '\x1a'), false},
        {"mark as the first byte of the next block, padding after",
         block + std::string(300, '\x1a'), false},
        {"mark in the next block, text further on", block + std::string(300, '\x1a') + "z", true},
        {"text, padding to the block's end, text in the next read",
         "ab" + std::string(250, '\x1a') + "z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(path("BIN.DOC"), c.file);
        clear_screen_mem();
        screen_at_key.clear();
        term::backend.kbd_source = give_return;
        EXPECT_EQ(load("BIN.DOC"), 1);
        EXPECT_EQ(document(), c.file.substr(0, c.file.find('\x1a')));
        EXPECT_EQ(shown_at_key("Text after the end mark is not loaded!"), c.warned)
            << "at the key: " << screen_at_key;
    }
}

TEST_F(DocFile, MissingFileLoadsNothingQuietly) {
    EXPECT_EQ(docs::read_doc("NONE.DOC"), 0);
    EXPECT_EQ(docs::insert_file("NONE.DOC", editor::work), 0);
    EXPECT_EQ(screen_text().find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(raw_text(), "\n");
}

TEST_F(DocFile, ReadErrorIsReported) {
    // Reading /proc/self/mem from offset 0 fails with an I/O error.
    EXPECT_EQ(docs::read_doc("C:\\proc\\self\\mem"), 0);
    EXPECT_TRUE(shown("ERROR Reading FIle.")) << screen_text();
    EXPECT_EQ(check_chain(), "");
    clear_screen_mem();
    text::null_buf();
    EXPECT_EQ(docs::insert_file("C:\\proc\\self\\mem", editor::work), 0);
    EXPECT_TRUE(shown("ERROR Reading FIle.")) << screen_text();
}

TEST_F(DocFile, DocumentTooLarge) {
    ASSERT_TRUE(fresh_store(6504)); // two blocks
    ASSERT_EQ(text::store.blocks_max, 1);
    spit(path("BIG.DOC"), std::string(2000, 'b'));
    EXPECT_EQ(docs::read_doc("BIG.DOC"), 0);
    EXPECT_TRUE(shown_at_key("Document too large!")) << screen_at_key;
    // The store still ends: readers stop at an end byte.
    EXPECT_EQ(check_chain(), "");
    // Two blocks of text, the last three bytes given up for the end bytes.
    EXPECT_EQ(raw_text(), std::string(2 * 252 - 3, 'b'));
}

TEST_F(DocFile, WriteATextBlock) {
    spit(path("IN.DOC"), "one\r\ntwo\r\n\x0bP\r\nend");
    ASSERT_EQ(load("IN.DOC"), 1);
    // From the LF after "one\r" up to the "e" of "end".
    struct Case {
        const char* name;
        int from, to; // character indexes in the document, to = -1: the end
        std::string file;
    };
    const Case cases[] = {
        {"block from an LF", 4, 9, "two\r"},
        {"block from an LF before a format line", 9, 14, "\n\x0bP\r\n"},
        {"one character", 0, 1, "o"},
        {"to the end", 11, -1, "P\r\nend"},
        {"nothing", 3, 3, "\x1a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pos_of = [](int index) {
            editor::work.pos = text::marks[text::doc_start];
            for (int i = 0; i < index; ++i)
                text::next_char(editor::work);
            return editor::work.pos;
        };
        Pos end = c.to < 0 ? docs::to_end : pos_of(c.to);
        editor::work.pos = pos_of(c.from);
        EXPECT_EQ(docs::write_doc("CUT.AUX", editor::work.pos, end), 1);
        EXPECT_EQ(slurp(path("CUT.AUX")), c.file);
    }
}

TEST_F(DocFile, TwoSavesKeepOneBackup) {
    spit(path("MEMO.BAK"), "stale backup");
    editor::work.pos = text::marks[text::doc_start];
    for (char ch : std::string("first"))
        text::insert_cell(editor::work, 0, uint8_t(ch));
    text::marks[text::doc_start] = Pos(text::store.text_base + 1); // on the 'f'
    ASSERT_EQ(save("MEMO.DOC"), 1);
    EXPECT_EQ(slurp(path("MEMO.DOC")), "first");
    // A first save leaves no backup: the stale one is gone.
    EXPECT_EQ(entries(dir), (std::set<std::string>{"MEMO.DOC"}));
    ASSERT_EQ(docs::lock_doc("MEMO.DOC"), 1);
    editor::work.pos = text::marks[text::doc_start];
    text::insert_cell(editor::work, 0, '1');
    ASSERT_EQ(save("MEMO.DOC"), 1);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"MEMO.DOC", "MEMO.BAK", "MEMO.$$$"}));
    editor::work.pos = text::marks[text::doc_start];
    text::insert_cell(editor::work, 0, '2');
    ASSERT_EQ(save("MEMO.DOC"), 1);
    EXPECT_EQ(slurp(path("MEMO.DOC")), "12first");
    EXPECT_EQ(slurp(path("MEMO.BAK")), "1first");
    docs::unlock_doc("MEMO.DOC");
    EXPECT_EQ(entries(dir), (std::set<std::string>{"MEMO.DOC", "MEMO.BAK"}));
}

TEST_F(DocFile, SaveFindsTheFileInAnyLetterCase) {
    spit(path("memo.doc"), "old");
    spit(path("memo.bak"), "older");
    editor::work.pos = text::marks[text::doc_start];
    text::insert_cell(editor::work, 0, 'N');
    ASSERT_EQ(save("MEMO.DOC"), 1);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"memo.doc", "memo.bak"}));
    EXPECT_EQ(slurp(path("memo.doc")), "N");
    EXPECT_EQ(slurp(path("memo.bak")), "old");
}

TEST_F(DocFile, SaveIntoAMissingDirectoryFails) {
    editor::work.pos = text::marks[text::doc_start];
    text::insert_cell(editor::work, 0, 'N');
    EXPECT_EQ(save("NODIR\\MEMO.DOC"), 0);
    EXPECT_TRUE(shown("ERROR Writing File!")) << screen_text();
    EXPECT_EQ(entries(dir), std::set<std::string>{});
}

// A save that runs out of room, in a child whose file-size limit is
// `limit` bytes (SIGXFSZ ignored, so writes come back short).
struct FullCase {
    const char* name;
    size_t old_size, bak_size, new_size, limit;
    bool saves;
};

TEST_F(DocFile, FailedSaveLeavesTheOldFiles) {
    const FullCase cases[] = {
        {"new text does not fit", 1000, 700, 9000, 4096, false},
        // The backup is a second name of the old file, not a copy of it.
        {"an old file too big to copy is no obstacle", 6000, 700, 1000, 4096, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string old_text(c.old_size, 'o'), bak_text(c.bak_size, 'b');
        spit(path("MEMO.DOC"), old_text);
        spit(path("MEMO.BAK"), bak_text);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &lim);
            fresh_store();
            clear_screen_mem();
            editor::work.pos = text::marks[text::doc_start];
            for (size_t i = 0; i < c.new_size; ++i)
                text::insert_cell(editor::work, 0, 'n');
            editor::work.pos = text::store.text_base;
            int r = docs::write_doc("MEMO.DOC", editor::work.pos, docs::to_end);
            if (c.saves) _exit(r == 1 ? 0 : 4);
            _exit(r != 0 ? 2 : !shown("ERROR Writing FIle!") ? 3 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "2: write_doc did not fail, 3: it did not say so, 4: it failed";
        EXPECT_TRUE(slurp(path("MEMO.DOC")) == (c.saves ? std::string(c.new_size, 'n') : old_text));
        EXPECT_TRUE(slurp(path("MEMO.BAK")) == (c.saves ? old_text : bak_text));
        EXPECT_EQ(entries(dir), (std::set<std::string>{"MEMO.DOC", "MEMO.BAK"}));
    }
}

TEST_F(DocFile, FullDiskLeavesTheOldFiles) {
    // A 64 KiB tmpfs, filled to the brim around the old files.
    std::string mnt = path("disk");
    ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
    if (mount("qe_test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
        rmdir(mnt.c_str());
        GTEST_SKIP() << "no tmpfs mount here (needs root)";
    }
    std::string old_text(3000, 'o'), bak_text(2000, 'b');
    spit(mnt + "/MEMO.DOC", old_text);
    spit(mnt + "/MEMO.BAK", bak_text);
    {
        int fd = open((mnt + "/FILL").c_str(), O_WRONLY | O_CREAT, 0600);
        char block[4096] = {};
        while (write(fd, block, sizeof block) > 0) {
        }
        while (write(fd, block, 1) > 0) {
        }
        close(fd);
    }
    editor::work.pos = text::marks[text::doc_start];
    for (int i = 0; i < 9000; ++i)
        text::insert_cell(editor::work, 0, 'n');
    editor::work.pos = text::store.text_base;
    EXPECT_EQ(docs::write_doc("disk\\MEMO.DOC", editor::work.pos, docs::to_end), 0);
    EXPECT_TRUE(shown("ERROR Writing FIle!")) << screen_text();
    EXPECT_EQ(slurp(mnt + "/MEMO.DOC"), old_text);
    EXPECT_EQ(slurp(mnt + "/MEMO.BAK"), bak_text);
    EXPECT_EQ(entries(mnt), (std::set<std::string>{"MEMO.DOC", "MEMO.BAK", "FILL"}));
    umount(mnt.c_str());
    rmdir(mnt.c_str());
}

TEST_F(DocFile, NoBufferNoSave) {
    // Take the whole heap that is left.
    while (platform::near_alloc(platform::near_largest() ? platform::near_largest() : 1)) {
    }
    clear_screen_mem();
    editor::work.pos = text::store.text_base;
    EXPECT_EQ(docs::write_doc("MEMO.DOC", editor::work.pos, docs::to_end), 0);
    EXPECT_TRUE(shown_at_key("No memory available -- Function not performed!")) << screen_at_key;
    EXPECT_EQ(entries(dir), std::set<std::string>{});
    clear_screen_mem();
    spit(path("IN.DOC"), "abc");
    screen_at_key.clear();
    EXPECT_EQ(docs::insert_file("IN.DOC", editor::work), 0);
    EXPECT_TRUE(shown_at_key("No memory available -- Function not performed!"));
    EXPECT_EQ(raw_text(), "\n");
}

TEST_F(DocFile, InsertFileAtTheCursor) {
    spit(path("IN.DOC"), "Hello world");
    ASSERT_EQ(load("IN.DOC"), 1);
    spit(path("PART.AUX"), std::string("big \x88"
                                       "bold\0 \x1a"
                                       "after",
                                       15));
    // In the middle: after "Hello ".
    editor::work.pos = text::marks[text::doc_start];
    for (int i = 0; i < 6; ++i)
        text::next_char(editor::work);
    text::marks[text::edit_pos] = editor::work.pos;
    EXPECT_EQ(docs::insert_file("PART.AUX", editor::work), 1);
    EXPECT_EQ(document(), "Hello big \x88"
                          "bold world");
    EXPECT_EQ(text::byte_at(text::marks[text::edit_pos]), 'w');
    // At the very start: the inserted text becomes part of the document.
    spit(path("HEAD.AUX"), "Re: ");
    editor::work.pos = text::marks[text::doc_start];
    text::marks[text::line_pos] = text::marks[text::doc_start];
    EXPECT_EQ(docs::insert_file("HEAD.AUX", editor::work), 1);
    EXPECT_EQ(document(), "Re: Hello big \x88"
                          "bold world");
    EXPECT_EQ(text::byte_at(text::marks[text::line_pos]), 'R');
    EXPECT_EQ(check_chain(), "");
}

TEST_F(DocFile, InsertFileIntoAFullStore) {
    ASSERT_TRUE(fresh_store(6248)); // block 0 only
    spit(path("IN.DOC"), std::string(200, 'a'));
    ASSERT_EQ(load("IN.DOC"), 1);
    std::string attrs;
    for (int i = 0; i < 30; ++i)
        attrs += "\x88z";
    spit(path("MORE.AUX"), attrs);
    editor::work.pos = text::marks[text::doc_start];
    clear_screen_mem();
    EXPECT_EQ(docs::insert_file("MORE.AUX", editor::work), 0);
    EXPECT_TRUE(shown("Text buffer full -- please end edit.")) << screen_text();
    // Whole cells only: no attribute byte without its character.
    std::string doc = document();
    EXPECT_EQ(doc.substr(doc.size() - 200), std::string(200, 'a'));
    std::string head = doc.substr(0, doc.size() - 200);
    ASSERT_EQ(head.size() % 2, 0u) << head.size();
    for (size_t i = 0; i < head.size(); i += 2)
        EXPECT_EQ(head.substr(i, 2), "\x88z");
}

// A full store takes text again as soon as a byte is freed, also when the
// byte is freed by finding the document start (a doubled leading LF goes)
// in another block than the one that takes the text.
TEST_F(DocFile, AFullStoreTakesTextOnceTheDocumentStartFreesAByte) {
    ASSERT_TRUE(fresh_store(6504));                                       // blocks 0 and 1
    const std::vector<Pos> b = craft({"\n\nab|c|", "de|f|\x1a\x1a\x1a"}); // every byte used
    ASSERT_EQ(text::alloc_block(), 0);
    text::marks[text::doc_start] = text::store.text_base;
    const Pos e = Pos(b[1] + text::block_first + 1);
    editor::work.pos = e;
    EXPECT_EQ(ui::report(text::insert_cell(editor::work, 0, 'X')), 0);
    docs::set_doc_start();
    EXPECT_EQ(text::marks[text::doc_start], Pos(text::store.text_base + 2)); // the "a"
    editor::work.pos = e;
    EXPECT_EQ(ui::report(text::insert_cell(editor::work, 0, 'X')), 1);
    const std::string doc = document();
    EXPECT_EQ(doc.substr(0, 2), "ab");
    EXPECT_EQ(doc.substr(250, 3), "dXe");
}

TEST(DocNames, ExtName) {
    struct Case {
        const char* name;
        const char* ext;
        const char* want;
    };
    const Case cases[] = {
        {"MEMO.DOC", ".BAK", "MEMO.BAK"},
        {"LETTER", ".BAK", "LETTER.BAK"},
        {"MEMO.DOC", ".$$$", "MEMO.$$$"},
        // A long name keeps all of itself, so that two long names never
        // share a backup or a marker.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", ".BAK", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.BAK"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1235.DOC", ".BAK", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1235.BAK"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", ".$$$", "ABCDEFGHIJKLMNOPQRSTUVWXY.$$$"},
        // The directory part stays as it is; only the last part is cut.
        {"OLD.DIR\\MEMO.DOC", ".BAK", "OLD.DIR\\MEMO.BAK"},
        {"v1.2/A.DOC", ".$$$", "v1.2/A.$$$"},
        {"./A.DOC", ".BAK", "./A.BAK"},
        {"C:NOTE.TXT", ".BAK", "C:NOTE.BAK"},
        {"jane.doe\\sub.d\\LETTER", ".$$$", "jane.doe\\sub.d\\LETTER.$$$"},
        {"/home/user/letters/2026/harrow.doc", ".$$$", "/home/user/letters/2026/harrow.$$$"},
        // Leading dots belong to the name, so dot-files keep apart.
        {".DOC", ".BAK", ".DOC.BAK"},
        {"DIR\\.profile.old", ".$$$", "DIR\\.profile.$$$"},
        {"", ".BAK", ".BAK"},
    };
    for (const auto& c : cases) {
        char out[docs::derived_size];
        std::memset(out, 'x', sizeof out);
        docs::ext_name(c.name, out, c.ext);
        EXPECT_STREQ(out, c.want) << c.name;
    }
}

TEST_F(DocFile, AtNames) {
    spit(path("LETTER.DOC"), "text");
    spit(path("NAMES"), "\"LETTER.DOC\"\r\nsecond line\r\n");
    spit(path("NOQUOTE"), "LETTER.DOC\r\n");
    spit(path("LONG"), "\"" + std::string(40, 'L') + "\"");
    spit(path("OPEN"), "\"OPEN.DOC");
    struct Case {
        const char* name;
        const char* want;
        uint16_t resolved, exists;
    };
    const Case cases[] = {
        {"@NAMES", "LETTER.DOC", 1, 1},
        {"@names", "LETTER.DOC", 1, 1}, // letter case does not matter
        {"@NOQUOTE", "@NOQUOTE", 0, 0},
        {"@MISSING", "@MISSING", 0, 0},
        {"@LONG", "LLLLLLLLLLLLLLLLLLLLLLLLLLLLL", 1, 0},
        {"@OPEN", "OPEN.DOC", 1, 0},
        {"LETTER.DOC", "LETTER.DOC", 0, 1},
        {"NONE.DOC", "NONE.DOC", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char name[docs::name_size] = {};
        std::strcpy(name, c.name);
        EXPECT_EQ(docs::resolve_name(name), c.resolved);
        EXPECT_STREQ(name, c.want);
        std::strcpy(name, c.name);
        EXPECT_EQ(docs::file_exists(name), c.exists);
        EXPECT_STREQ(name, c.want);
    }
    // A directory is not a document.
    ASSERT_EQ(mkdir(path("SUB").c_str(), 0700), 0);
    char sub[docs::name_size] = "SUB";
    EXPECT_EQ(docs::file_exists(sub), 0);
    rmdir(path("SUB").c_str());
}

TEST_F(DocFile, LockAndUnlock) {
    EXPECT_EQ(docs::lock_doc("MEMO.DOC"), 1);
    EXPECT_TRUE(exists(path("MEMO.$$$")));
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(slurp(path("MEMO.$$$")), std::to_string(getpid()) + " " + host + "\n")
        << "the marker says who holds the document";
    // A second lock is refused and leaves the marker alone.
    spit(path("MEMO.$$$"), "owner");
    clear_screen_mem();
    EXPECT_EQ(docs::lock_doc("MEMO.DOC"), 0);
    EXPECT_TRUE(shown("File currently in use...")) << screen_text();
    EXPECT_EQ(slurp(path("MEMO.$$$")), "owner");
    docs::unlock_doc("MEMO.DOC");
    EXPECT_FALSE(exists(path("MEMO.$$$")));
    docs::unlock_doc("MEMO.DOC"); // nothing there: ignored
    // Another copy's marker is never removed by this one.
    spit(path("OTHER.$$$"), "");
    EXPECT_EQ(docs::lock_doc("other.doc"), 0);
    docs::unlock_doc("OTHER.DOC");
    EXPECT_TRUE(exists(path("OTHER.$$$")));
    // A marker that cannot be made says why.
    clear_screen_mem();
    EXPECT_EQ(docs::lock_doc("NODIR\\MEMO.DOC"), 0);
    EXPECT_TRUE(shown("CANNOT mark Document in use: no such folder!")) << screen_text();
}

TEST_F(DocFile, OnlyOneCopyWinsTheLock) {
    // Several processes lock the same document at the same moment, and all
    // stay alive until every one has tried (a holder that has ended leaves
    // a marker that may be taken over).
    constexpr int copies = 8;
    int go[2], tried[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(tried), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pids[copies];
    for (int i = 0; i < copies; ++i) {
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        if (pids[i] == 0) {
            close(go[1]);
            close(done[1]);
            char c;
            (void)!read(go[0], &c, 1); // wait for the start
            const int won = docs::lock_doc("SHARED.DOC") == 1;
            (void)!write(tried[1], "x", 1);
            (void)!read(done[0], &c, 1); // until all have tried
            _exit(won ? 10 : 11);
        }
    }
    close(go[0]);
    close(go[1]); // all start now
    for (int i = 0; i < copies; ++i) {
        char c;
        ASSERT_EQ(read(tried[0], &c, 1), 1);
    }
    close(done[1]);
    int winners = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 10)
            ++winners;
        else
            EXPECT_EQ(WEXITSTATUS(status), 11);
    }
    close(done[0]);
    close(tried[0]);
    close(tried[1]);
    EXPECT_EQ(winners, 1);
    EXPECT_TRUE(exists(path("SHARED.$$$")));
}
