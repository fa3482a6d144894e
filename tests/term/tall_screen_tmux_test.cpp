// The screen as tall as the terminal, in console mode and in ANSI mode (-a),
// through tmux: the text window takes every row between the status rows at
// the top and the rule, ruler and attribute prompt at the bottom; the same
// keys give the same document at every height; a resize while editing keeps
// every typed key and leaves the screen a fresh start at that size would
// show.
#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/newcomer_path.h"
#include "support/files.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

using newcomer::line_of;

bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// The document's text without soft line ends (an LF not after a CR).
std::string without_soft_ends(const std::string& doc) {
    std::string t;
    for (size_t i = 0; i < doc.size(); ++i)
        if (doc[i] != '\n' || (i > 0 && doc[i - 1] == '\r')) t += doc[i];
    return t;
}

// "Line 01" ... "Line 70", each its own paragraph.
std::string numbered_lines() {
    std::string doc;
    for (int i = 1; i <= 70; ++i)
        doc += std::string("Line ") + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return doc;
}

std::string line_name(int i) {
    return std::string("Line ") + (i < 10 ? "0" : "") + std::to_string(i);
}

// One paragraph of 400 numbered words, which wraps over many rows.
std::string long_paragraph() {
    std::string p;
    for (int i = 1; i <= 400; ++i) {
        char w[8];
        std::snprintf(w, sizeof w, "w%03d", i);
        p += std::string(i > 1 ? " " : "") + w;
    }
    return p + "\r\n";
}

struct Size {
    int cols, rows;
};

// The tests run in each output mode: the mode's option ("" or " -a").
class TallScreenTmux : public ::testing::TestWithParam<const char*> {
  protected:
    std::string qe() const { return std::string(QE_BINARY) + GetParam(); }
    std::string start_line(const fs::path& dir, const std::string& doc) const {
        return "cd " + dir.string() + " && " + qe() + " -o -e" + doc +
               "; echo DONE-$?; exec sleep 120";
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, TallScreenTmux, ::testing::Values("", " -a"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(*i.param ? "Ansi" : "Console");
                         });

TEST_P(TallScreenTmux, TheWindowFillsTheHeight) {
    const fs::path dir = test::sample_dir("tall-fill");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "LINES.DOC", numbered_lines());
    for (const Size sz : {Size{80, 25}, Size{120, 40}, Size{80, 50}}) {
        SCOPED_TRACE(std::to_string(sz.cols) + "x" + std::to_string(sz.rows));
        test::Tmux t;
        ASSERT_TRUE(t.start(start_line(dir, "LINES.DOC"), {"LANG=C.UTF-8"}, sz.cols, sz.rows));
        ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
        std::vector<std::string> downs(45, "Down");
        t.send_keys(downs);
        // The editing row (rows - 4) shows Line 46, each row above the line
        // before, up to the first text row (4); below: rule, ruler, prompt.
        const int edit_row = sz.rows - 4;
        ASSERT_TRUE(t.wait_until([&](const std::string& s) {
            return contains(line_of(s, edit_row), "Line\xc2\xb7"
                                                  "46");
        })) << t.capture();
        const std::string s = t.capture();
        for (int r = 4; r <= edit_row; ++r) {
            std::string want = line_name(46 - (edit_row - r));
            want.replace(4, 1, "\xc2\xb7"); // a blank shows as a middle dot
            EXPECT_TRUE(contains(line_of(s, r), want)) << "row " << r << "\n" << s;
        }
        EXPECT_TRUE(contains(line_of(s, 0), "Doc: LINES.DOC")) << s;
        EXPECT_TRUE(contains(line_of(s, sz.rows - 3), "\xe2\x94\x80\xe2\x94\x80")) << s;
        EXPECT_TRUE(contains(line_of(s, sz.rows - 1), "Use 'ALT' with Digit")) << s;
        EXPECT_EQ(line_of(s, sz.rows - 1).size(),
                  line_of(s, sz.rows - 1).find_last_not_of(' ') + 1);
        t.send_keys({"M-q"});
        ASSERT_TRUE(t.wait_for("WITHOUT saving")) << t.capture();
        t.send_text("y");
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        t.send_text("9");
        // Console mode asks in a box, ANSI mode on the menu's line.
        ASSERT_TRUE(t.wait_until([](const std::string& shown) {
            return contains(shown, "Abandon document?") ||
                   contains(shown, "ABANDON current document?");
        })) << t.capture();
        t.send_text("y");
        ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    }
    fs::remove_all(dir);
}

