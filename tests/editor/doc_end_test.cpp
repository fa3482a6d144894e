// Ctrl-End through the whole program: the walk to the end of the document
// leaves the screen, the cursor and the stored text exactly as the same walk
// taken one Down key at a time does (every row painted as it passes), for
// documents that fill the text store and ones that do not, with ruler lines,
// page breaks, centred lines and lines wider than the screen, in console and
// ANSI mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/prose_doc.h"

namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr uint8_t s_down = 0x50, s_ctrl_end = 0x75, s_alt_x = 0x2D;

// Format lines among the paragraphs: rulers (one with its right margin far
// beyond the screen, so that lines run on below the ruler), page breaks,
// centred lines, tabs and bold characters; it ends on a page break so the
// last line starts a page.
std::string mixed_doc() {
    std::string text;
    for (int n = 1; n <= 120; ++n) {
        switch (n % 10) {
        case 2: text += "\x0b----L---------T---------T-------------------R\r\n"; break;
        case 4:
            text += "\x0b"
                    "AP\r\n";
            break;
        case 5:
            text += "\x0b"
                    "Ccentred heading " +
                    std::to_string(n) + "\r\n";
            break;
        case 7:
            text += "\x0bL" + std::string(100, '-') + "R\r\n";
            text += std::string(prose) + prose + "\r\n";
            text += "\x0b----L-------------------------------------------------------R\r\n";
            break;
        default: break;
        }
        text += "Para " + std::to_string(n) +
                "\tbold: \x88w\x88o\x88r\x88"
                "d ";
        text += std::string(prose).substr(std::size_t(n * 11) % 150);
        text += "\r\n";
    }
    return text + "\x0b"
                  "AP\r\n\x1a";
}

struct EndCase {
    const char* name;
    std::string doc;
    bool ansi;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class DocEnd : public ::testing::TestWithParam<EndCase> {
  protected:
    void SetUp() override {
        dir = sample_dir("doc-end");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Edits IN.DOC holding doc, presses keys, takes the snapshot "at end",
    // saves with Alt-X and leaves; the saved file goes to saved.
    Screen walk(const std::vector<Step>& keys_pressed, std::string& saved) {
        write_file(dir / "IN.DOC", GetParam().doc);
        std::vector<std::string> args = {"qe", "-o", "-eIN.DOC"};
        if (GetParam().ansi) args.insert(args.begin() + 1, "-a");
        std::vector<Step> script = keys_pressed;
        // The walk looks at the keyboard once a line, and the idle work
        // (compaction, the fill gauge) waits its count of empty polls: the
        // snapshot waits until both are over.
        script.push_back(polls(50'000));
        script.push_back(snapshot("at end"));
        script.push_back(ext(s_alt_x));
        script.push_back(keys("9"));
        RunOptions o;
        o.before = app::install_hooks;
        o.timeout_s = 120;
        RunResult r = headless_run(args, dir.string(), script, o);
        EXPECT_EQ(r.status, 0) << r.labels();
        saved = read_file(dir / "IN.DOC");
        return r.screen("at end");
    }

    fs::path dir;
};

TEST_P(DocEnd, EndsAsTheWalkKeyByKey) {
    std::string direct_saved, stepped_saved;
    const Screen direct = walk({ext(s_ctrl_end)}, direct_saved);
    // One Down per line and more (the surplus ones beep on the last line),
    // then Ctrl-End from the last line, which only moves to its end.
    std::vector<Step> downs;
    const std::size_t lines = GetParam().doc.size() / 20 + 40;
    for (std::size_t i = 0; i < lines; ++i)
        downs.push_back(ext(s_down));
    downs.push_back(ext(s_ctrl_end));
    const Screen stepped = walk(downs, stepped_saved);

    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(direct.line(row), stepped.line(row)) << "row " << row;
        for (int col = 0; col < 80; ++col)
            EXPECT_EQ(direct.attr(row, col), stepped.attr(row, col))
                << "row " << row << ", column " << col;
        if (GetParam().ansi) {
            EXPECT_EQ(direct.shadow_line(row), stepped.shadow_line(row)) << "row " << row;
        }
    }
    EXPECT_EQ(direct.cursor_col, stepped.cursor_col);
    EXPECT_EQ(direct.cursor_row, stepped.cursor_row);
    EXPECT_EQ(direct_saved, stepped_saved);
    // In plain text the walk only adds soft line ends: without them the text
    // is as loaded (a file is written up to its end byte). Format lines also
    // take the rulers and page counts into their attribute bytes.
    const std::string& doc = GetParam().doc;
    if (doc.find('\x0b') == std::string::npos) {
        std::string text;
        for (char c : direct_saved)
            if (c != '\n' || (!text.empty() && text.back() == '\r')) text += c;
        EXPECT_EQ(text, doc.substr(0, doc.find('\x1a')));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocEnd,
    ::testing::Values(EndCase{"FullStoreConsole", prose_doc(48'000), false},
                      EndCase{"FullStoreAnsi", prose_doc(48'000), true},
                      EndCase{"HalfFullConsole", prose_doc(30'000), false},
                      EndCase{"HalfFullAnsi", prose_doc(30'000), true},
                      EndCase{"FormatLinesConsole", mixed_doc(), false},
                      EndCase{"FormatLinesAnsi", mixed_doc(), true},
                      EndCase{"ShortConsole", "One line.\r\nTwo lines.\r\n\x1a", false},
                      EndCase{"ShortAnsi", "One line.\r\nTwo lines.\r\n\x1a", true}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

} // namespace
