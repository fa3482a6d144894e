// Text from outside the program through the whole program: typed characters
// a document cannot hold, pastes brought to plain text, and plain Linux text
// files imported by EDIT and -e. Keys are terminal bytes that go through the
// real key decoder; files are real files, read back after a save.
#include <gtest/gtest.h>

#include "app/hooks.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/terminal_keys.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr char alt_x[] = "\x1bx"; // save and end the edit
constexpr char alt_q[] = "\x1bq"; // quit without saving
constexpr char question[] = "Text file: import as plain text? (Y/N):";

class OutsideText : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = sample_dir("outside");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult run(std::vector<Step> script, std::vector<std::string> args = {"qe"}) {
        RunOptions o;
        o.before = [] {
            app::install_hooks();
            decode_terminal_keys();
        };
        return headless_run(args, dir.string(), script, o);
    }

    fs::path dir;
};

// Each typed character beyond ASCII: the error tone, the message naming it
// by its glyph (or its code point where code page 437 has none), and nothing
// in the document, which is saved as typed without it.
TEST_F(OutsideText, TypedCharacterADocumentCannotHold) {
    struct row {
        const char* utf8;
        const char* shown; // as code page 437 bytes on the message line
    };
    const row rows[] = {
        {"\xc3\xa9", "\x82"},       // e acute
        {"\xc2\xbd", "\xab"},       // one half
        {"\xe2\x82\xac", "U+20AC"}, // euro sign
        {"\xe2\x94\x80", "\xc4"},   // box drawing horizontal
    };
    auto typing = [this](const std::string& typed) {
        fs::remove(dir / "T.DOC");
        return run({keys("2"), keys("T.DOC\r"), keys("y"), keys("Caf"), keys(typed),
                    snapshot("typed"), keys("x"), keys(alt_x), keys("9")});
    };
    const RunResult plain = typing("");
    ASSERT_EQ(read_file(dir / "T.DOC"), "Cafx");
    for (const row& r : rows) {
        RunResult res = typing(r.utf8);
        EXPECT_TRUE(shows(res.screen("typed"), std::string("Character not available: ") + r.shown))
            << r.utf8;
        ASSERT_EQ(res.tones.size(), plain.tones.size() + 1) << "one error tone for " << r.utf8;
        EXPECT_EQ(read_file(dir / "T.DOC"), "Cafx") << r.utf8;
        EXPECT_EQ(res.status, 0);
    }
}

// In ANSI mode the tone is the BEL the program writes, and the message goes
// to standard output with the rest of the screen.
TEST_F(OutsideText, TypedCharacterInAnsiMode) {
    RunResult res = run({keys("2"), keys("A.DOC\r"), keys("y"), keys("ab"), snapshot("before"),
                         keys("\xc3\xa9"), snapshot("typed"), keys("c"), keys(alt_x), keys("9")},
                        {"qe", "-a"});
    const std::string typed =
        res.out.substr(res.screen("before").out_size,
                       res.screen("typed").out_size - res.screen("before").out_size);
    EXPECT_NE(typed.find('\a'), std::string::npos) << typed;
    EXPECT_NE(typed.find("Character not available: \u00E9"), std::string::npos) << typed;
    EXPECT_EQ(read_file(dir / "A.DOC"), "abc");
}

// A paragraph pasted from a web page: its typographic characters in their
// plain form, byte for byte on disk, and one message with the count.
TEST_F(OutsideText, PasteIsBroughtToPlainText) {
    const std::string paste = "\x1b[200~"
                              "\u201CCaf\u00E9\u201D \u2013 na\u00EFve \u2014 wait\u2026 "
                              "\U0001F600 ok"
                              "\x1b[201~";
    RunResult res = run({keys("2"), keys("P.DOC\r"), keys("y"), keys(paste), snapshot("pasted"),
                         keys(alt_x), keys("9")});
    RunResult typed =
        run({keys("2"), keys("Q.DOC\r"), keys("y"), keys("x"), keys(alt_x), keys("9")});
    // Changed: two quotes, e acute, en dash, i diaeresis, em dash, ellipsis.
    EXPECT_TRUE(shows(res.screen("pasted"), "Paste: 7 characters changed, 1 dropped."));
    EXPECT_EQ(read_file(dir / "P.DOC"), "\"Cafe\" - naive -- wait...  ok");
    EXPECT_EQ(res.tones.size(), typed.tones.size()) << "a paste rings no error tone";
}

class PlainImport : public OutsideText {
  protected:
    // 25 lines: blank lines (one run of two), a tab, UTF-8 letters and
    // punctuation, a line with only spaces, and no LF after the last line.
    const std::string linux_text =
        "Notes for the meeting\n"
        "\n"
        "Agenda:\n"
        "\t1. Budget\n"
        "\t2. Caf\xc3\xa9 opening\n"
        "\n"
        "\n"
        "Minutes\n"
        "Anna said \xe2\x80\x9cyes\xe2\x80\x9d \xe2\x80\x94 Bj\xc3\xb6rn agreed.\n"
        "line 10\n"
        "line 11\n"
        "   \n"
        "line 13\n"
        "line 14\n"
        "\n"
        "line 16\n"
        "line 17\n"
        "line 18\n"
        "line 19\n"
        "line 20\n"
        "line 21\n"
        "line 22\n"
        "line 23\n"
        "\n"
        "The end \xf0\x9f\x98\x80";
    // Written by hand from the rules: each LF a paragraph end CR LF, the
    // tab kept, e acute and o umlaut without accents, curly quotes straight,
    // the em dash "--", the emoji dropped.
    const std::string imported = "Notes for the meeting\r\n"
                                 "\r\n"
                                 "Agenda:\r\n"
                                 "\t1. Budget\r\n"
                                 "\t2. Cafe opening\r\n"
                                 "\r\n"
                                 "\r\n"
                                 "Minutes\r\n"
                                 "Anna said \"yes\" -- Bjorn agreed.\r\n"
                                 "line 10\r\n"
                                 "line 11\r\n"
                                 "   \r\n"
                                 "line 13\r\n"
                                 "line 14\r\n"
                                 "\r\n"
                                 "line 16\r\n"
                                 "line 17\r\n"
                                 "line 18\r\n"
                                 "line 19\r\n"
                                 "line 20\r\n"
                                 "line 21\r\n"
                                 "line 22\r\n"
                                 "line 23\r\n"
                                 "\r\n"
                                 "The end ";
};