// --fixed-rows keeps the screen of 25 rows in a taller terminal.
TEST_P(TallScreenTmux, FixedRowsKeepsTwentyFiveRows) {
    const fs::path dir = test::sample_dir("tall-fixed");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "LINES.DOC", numbered_lines());
    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + qe() + " --fixed-rows -o -eLINES.DOC",
                        {"LANG=C.UTF-8"}, 120, 40));
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
    t.send_keys({"Down", "Down"});
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 21), "Line\xc2\xb7"
                                        "03");
    })) << t.capture();
    const std::string s = t.capture();
    EXPECT_TRUE(contains(line_of(s, 24), "Use 'ALT' with Digit")) << s;
    for (int r = 25; r < 40; ++r)
        EXPECT_EQ(line_of(s, r), "") << "row " << r << "\n" << s;
    std::error_code gone;
    fs::remove_all(dir, gone);
}

// A resize at the menu: the menu is drawn again in its place, and the edit
// started from it has the new height; back at the menu, rows below 25 are
// blank.
TEST_P(TallScreenTmux, AResizeAtTheMenuGivesTheNextEditItsHeight) {
    const fs::path dir = test::sample_dir("tall-menu");
    ASSERT_FALSE(dir.empty());
    test::write_file(dir / "LINES.DOC", numbered_lines());
    test::Tmux t;
    ASSERT_TRUE(t.start("cd " + dir.string() + " && " + qe() + " -o; echo DONE-$?; exec sleep 120",
                        {"LANG=C.UTF-8"}, 80, 25));
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.resize(100, 33);
    ASSERT_TRUE(t.wait_for("2 EDIT an existing document")) << t.capture();
    t.send_text("2");
    ASSERT_TRUE(t.wait_for("Name Of Document to Edit:")) << t.capture();
    t.send_text("LINES.DOC\r");
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 32), "Use 'ALT' with Digit") &&
               contains(line_of(s, 29), "Line\xc2\xb7"
                                        "01");
    })) << t.capture();
    t.send_keys({"M-x"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    const std::string s = t.capture();
    for (int r = 25; r < 33; ++r)
        EXPECT_EQ(line_of(s, r), "") << "row " << r << "\n" << s;
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    std::error_code gone;
    fs::remove_all(dir, gone);
}

// Typing, movement, search, a block moved, and printing to disk: the files
// the same keys leave are the same at 25 rows and in taller terminals.
// (PgUp and PgDn move by the window's height, which grows with the terminal.)
TEST_P(TallScreenTmux, TheSameKeysGiveTheSameDocumentAtEveryHeight) {
    std::map<std::string, std::vector<std::string>> files; // size -> IN.DOC, CUTPASTE.AUX, IN.PRN
    for (const Size sz : {Size{80, 25}, Size{120, 40}, Size{80, 50}}) {
        const std::string name = std::to_string(sz.cols) + "x" + std::to_string(sz.rows);
        SCOPED_TRACE(name);
        const fs::path dir = test::sample_dir("tall-same");
        ASSERT_FALSE(dir.empty());
        test::write_file(dir / "IN.DOC", long_paragraph() + numbered_lines());
        test::Tmux t;
        ASSERT_TRUE(t.start(start_line(dir, "IN.DOC"), {"LANG=C.UTF-8"}, sz.cols, sz.rows));
        ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
        t.send_text("X");
        t.send_keys({"Down", "Down", "Right", "Right", "Right"});
        t.send_text("Y ");
        t.send_keys({"F8"});
        ASSERT_TRUE(t.wait_for("for:")) << t.capture();
        t.send_text("w250");
        t.send_keys({"F8"});
        ASSERT_TRUE(t.wait_for("for: w250", 5000, true)) << t.capture();
        t.send_text("Z ");
        t.send_keys({"F8"});
        ASSERT_TRUE(t.wait_for("for: w250")) << t.capture();
        t.send_keys({"Delete"});
        t.send_text("Line 30");
        t.send_keys({"F8"});
        ASSERT_TRUE(t.wait_for("for: Line", 5000, true)) << t.capture();
        t.send_keys({"Home", "M-m"});
        ASSERT_TRUE(t.wait_for("TEXT-BLOCK Beginning Marked: Mark End.")) << t.capture();
        t.send_keys({"Down", "Down", "Down", "M-m"});
        ASSERT_TRUE(t.wait_for("TEXT-BLOCK Function Complete.")) << t.capture();
        t.send_keys({"C-End"});
        t.send_keys({"M-i"});
        ASSERT_TRUE(t.wait_for("Insert of Auxiliary Document Complete.")) << t.capture();
        t.send_keys(std::vector<std::string>(20, "Up")); // PgUp would move by the window
        t.send_text("Q");
        t.send_keys({"M-x"});
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        t.send_text("3");
        for (const auto& [label, keys] : std::vector<std::pair<std::string, std::string>>{
                 {"Name of Document to Print:", "\r"}, // the edited one is offered
                 {"Enter Number of Copies:", "\r"},
                 {"Enter Beginning Page Number:", "\r"},
                 {"Enter Ending    Page Number:", "\r"},
                 {"Stop after Each Page? (Y/N):", "N"},
                 {"Print to Display? (Y/N):", "N"},
                 {"Print to Disk? (Y/N):", "Y"},
                 {"ENTER Name of print Document:", "IN.PRN\r"},
                 {"pages written to IN.PRN", " "}}) {
            ASSERT_TRUE(t.wait_for(label)) << t.capture();
            t.send_text(keys);
        }
        ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
        t.send_text("9");
        ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
        files[name] = {test::read_file(dir / "IN.DOC"), test::read_file(dir / "CUTPASTE.AUX"),
                       test::read_file(dir / "IN.PRN")};
        // What was typed is where it was typed.
        const std::string doc = without_soft_ends(files[name][0]);
        EXPECT_EQ(doc.rfind("Xw001 w002", 0), 0u) << doc.substr(0, 80);
        EXPECT_TRUE(contains(doc, "Z w250")) << doc;
        EXPECT_TRUE(contains(files[name][1], "Line 30\r")) << files[name][1];
        EXPECT_FALSE(files[name][2].empty());
        std::error_code gone;
        fs::remove_all(dir, gone);
    }
    ASSERT_EQ(files.size(), 3u);
    for (const auto& [name, f] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f[0], files["80x25"][0]) << "IN.DOC";
        EXPECT_EQ(f[1], files["80x25"][1]) << "CUTPASTE.AUX";
        EXPECT_EQ(f[2], files["80x25"][2]) << "IN.PRN";
    }
}

