// Plain text files: which files are evidently no documents, and what the
// import makes of them in the text store. Files are real files in a
// temporary working directory; the expected document bytes are written out
// by hand from the rules (LF to CR LF, tabs kept, plain forms of UTF-8).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "docs/docfile.h"
#include "docs/import.h"
#include "platform/dos_files.h"
#include "support/files.h"
#include "term/hooks.h"
#include "text/store_fixture.h"

using namespace store_test;

namespace {

namespace fs = std::filesystem;

class Import : public ::testing::Test {
  protected:
    fs::path dir, old_cwd;
    void SetUp() override {
        old_cwd = fs::current_path();
        char tmpl[] = "/tmp/qe_import_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::current_path(dir);
        platform::dos_reset_drives();
        clear_screen_mem();
        term::backend.kbd_source = [] { return key_with_snapshot('\r'); };
    }
    void TearDown() override {
        term::backend.kbd_source = nullptr;
        fs::current_path(old_cwd);
        platform::dos_reset_drives();
        fs::remove_all(dir);
    }
    // The document after an import into a fresh store, as the editor's load
    // leaves it: from doc_start up to the end byte.
    std::string imported(const std::string& file, uint16_t* result = nullptr,
                         uint16_t heap = platform::heap_default_size) {
        test::write_file(dir / "IN.TXT", file);
        EXPECT_TRUE(fresh_store(heap));
        uint16_t r = docs::import_text("IN.TXT");
        if (result) *result = r;
        docs::set_doc_start();
        docs::del_extra_nl();
        std::string out;
        text::Pos p = text::marks[text::doc_start];
        for (int guard = 0; guard < 70000; ++guard) {
            uint8_t c = text::byte_at(p);
            if (c == text::ch_end) break;
            if (c) out += char(c);
            text::Pos n = p;
            text::next_byte(n);
            if (n == p) break;
            p = n;
        }
        return out;
    }
};

TEST_F(Import, WhichFilesAreEvidentlyNoDocuments) {
    struct row {
        const char* what;
        std::string bytes;
        uint16_t plain;
    };
    const row rows[] = {
        {"an empty line", "one\n\ntwo\n", 1},
        {"UTF-8 letters", "Caf\xc3\xa9\n", 1},
        {"a blank line at the start", "\n\ntext", 1},
        {"UTF-8 and no LF at all", "\xe2\x80\x94", 1},
        {"a document's paragraphs", "one\r\n\r\ntwo\r\n", 0},
        {"one CR makes it a document", "one\n\ntwo\r", 0},
        {"soft lines, no CR", "a paragraph of\nsoft lines\nonly", 0},
        {"attribute bytes, each before a character",
         "\x88"
         "b\x81u\x88x\nline",
         0},
        {"a lone high byte", "caf\xe9", 0},
        // A text file's lines end in LF, the last one too; a document's last
        // line never ends in a line end without CR.
        {"a last line ending in LF", "one line\n", 1},
        {"Latin-1 lines", "caf\xe9\n", 1},
        {"a commit message: an empty first line", "\n# a comment\nmore", 1},
        {"a leading LF before a format line", "\n\x0bLM:10\ntext", 0},
        {"after the end byte nothing counts", "text\x1a\n\n\xc3\xa9", 0},
        {"an empty file", "", 0},
        {"the empty document", "\x1a", 0},
    };
    for (const row& r : rows) {
        test::write_file(dir / "F.TXT", r.bytes);
        EXPECT_EQ(docs::is_plain_text("F.TXT"), r.plain) << r.what;
    }
    EXPECT_EQ(docs::is_plain_text("MISSING.TXT"), 0);
}

TEST_F(Import, LinesBecomeParagraphs) {
    struct row {
        const char* what;
        std::string file;
        std::string doc;
    };
    // Byte 1Dh is dropped when the file itself holds it, yet it is what a no-break space becomes.
    // So a 1Dh in the result comes from the conversion.
    const row rows[] = {
        {"lines, a blank line, no LF at the end", "one\n\ntwo", "one\r\n\r\ntwo"},
        {"blank lines at the start and the end", "\n\nx\n\n", "\r\n\r\nx\r\n\r\n"},
        {"tabs kept", "\ta\tb\n", "\ta\tb\r\n"},
        {"UTF-8 in its plain form",
         "\xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d \xe2\x80\x93 ok\xe2\x80\xa6\n",
         "\"naive\" - ok...\r\n"},
        {"the no-break space is the hard space", "5\xc2\xa0kg\n", "5\x1dkg\r\n"},
        {"no plain form: dropped", "a\xf0\x9f\x98\x80z\xd0\x96\n", "az\r\n"},
        {"no UTF-8: dropped", "caf\xe9\xff\n", "caf\r\n"},
        {"a character cut off by the line end", "x\xc3\n", "x\r\n"},
        {"control bytes left out",
         "a\x01\x0b\x0c\x1d\x7f"
         "b\n",
         "ab\r\n"},
    };
    for (const row& r : rows) {
        // Starts at 0 so that the 1 checked below must come from the import.
        uint16_t ok = 0;
        EXPECT_EQ(imported(r.file, &ok), r.doc) << r.what;
        EXPECT_EQ(ok, 1) << r.what;
    }
}

// A character split across two 512-byte reads comes in whole.
TEST_F(Import, ACharacterAcrossTwoReads) {
    // The 511 letters put C3h at offset 511, the last byte of the first read, and A9h at offset
    // 512, the first byte of the second.
    std::string file(511, 'a');
    file += "\xc3\xa9z\n";
    EXPECT_EQ(imported(file), std::string(511, 'a') + "ez\r\n");
}

TEST_F(Import, TooLargeSaysSoAndKeepsWhatFitted) {
    std::string file;
    // 9000 lines of 5 bytes make 45000 bytes, and 54000 once each LF is CR LF, far more than the
    // heap of 8192 bytes requested below.
    for (int i = 0; i < 9000; ++i)
        file += "line\n";
    uint16_t ok = 1;
    std::string doc = imported(file, &ok, 8192);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(shown_at_key("Document too large!"));
    // An empty result would pass the comparison of beginnings below, so a fair amount of text is
    // required first.
    ASSERT_GT(doc.size(), 1000u);
    std::string whole;
    for (int i = 0; i < 9000; ++i)
        whole += "line\r\n";
    EXPECT_LT(doc.size(), whole.size());
    EXPECT_EQ(whole.compare(0, doc.size(), doc), 0) << "what fitted is the text's beginning";
}

} // namespace
