// Search, replace and a moved paragraph in a real terminal (console mode):
// qe edits a document of three paragraphs in a tmux pane; the test reads the
// editing row as a person would, and at the end the saved file's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/newcomer_path.h"
#include "support/files.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

std::string without_column_0(const std::string& row) {
    size_t n = row.empty() ? 0 : 1;
    while (n < row.size() && (static_cast<unsigned char>(row[n]) & 0xC0) == 0x80)
        ++n;
    return row.substr(n);
}

// Polls the pane until every row shows its text (5 s at most). Column 0
// is left out: it shows the page-start marker on the first line of a page.
bool rows_show(test::Tmux& t, const std::vector<std::pair<int, std::string>>& rows) {
    for (int i = 0; i < 250; ++i) {
        const std::string s = t.capture();
        bool all = true;
        for (const auto& [r, text] : rows)
            all = all && without_column_0(newcomer::line_of(s, r)) == text;
        if (all) return true;
        usleep(20 * 1000);
    }
    return false;
}

// A text row as shown from column 1: the left margin is column 10, blanks
// show as "·".
std::string shown(const std::string& text) {
    std::string s(9, ' ');
    for (char c : text)
        s += c == ' ' ? std::string("·") : std::string(1, c);
    return s;
}

constexpr int edit_row = 21;

TEST(SearchTmux, SearchReplaceAndMoveAParagraph) {
    const fs::path dir = test::sample_dir("tmux-search");
    ASSERT_FALSE(dir.empty());
    struct Cleanup {
        fs::path d;
        ~Cleanup() { fs::remove_all(d); }
    } cleanup{dir};
    test::write_file(dir / "IN.DOC",
                     "The quick brown fox jumps over the lazy dog and keeps running "
                     "far beyond the edge of the line.\r\n"
                     "Second paragraph is short.\r\n"
                     "Third one here.\r\n");
    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + QE_BINARY + " -eIN.DOC", {"LANG=C.UTF-8"}));
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();

    // A letter at the start: "far" still ends the first line, its blank
    // standing right of the margin.
    t.send_text("X");
    ASSERT_TRUE(rows_show(
        t,
        {{edit_row, shown("XThe quick brown fox jumps over the lazy dog and keeps running far ")}}))
        << t.capture();

    // Forward to the third paragraph: the window follows.
    t.send_keys({"F8"});
    ASSERT_TRUE(t.wait_for("for:")) << t.capture();
    t.send_text("Third");
    t.send_keys({"F8"});
    ASSERT_TRUE(rows_show(t, {{edit_row - 1, shown("Second paragraph is short.¶")},
                              {edit_row, shown("Third one here.¶")}}))
        << t.capture();

    // Backward to "lazy" (the field offers "Third": Del empties it).
    t.send_keys({"F7"});
    ASSERT_TRUE(t.wait_for("for: Third")) << t.capture();
    t.send_keys({"Delete"});
    t.send_text("lazy");
    t.send_keys({"F7"});
    ASSERT_TRUE(rows_show(
        t,
        {{edit_row, shown("XThe quick brown fox jumps over the lazy dog and keeps running far ")}}))
        << t.capture();

    // "dog" becomes "small dog": the paragraph flows on into its second line.
    t.send_keys({"S-F8"});
    ASSERT_TRUE(t.wait_for("for: lazy")) << t.capture();
    t.send_keys({"Delete"});
    t.send_text("dog");
    t.send_keys({"S-F8"});
    ASSERT_TRUE(t.wait_for("and REPLACE by:")) << t.capture();
    t.send_text("small dog");
    t.send_keys({"S-F8"});
    ASSERT_TRUE(rows_show(
        t, {{edit_row, shown("XThe quick brown fox jumps over the lazy small dog and keeps ")}}))
        << t.capture();
    t.send_keys({"Down"});
    ASSERT_TRUE(rows_show(t, {{edit_row, shown("running far beyond the edge of the line.¶")}}))
        << t.capture();

    // The second paragraph, its hard return included, is moved to the end.
    t.send_keys({"Down", "Home", "M-m"});
    ASSERT_TRUE(t.wait_for("TEXT-BLOCK Beginning Marked: Mark End.")) << t.capture();
    t.send_keys({"F4", "M-m"});
    ASSERT_TRUE(t.wait_for("TEXT-BLOCK Function Complete.")) << t.capture();
    ASSERT_TRUE(rows_show(t, {{edit_row - 1, shown("running far beyond the edge of the line.¶")},
                              {edit_row, shown("Third one here.¶")}}))
        << t.capture();
    t.send_keys({"C-End"});
    ASSERT_TRUE(rows_show(t, {{edit_row, shown("◄")}})) << t.capture();
    t.send_keys({"M-i"});
    ASSERT_TRUE(t.wait_for("Insert of Auxiliary Document Complete.")) << t.capture();
    ASSERT_TRUE(rows_show(t, {{edit_row - 2, shown("Third one here.¶")},
                              {edit_row - 1, shown("Second paragraph is short.¶")},
                              {edit_row, shown("◄")}}))
        << t.capture();

    // Alt-X saves and ends the edit.
    t.send_keys({"M-x"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    EXPECT_EQ(test::read_file(dir / "IN.DOC"),
              "XThe quick brown fox jumps over the lazy small dog and keeps \n"
              "running far beyond the edge of the line.\r\n"
              "Third one here.\r\n"
              "Second paragraph is short.\r\n");
    EXPECT_EQ(test::read_file(dir / "CUTPASTE.AUX"), "Second paragraph is short.\r");
    t.send_text("9");
    EXPECT_TRUE(t.wait_exit()) << t.capture();
}

} // namespace
