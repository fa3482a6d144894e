// The newcomer's path shared by the console-mode and ANSI-mode tests: the
// program runs in a private tmux pane in a copy of the sample directory, and
// the test reads the pane as a person would read the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/tmux.h"

namespace newcomer {

namespace fs = std::filesystem;

// The program under test; QE_TEST_BINARY may name another build of it.
inline std::string qe_binary() {
    const char* other = std::getenv("QE_TEST_BINARY");
    return other && *other ? other : QE_BINARY;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::string line_of(const std::string& screen, int row) {
    size_t at = 0;
    for (int r = 0; r < row && at != std::string::npos; ++r) {
        at = screen.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    return screen.substr(at, screen.find('\n', at) - at);
}

// Polls the pane until every row shows its text (5 s at most).
inline bool wait_rows(test::Tmux& t, const std::vector<std::pair<int, std::string>>& rows) {
    for (int i = 0; i < 250; ++i) {
        const std::string s = t.capture();
        bool all = true;
        for (const auto& [r, text] : rows)
            all = all && line_of(s, r) == text;
        if (all) return true;
        usleep(20 * 1000);
    }
    return false;
}

constexpr const char* para1 =
    "The quick brown fox jumps over the lazy dog and keeps running far beyond the edge of "
    "the line.";
constexpr const char* para2 = "Second paragraph is short.";
constexpr const char* para3 = "Third one here.";

// The editing line is row 21; the wrapped first paragraph shows as two rows.
constexpr int edit_row = 21;
constexpr const char* row1 =
    "          The·quick·brown·fox·jumps·over·the·lazy·dog·and·keeps·running·far·";

// The document as the layout and the file format make it: soft line ends
// (LF) after wrapped lines, CR LF after paragraphs, the attribute byte 88h
// (bold) before each bold character, nothing after the last line.
inline std::string expected_file() {
    return std::string("The quick brown fox jumps over the lazy dog and keeps running far \n"
                       "beyond the \x88"
                       "e\x88"
                       "d\x88"
                       "g\x88"
                       "e of the line.\r\n") +
           para2 + "\r\n" + para3;
}

inline void first_document(const std::string& mode) {
    char tmpl[] = "/tmp/qe-newcomer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::copy(fs::path(QE_SOURCE_DIR) / "sample", dir);
    struct Cleanup {
        fs::path d;
        ~Cleanup() { fs::remove_all(d); }
    } cleanup{dir};
    const bool ansi = !mode.empty();
    // The hard return and end glyphs of the two output modes.
    const std::string ret = ansi ? "■" : "¶", end = ansi ? "▒" : "◄";
    const std::string row2 = "          beyond·the·edge·of·the·line." + ret;
    const std::string row3 = "          Second·paragraph·is·short." + ret;
    const std::string last = "          Third·one·here." + end;

    test::Tmux t;
    ASSERT_TRUE(
        t.start("cd " + dir.string() + " && " + qe_binary() + " " + mode + "; echo $? > status.txt",
                {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();

    // 1: a new document; the editor opens untitled.
    t.send_text("1");
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
    EXPECT_NE(t.capture().find("Doc: [Untitled]"), std::string::npos);

    // The first paragraph wraps while it is typed.
    t.send_text(para1);
    ASSERT_TRUE(wait_rows(
        t, {{edit_row - 1, row1}, {edit_row, "          beyond·the·edge·of·the·line." + end}}))
        << t.capture();
    t.send_keys({"Enter"});
    t.send_text(para2);
    t.send_keys({"Enter"});
    t.send_text(para3);
    ASSERT_TRUE(wait_rows(
        t, {{edit_row - 3, row1}, {edit_row - 2, row2}, {edit_row - 1, row3}, {edit_row, last}}))
        << t.capture();

    // Up twice to the second row of the first paragraph, then its start and
    // one word right: Ctrl-T takes "the " away, F10 puts it back.
    t.send_keys({"Up", "Up", "Home", "C-Right"});
    ASSERT_TRUE(wait_rows(t, {{edit_row, row2}})) << t.capture();
    t.send_keys({"C-t"});
    ASSERT_TRUE(wait_rows(t, {{edit_row, "          beyond·edge·of·the·line." + ret}}))
        << t.capture();
    t.send_keys({"F10"});
    ASSERT_TRUE(wait_rows(t, {{edit_row, row2}})) << t.capture();

    // The cursor is on "edge": F5 switches bold on, four characters to the
    // right take it, F5 switches it off.
    t.send_keys({"F5", "Right", "Right", "Right", "Right", "F5"});
    // End of line and a word back; a page up reaches the document start,
    // whose first cell shows the page-start marker.
    t.send_keys({"F4", "C-Left", "PageUp"});
    const std::string first_tail = std::string(row1).substr(10);
    bool at_start = false;
    for (int i = 0; i < 250 && !at_start; ++i, usleep(20 * 1000)) {
        const std::string row = line_of(t.capture(), edit_row);
        at_start = row.size() > first_tail.size() &&
                   row.compare(row.size() - first_tail.size(), first_tail.size(), first_tail) == 0;
    }
    EXPECT_TRUE(at_start) << t.capture();
    // A page down and Ctrl-End: the last line is the editing line.
    t.send_keys({"PageDown", "C-End"});
    ASSERT_TRUE(wait_rows(t, {{edit_row, last}})) << t.capture();

    // End asks whether to save; the untitled document gets a name.
    t.send_keys({"End"});
    if (ansi) {
        ASSERT_TRUE(t.wait_for("SAVE Current Document on Disk?")) << t.capture();
    } else {
        ASSERT_TRUE(t.wait_for("Save document?")) << t.capture();
        EXPECT_NE(t.capture().find("╔═══════════════════╗"), std::string::npos);
    }
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("ENTER Name of Document:")) << t.capture();
    t.send_text("MEMO.DOC\r");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(read_file(dir / "MEMO.DOC"), expected_file());
    EXPECT_FALSE(fs::exists(dir / "MEMO.$$$"));

    // 2 and the name: the same text comes back, "edge" in bold.
    t.send_text("2");
    ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
    t.send_keys({"Delete"}); // the field offers the last name; empty it
    t.send_text("memo.doc\r");
    ASSERT_TRUE(t.wait_for("Doc: memo.doc")) << t.capture();
    t.send_keys({"C-End"});
    ASSERT_TRUE(wait_rows(
        t, {{edit_row - 3, row1}, {edit_row - 2, row2}, {edit_row - 1, row3}, {edit_row, last}}))
        << t.capture();
    // The editing line is painted with its attributes in both modes.
    t.send_keys({"Up", "Up"});
    ASSERT_TRUE(wait_rows(t, {{edit_row, row2}})) << t.capture();
    const std::string shown = line_of(t.capture(true), edit_row);
    EXPECT_TRUE(std::regex_search(shown, std::regex("\x1b\\[[0-9;]*(1|97)[0-9;]*medge")))
        << "edge is drawn bright: " << shown;
    EXPECT_TRUE(fs::exists(dir / "memo.$$$")) << "the document is marked in use while open";

    // Alt-Q, Y: back to the menu without saving.
    t.send_keys({"M-q"});
    ASSERT_TRUE(t.wait_for("QUIT editing WITHOUT saving Document? (Y/N):")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_FALSE(fs::exists(dir / "memo.$$$"));
    // The text was loaded but not saved in this edit: leaving asks first.
    t.send_text("9");
    ASSERT_TRUE(t.wait_for(ansi ? "ABANDON current document? (Y/N):" : "Abandon document?"))
        << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_exit()) << t.capture();
    // The shell keeps the status: tmux may learn it late under load.
    EXPECT_EQ(read_file(dir / "status.txt"), "0\n");
    EXPECT_EQ(read_file(dir / "MEMO.DOC"), expected_file());
    EXPECT_FALSE(fs::exists(dir / "MEMO.BAK"));
}

} // namespace newcomer