// Yes: the import says what it changed (e acute, two quotes, the em dash, o
// umlaut) and dropped (the emoji), and the first save asks for a document
// name, NOTES.DOC offered: the text file itself is never written.
TEST_F(PlainImport, YesImportsParagraphsAndSavesThemAsANewDocument) {
    write_file(dir / "NOTES.TXT", linux_text);
    RunResult res = run({keys("2"), keys("NOTES.TXT\r"), snapshot("asked"), keys("y"),
                         snapshot("report"), keys("\x1b"), snapshot("editing"), keys(alt_x),
                         snapshot("name"), keys("\r"), keys("9")});
    EXPECT_TRUE(shows(res.screen("asked"), question));
    EXPECT_TRUE(shows(res.screen("report"), "Import: 5 characters changed, 1 dropped."));
    EXPECT_FALSE(shows(res.screen("editing"), question));
    EXPECT_TRUE(shows(res.screen("editing"), "Notes\xFA"
                                             "for\xFAthe\xFAmeeting"));
    EXPECT_TRUE(shows(res.screen("name"), "ENTER Name of Document: NOTES.DOC"));
    EXPECT_EQ(read_file(dir / "NOTES.DOC"), imported);
    EXPECT_EQ(read_file(dir / "NOTES.TXT"), linux_text);
    EXPECT_FALSE(fs::exists(dir / "NOTES.BAK"));
    EXPECT_EQ(res.status, 0);
}

TEST_F(PlainImport, TheStartOptionAsksAlike) {
    write_file(dir / "NOTES.TXT", linux_text);
    RunResult res =
        run({snapshot("asked"), keys("y"), keys("\x1b"), keys(alt_x), keys("\r"), keys("9")},
            {"qe", "-eNOTES.TXT"});
    EXPECT_TRUE(shows(res.screen("asked"), question));
    EXPECT_EQ(read_file(dir / "NOTES.DOC"), imported);
    EXPECT_EQ(read_file(dir / "NOTES.TXT"), linux_text);
}

// No: the file loads as any file does, its doubled LFs thinned, and nothing
// is written unless the user saves. Escape cancels the EDIT.
TEST_F(PlainImport, NoLoadsTheFileAsBeforeAndEscapeCancels) {
    write_file(dir / "LIST.TXT", "one\n\ntwo\n");
    RunResult no =
        run({keys("2"), keys("LIST.TXT\r"), keys("n"), snapshot("loaded"), keys(alt_x), keys("9")});
    EXPECT_TRUE(shows(no.screen("loaded"), "Doc: LIST.TXT"));
    EXPECT_EQ(read_file(dir / "LIST.TXT").find('\r'), std::string::npos);
    EXPECT_EQ(read_file(dir / "LIST.TXT").find("\n\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "LIST.BAK"), "one\n\ntwo\n");

    write_file(dir / "LIST.TXT", "one\n\ntwo\n");
    RunResult esc =
        run({keys("2"), keys("LIST.TXT\r"), keys("\x1b"), gap_ms(100), snapshot("cancelled")});
    EXPECT_TRUE(shows(esc.screen("cancelled"), "Selection:"));
    EXPECT_FALSE(shows(esc.screen("cancelled"), question));
    EXPECT_FALSE(fs::exists(dir / "LIST.$$$")) << "the in-use marker is taken back";
    EXPECT_EQ(read_file(dir / "LIST.TXT"), "one\n\ntwo\n");
}

// Documents never raise the question: one the program saved (paragraphs,
// soft line ends, attribute bytes) and one paragraph of soft lines, no CR.
TEST_F(PlainImport, DocumentsOpenWithoutTheQuestion) {
    RunResult made =
        run({keys("2"), keys("MADE.DOC\r"), keys("y"), keys("first paragraph\rsecond one "),
             keys("\x1b"
                  "1"),
             keys("bold"),
             keys("\x1b"
                  "1"),
             keys(" text that runs on past the right margin of the "
                  "page so the layout ends its line softly\r"),
             keys(alt_x), keys("9")});
    const std::string saved = read_file(dir / "MADE.DOC");
    ASSERT_NE(saved.find("\r\n"), std::string::npos) << saved;
    ASSERT_NE(saved.find('\x88'), std::string::npos) << "a bold attribute byte";

    write_file(dir / "SOFT.DOC", "a paragraph of\nsoft lines with\nno hard return");
    for (const char* name : {"MADE.DOC", "SOFT.DOC", "LETTER.DOC"}) {
        RunResult res = run({keys("2"), keys(std::string(name) + "\r"), snapshot("opened"),
                             keys(alt_q), keys("y"), keys("9")});
        EXPECT_FALSE(shows(res.screen("opened"), question)) << name;
        EXPECT_TRUE(shows(res.screen("opened"), std::string("Doc: ") + name)) << name;
    }
}

} // namespace