// The screen apart from the fill gauge (columns 35-39 of row 0), which
// counts the store's blocks: an edited store holds more than a loaded one.
std::string without_gauge(const std::string& screen) {
    std::string s = screen;
    const size_t end = s.find('\n');
    if (end != std::string::npos && end > 35) s.replace(35, std::min<size_t>(5, end - 35), "#####");
    return s;
}

// Mid-paragraph, 120x40 to 80x25 and back, then below 80x25 and back: every
// key typed stays, and each screen equals a fresh start at that size
// brought to the same place.
TEST_P(TallScreenTmux, AResizeWhileEditingKeepsTheKeysAndLaysTheWindowOutAgain) {
    const fs::path dir = test::sample_dir("tall-resize");
    ASSERT_FALSE(dir.empty());
    const std::string para = long_paragraph();
    test::write_file(dir / "P.DOC", para);
    test::Tmux t;
    ASSERT_TRUE(t.start(start_line(dir, "P.DOC"), {"LANG=C.UTF-8"}, 120, 40));
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
    auto search = [](test::Tmux& tm, const std::string& what) {
        tm.send_keys({"F8"});
        ASSERT_TRUE(tm.wait_for("for:")) << tm.capture();
        tm.send_keys({"Delete"});
        tm.send_text(what);
        tm.send_keys({"F8"});
        ASSERT_TRUE(tm.wait_for("for: ", 5000, true)) << tm.capture();
    };
    search(t, "w300");
    t.send_text("abc");
    ASSERT_TRUE(t.wait_for("abcw300")) << t.capture();
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 24), "Use 'ALT' with Digit") && contains(s, "abcw300");
    })) << t.capture();
    usleep(300 * 1000);
    const std::string at_25 = t.capture();
    t.send_text("def");
    ASSERT_TRUE(t.wait_for("abcdefw300")) << t.capture();
    t.resize(120, 40);
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 39), "Use 'ALT' with Digit") && contains(s, "abcdefw300");
    })) << t.capture();
    t.send_text("ghi");
    ASSERT_TRUE(t.wait_for("abcdefghiw300")) << t.capture();
    // Too small: the notice, and keys typed meanwhile still count.
    t.resize(70, 20);
    ASSERT_TRUE(t.wait_for("needs a terminal of at least 80 x 25")) << t.capture();
    t.send_text("jkl");
    usleep(200 * 1000);
    t.resize(120, 40);
    ASSERT_TRUE(t.wait_for("abcdefghijklw300")) << t.capture();
    usleep(300 * 1000);
    const std::string at_40 = t.capture();
    t.send_keys({"M-x"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();
    std::string want = para;
    want.replace(want.find("w300"), 0, "abcdefghijkl");
    EXPECT_EQ(without_soft_ends(test::read_file(dir / "P.DOC")), want);

    // Fresh starts on the text as it was (the saved file; for 80x25 the same
    // text with "abc" only, in a directory of its own), the cursor brought to
    // the same place.
    const fs::path dir_25 = dir / "at25";
    fs::create_directory(dir_25);
    for (const char* f : {"QE.PAR", "HELP0101.TXT", "HELP0201.TXT", "HELP0301.TXT"})
        fs::copy_file(dir / f, dir_25 / f);
    std::string text_25 = para;
    text_25.replace(text_25.find("w300"), 0, "abc");
    test::write_file(dir_25 / "P.DOC", text_25);
    struct Fresh {
        fs::path where;
        int cols, rows;
        const char* find;
        int rights;
        const std::string& seen;
    } fresh[] = {{dir, 120, 40, "abcdefghijklw300", 12, at_40},
                 {dir_25, 80, 25, "abcw300", 3, at_25}};
    for (const Fresh& f : fresh) {
        SCOPED_TRACE(std::to_string(f.cols) + "x" + std::to_string(f.rows));
        test::Tmux u;
        ASSERT_TRUE(u.start(start_line(f.where, "P.DOC"), {"LANG=C.UTF-8"}, f.cols, f.rows));
        ASSERT_TRUE(u.wait_for("Use ALT/H for Help!")) << u.capture();
        search(u, f.find);
        u.send_keys(std::vector<std::string>(f.rights, "Right"));
        ASSERT_TRUE(u.wait_until([&](const std::string& s) {
            return without_gauge(s) == without_gauge(f.seen);
        })) << "fresh:\n"
            << u.capture() << "\nresized:\n"
            << f.seen;
        // Rows shifted by inserting cells push nothing past the 80 columns.
        std::istringstream rows(u.capture());
        for (std::string row; std::getline(rows, row);) {
            std::size_t cells = 0, past = 0;
            for (unsigned char c : row)
                if ((c & 0xC0) != 0x80 && ++cells > 80 && c != ' ') ++past;
            EXPECT_EQ(past, 0u) << row;
        }
    }
    std::error_code gone;
    fs::remove_all(dir, gone);
}

// At 120x40, what covers the editor's screen gives it back whole: a help
// screen and the shell leave the screen as it was, and the spelling
// checker's reload shows what a fresh start on the checked document shows.
TEST_P(TallScreenTmux, HelpTheShellAndTheCheckerGiveTheTallScreenBack) {
    const fs::path dir = test::sample_dir("tall-cover");
    ASSERT_FALSE(dir.empty());
    std::string doc;
    for (int i = 1; i <= 70; ++i)
        doc += line_name(i) + " speling\r\n";
    test::write_file(dir / "LINES.DOC", doc);
    const std::vector<std::string> env = {"LANG=C.UTF-8", "SHELL=/bin/sh"};
    auto settled = [](test::Tmux& tm) {
        usleep(300 * 1000);
        return tm.capture();
    };
    test::Tmux t;
    ASSERT_TRUE(t.start(start_line(dir, "LINES.DOC"), env, 120, 40));
    ASSERT_TRUE(t.wait_for("Use ALT/H for Help!")) << t.capture();
    t.send_keys(std::vector<std::string>(45, "Down"));
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 36), "Line\xc2\xb7"
                                        "46");
    })) << t.capture();
    const std::string before = settled(t);
    auto back_as_before = [&](const char* what) {
        EXPECT_TRUE(t.wait_until([&](const std::string& s) { return s == before; }))
            << what << ":\n"
            << t.capture() << "\nnot\n"
            << before;
    };

    t.send_keys({"M-h"});
    ASSERT_TRUE(t.wait_for("Would you like some")) << t.capture();
    t.send_text("y");
    ASSERT_TRUE(t.wait_for("MOVING AROUND")) << t.capture();
    t.send_keys({"Escape"});
    back_as_before("after the help");

    t.send_keys({"M-z"});
    ASSERT_TRUE(t.wait_for("Type \"exit\" to return to Quorvel...")) << t.capture();
    t.send_text("exit\r");
    back_as_before("after the shell");

    t.send_keys({"S-F2"});
    for (const auto& [label, answer] : std::vector<std::pair<std::string, std::string>>{
             {"Not in the dictionary: speling", "a"}, // skip all
             {"Spelling check complete: 0 words replaced.", "x"}}) {
        ASSERT_TRUE(t.wait_for(label)) << t.capture();
        t.send_text(answer);
    }
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
        return contains(line_of(s, 36), "Line\xc2\xb7"
                                        "01") &&
               contains(line_of(s, 39), "Use 'ALT' with Digit");
    })) << t.capture();
    const std::string reloaded = settled(t);
    t.send_keys({"M-x"});
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture();
    t.send_text("9");
    ASSERT_TRUE(t.wait_for("DONE-0")) << t.capture();

    test::Tmux u;
    ASSERT_TRUE(u.start(start_line(dir, "LINES.DOC"), env, 120, 40));
    ASSERT_TRUE(u.wait_for("Use ALT/H for Help!")) << u.capture();
    EXPECT_TRUE(u.wait_until([&](const std::string& s) {
        return without_gauge(s) == without_gauge(reloaded);
    })) << "fresh:\n"
        << u.capture() << "\nreloaded:\n"
        << reloaded;
    std::error_code gone;
    fs::remove_all(dir, gone);
}

} // namespace
