// F8 through the whole program on documents that Ctrl-End can walk to the
// end of, at sizes up to the largest the text store loads: the search finds
// a word in the last line and needs no more room than the walk, in console
// and ANSI mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/prose_doc.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_f8 = 0x42, s_ctrl_end = 0x75;
constexpr int win_bottom = 21; // the editing row

// prose_doc of about size bytes with a word found nowhere else on a line of
// its own at the end.
std::string doc_with_last_word(std::size_t size) {
    std::string d = prose_doc(size);
    d.insert(d.size() - 1, "Zanzibar\r\n");
    return d;
}

// What the user sees after the keys: the rows of screen memory, or in ANSI
// mode those of a terminal emulator fed the program's output; and the cursor.
struct Seen {
    std::vector<std::string> rows;
    int cursor_row = 0, cursor_col = 0;
};

Seen run(const fs::path& dir, const std::string& doc, bool ansi,
         const std::vector<Step>& keys_pressed) {
    write_file(dir / "IN.DOC", doc);
    std::vector<std::string> args = {"qe", "-o", "-eIN.DOC"};
    if (ansi) args.insert(args.begin() + 1, "-a");
    std::vector<Step> script = keys_pressed;
    script.push_back(polls(50'000));
    script.push_back(snapshot("after"));
    RunOptions o;
    o.before = app::install_hooks;
    o.timeout_s = 120;
    RunResult r = headless_run(args, dir.string(), script, o);
    const Screen& s = r.screen("after");
    Seen seen;
    VtermScreen vt;
    if (ansi) vt.feed(std::string_view(r.out).substr(0, s.out_size));
    for (int i = 0; i < 25; ++i)
        seen.rows.push_back(ansi ? vt.row_text(i) : s.line(i));
    seen.cursor_row = ansi ? vt.cursor_row() : s.cursor_row;
    seen.cursor_col = ansi ? vt.cursor_col() : s.cursor_col;
    return seen;
}

// The page and line counter's figures, from the row below its heading.
struct Count {
    int page = -1, line = -1;
};
Count counter(const std::string& row) {
    Count c;
    std::sscanf(row.c_str(), "%d %d", &c.page, &c.line);
    return c;
}

bool any_row_holds(const Seen& s, const char* text) {
    for (const std::string& r : s.rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

TEST(SearchRoom, FindsTheLastWordWhereverTheWalkReachesTheEnd) {
    fs::path dir = sample_dir("search-room");
    ASSERT_FALSE(dir.empty());
    // Half full, full to the byte the store had room for before the soft
    // line ends, and beyond it to the largest document that loads (the ANSI
    // shadow screen takes its room from the same heap).
    const std::size_t console_sizes[] = {30'000, 57'800, 58'300};
    const std::size_t ansi_sizes[] = {30'000, 51'800, 52'250};
    for (bool ansi : {false, true})
        for (std::size_t size : ansi ? ansi_sizes : console_sizes) {
            SCOPED_TRACE((ansi ? "ANSI, " : "console, ") + std::to_string(size) + " bytes");
            const std::string doc = doc_with_last_word(size);
            const Seen walk = run(dir, doc, ansi, {ext(s_ctrl_end)});
            // The walk ends on the empty line after the word's.
            ASSERT_EQ(walk.rows[win_bottom - 1].find("Zanzibar"), std::size_t(10));
            const Seen find = run(dir, doc, ansi, {ext(s_f8), keys("Zanzibar"), ext(s_f8)});
            EXPECT_FALSE(any_row_holds(find, "Text buffer full"));
            EXPECT_FALSE(any_row_holds(find, "NOT Found"));
            EXPECT_EQ(find.rows[win_bottom].find("Zanzibar"), std::size_t(10));
            EXPECT_EQ(find.cursor_row, win_bottom);
            EXPECT_EQ(find.cursor_col, 10);
            // The word's line is the one above the walk's end line.
            const Count w = counter(walk.rows[2]), f = counter(find.rows[2]);
            EXPECT_GT(f.page, 1);
            EXPECT_EQ(w.page, f.page);
            EXPECT_EQ(w.line, f.line + 1);
        }
    fs::remove_all(dir);
}

} // namespace
