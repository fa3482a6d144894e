// The checker's view of a document: which words it offers, and what a
// replacement does to the bytes. Expected bytes are written out by hand from
// the document format.
#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "spell/document.h"
#include "support/files.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using spell::Document;
using spell::Word;

// Builds the document in memory, with no file behind it. Copying by range keeps zero bytes inside
// the text, which the "free bytes" case needs.
Document doc_of(const std::string& bytes) {
    Document d;
    d.bytes.assign(bytes.begin(), bytes.end());
    return d;
}

std::string bytes_of(const Document& d) {
    return std::string(d.bytes.begin(), d.bytes.end());
}

// Every word next_word offers, from the start to the end, as "text@begin-end".
std::vector<std::string> words_of(const std::string& bytes) {
    // Each search starts at the end of the word before, as a checking session would, until
    // next_word returns false. The offsets count raw bytes, attribute bytes and soft line ends
    // included.
    Document d = doc_of(bytes);
    std::vector<std::string> out;
    Word w;
    for (std::size_t pos = 0; spell::next_word(d, pos, w); pos = w.end)
        out.push_back(w.text + "@" + std::to_string(w.begin) + "-" + std::to_string(w.end));
    return out;
}

TEST(SpellDocument, WordsOfTheText) {
    // A word's range starts at its first letter's attribute byte and stops just past its last
    // letter: in "a \x88b\x88c d" the bytes of "bc" are 2 to 5, so 2-6. A soft line end inside a
    // word is in the range but not in the text, so "spel\nling" gives "spelling" over 9 bytes.
    // Literals are split after an escape such as \x88 because a following b or a would be read as
    // another hex digit.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> words;
    } cases[] = {
        {"plain", "Two words\r\n", {"Two@0-3", "words@4-9"}},
        {"attribute bytes belong to their letters",
         "a \x88"
         "b\x88"
         "c d",
         {"a@0-1", "bc@2-6", "d@7-8"}},
        {"a format line is passed over", "\x0bHE Heder\r\nok\r\n", {"ok@11-13"}},
        {"a first format line after the leading LF", "\n\x0bL---R\r\nok", {"ok@9-11"}},
        {"a ruler line with its stash is passed over",
         "x\n\x86\x0b\x8aL--R\r\ny",
         {"x@0-1", "y@11-12"}},
        {"a format line that runs on over a soft line end", "\x0bL----\n---R\r\nz", {"z@13-14"}},
        {"a marker inside a line is no format line",
         "a\x0b"
         "b",
         {"a@0-1", "b@2-3"}},
        {"a soft line end inside a word", "spel\nling on", {"spelling@0-9", "on@10-12"}},
        {"a soft line end after a word", "word \nnext", {"word@0-4", "next@6-10"}},
        {"a hard line end divides", "ab\r\ncd", {"ab@0-2", "cd@4-6"}},
        {"a hard space divides", "New\x1dYork", {"New@0-3", "York@4-8"}},
        {"inner apostrophes stay, outer ones go", "'don't' it's'", {"don't@1-6", "it's@8-12"}},
        {"words with digits are not offered", "b2b 4th ok", {"ok@8-10"}},
        {"hyphens divide", "well-known", {"well@0-4", "known@5-10"}},
        {"the end byte ends the text", "one\x1atwo", {"one@0-3"}},
        {"free bytes are skipped", std::string("o\0k", 3), {"ok@0-3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(words_of(c.bytes), c.words) << c.name;
}

TEST(SpellDocument, AReplacementTakesTheAttributesOfTheWord) {
    // New letters take the attributes of the old ones by position. In the mixed case "a" gets 88h
    // from x and "b" gets 81h from y, while z goes with its attribute. A letter beyond the old
    // length, like the last t of "test" over three bold letters, is bold as well. Dropping the
    // syllable mark turns 98h into 88h and leaves no attribute byte at all where 90h stood.
    struct Case {
        const char* name;
        std::string bytes;
        std::string with;
        std::string after;
    } cases[] = {
        {"plain", "a tset b", "test", "a test b"},
        {"bold on every letter, longer", "\x88t\x88s\x88t!", "test",
         "\x88t\x88"
         "e\x88s\x88t!"},
        {"mixed, shorter: place by place", "\x88x\x81y\x81z.", "ab",
         "\x88"
         "a\x81"
         "b."},
        {"the syllable mark is dropped", "\x98s\x88p\x90o", "top",
         "\x88t\x88o"
         "p"},
        {"a soft line end follows the new text", "spe\nlng on", "spelling", "spelling\n on"},
        {"more than one word", "alot.", "a lot", "a lot."},
    };
    for (const Case& c : cases) {
        Document d = doc_of(c.bytes);
        Word w;
        ASSERT_TRUE(spell::next_word(d, 0, w)) << c.name;
        // In the plain case the misspelling is the second word, so the search steps over the
        // leading "a".
        if (w.text == "a") {
            ASSERT_TRUE(spell::next_word(d, w.end, w)) << c.name;
        }
        std::size_t after = spell::replace_word(d, w, c.with);
        EXPECT_EQ(bytes_of(d), c.after) << c.name;
        EXPECT_TRUE(d.changed) << c.name;
        Word next;
        // Several cases have nothing but punctuation after the word, so finding no next word is no
        // failure.
        if (spell::next_word(d, after, next)) {
            EXPECT_GE(next.begin, after) << c.name << ": the check goes on after the new text";
        }
    }
}

// The end offset is exclusive and names the line end byte itself: "two" fills bytes 5 to 7 and its
// soft line end is byte 8.
TEST(SpellDocument, TheLineAroundAByteEndsAtItsLineEnd) {
    Document d = doc_of("one\r\ntwo\nthree\x1atail");
    std::size_t b, e;
    spell::line_around(d, 6, b, e);
    EXPECT_EQ(b, 5u);
    EXPECT_EQ(e, 8u);
    spell::line_around(d, 10, b, e);
    EXPECT_EQ(b, 9u);
    EXPECT_EQ(e, 14u) << "the end byte ends the last line";
}

class SpellFiles : public ::testing::Test {
  protected:
    // mkdtemp fills in the name inside tmpl, so dir is set only afterwards. The directory change
    // has to come before the drive reset, which picks up the current directory.
    void SetUp() override {
        std::string tmpl = "/tmp/qe-spelldoc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        platform::dos_reset_drives(); // drive C:'s directory is this one
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// The words end at 1Ah, but reading and writing must carry the bytes after it too. The listing
// also shows that the file keeps its lower-case name when written as MEMO.DOC.
TEST_F(SpellFiles, TheDocumentIsRewrittenWholeAndNothingElseIsLeft) {
    std::string big(70000, 'x'); // more than one write
    big += "\x1atail after the end";
    test::write_file(dir / "memo.doc", big);
    Document d;
    ASSERT_EQ(spell::read_document("MEMO.DOC", d), 1) << "found whatever its letter case";
    ASSERT_EQ(bytes_of(d), big);
    d.bytes[0] = 'y';
    ASSERT_EQ(spell::write_document("MEMO.DOC", d), 1);
    big[0] = 'y';
    EXPECT_EQ(test::read_file(dir / "memo.doc"), big);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"memo.doc"});
}

TEST_F(SpellFiles, AFailedRewriteLeavesTheDocumentAsItWas) {
    // A directory where the document should be refuses the rename.
    std::filesystem::create_directory(dir / "MEMO.DOC");
    // The file inside shows afterwards that the directory was neither replaced nor emptied.
    test::write_file(dir / "MEMO.DOC" / "inside", "kept");
    Document d = doc_of("new");
    EXPECT_EQ(spell::write_document("MEMO.DOC", d), 0);
    EXPECT_EQ(test::read_file(dir / "MEMO.DOC" / "inside"), "kept");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"MEMO.DOC"}) << "the temporary file is gone";
    Document missing;
    EXPECT_EQ(spell::read_document("NONE.DOC", missing), 0);

    test::write_file(dir / "LOCKED.DOC", "old");
    // This replaces all permission bits, leaving only the owner's read. A rename needs write
    // permission on the directory, not on the file it replaces, so it alone would not refuse here;
    // the result must also differ from the plain failure's 0.
    std::filesystem::permissions(dir / "LOCKED.DOC", std::filesystem::perms::owner_read);
    EXPECT_EQ(spell::write_document("LOCKED.DOC", d), spell::write_read_only);
    EXPECT_EQ(test::read_file(dir / "LOCKED.DOC"), "old");
}

} // namespace
