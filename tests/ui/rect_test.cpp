// Screen rectangles: save buffers, blanking, frames, text and the box move.
#include <cstring>
#include <string>
#include <vector>

#include "platform/near_heap.h"
#include "ui/rect.h"
#include "ui/ui_fixture.h"

namespace {

using namespace uitest;
using core::settings;
namespace k = term::keys;

// Checks the rectangle routines by drawing into the simulated text screen and reading its cells
// back, two bytes a cell. Most cases first fill the screen with a letter pattern, so a cell that
// was wrongly written or wrongly left alone shows up. Rectangles give left, top, right and bottom
// with both ends included. The box-move cases queue keys before the call, let the routine read
// them from the scripted keyboard, and look at the screen through a hook that runs before a key
// byte is handed out. The buffer holding the cells under a box is a near-heap offset that the test
// itself frees.
class RectTest : public ConsoleTest {};

// Both edges count, so {30, 10, 50, 12} is 21 columns by 3 rows: 63 cells, 126 bytes, and one more
// makes 127. A single cell gives 3.
TEST_F(RectTest, SizeCountsTwoBytesACellAndOneMore) {
    struct {
        ui::rect r;
        uint16_t size;
    } cases[] = {
        {{30, 10, 50, 12}, 127}, // the 21 x 3 question box
        {{5, 5, 5, 5}, 3},
        {{0, 0, 79, 24}, 4001},
        {{0, 3, 79, 24}, 3521},
    };
    for (auto& c : cases)
        EXPECT_EQ(ui::rect_size(c.r), c.size) << c.r.left << "," << c.r.top;
}

TEST_F(RectTest, SaveCopiesCellsRowByRowAndRestoresThem) {
    fill_pattern();
    ui::rect r{3, 2, 5, 3};
    uint16_t buf = platform::near_alloc(ui::rect_size(r));
    ASSERT_NE(buf, 0);
    // Direction 0 copies the screen into the buffer; direction 1, used further down, copies the
    // buffer back.
    ui::rect_save(0, r, buf);
    const uint8_t* saved = platform::seg_ptr(buf);
    // Row 2 columns 3, 4, 5, then row 3: character then attribute.
    int at = 0;
    for (int row = 2; row <= 3; ++row)
        for (int col = 3; col <= 5; ++col, at += 2) {
            EXPECT_EQ(saved[at], char_at(col, row));
            EXPECT_EQ(saved[at + 1], attr_at(col, row));
        }

    uint8_t before[80 * 25 * 2];
    std::memcpy(before, term::video_mem, sizeof before);
    // Overwrites the characters and leaves the attributes. '#' is not in the letter pattern, so a
    // restored cell differs from one that was not, while attributes must equal the copy on the
    // whole screen.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            term::video_mem[(row * 80 + col) * 2] = '#';
    ui::rect_save(1, r, buf);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            bool inside = row >= 2 && row <= 3 && col >= 3 && col <= 5;
            EXPECT_EQ(char_at(col, row), inside ? before[(row * 80 + col) * 2] : '#')
                << col << "," << row;
            EXPECT_EQ(attr_at(col, row), before[(row * 80 + col) * 2 + 1]);
        }
    platform::near_free(buf);
}

// The rectangle {10, 5, 20, 8} drawn over the pattern, as rows 4 to 9 of
// columns 9 to 21: '.' the pattern left alone, ' ' a blank, others as drawn.
std::vector<std::string> picture(int col0 = 9, int row0 = 4, int cols = 13, int rows = 6) {
    std::vector<std::string> out;
    for (int row = row0; row < row0 + rows; ++row) {
        std::string s;
        for (int col = col0; col < col0 + cols; ++col) {
            uint8_t c = char_at(col, row);
            // The pattern consists of capital letters, so any capital counts as untouched. Frame
            // characters above 7Fh pass through char here and in the expected strings, so both
            // sides compare equal whatever the sign of char.
            s += c >= 'A' && c <= 'Z' ? '.' : char(c);
        }
        out.push_back(s);
    }
    return out;
}

TEST_F(RectTest, ClearAndBlankLeaveTheirEdges) {
    const ui::rect r{10, 5, 20, 8};
    fill_pattern();
    settings.cur_attr = 0x5E;
    // Clears the inside alone: for {10, 5, 20, 8} that is columns 11 to 19 of rows 6 and 7,
    // leaving a border one cell wide on all four sides.
    ui::rect_clear(r);
    EXPECT_EQ(picture(), (std::vector<std::string>{
                             ".............",
                             ".............",
                             "..         ..",
                             "..         ..",
                             ".............",
                             ".............",
                         }));
    // Pattern attributes run from 20h to 26h, so 5Eh can only come from the clear.
    EXPECT_EQ(attr_at(11, 6), 0x5E);

    fill_pattern();
    // Unlike the clear, this blanks the left, right and top edges too and spares just the bottom
    // row: columns 10 to 20 of rows 5 to 7.
    ui::rect_blank(r);
    EXPECT_EQ(picture(), (std::vector<std::string>{
                             ".............",
                             ".           .",
                             ".           .",
                             ".           .",
                             ".............",
                             ".............",
                         }));
}

TEST_F(RectTest, BlankOfAFullRowWritesEveryCell) {
    fill_pattern();
    // Row 12 is the bottom edge and keeps its pattern. An empty row_text means that all 80 cells
    // are spaces, including columns 0 and 79.
    ui::rect_blank(ui::rect{0, 10, 79, 12});
    EXPECT_EQ(row_text(10), "");
    EXPECT_EQ(row_text(11), "");
    EXPECT_NE(row_text(12), "");
}

TEST_F(RectTest, FramesInBothStylesAndPlainCharacters) {
    const ui::rect r{10, 5, 20, 8};
    struct Case {
        uint16_t style, plain;
        char tl, tr, bl, br, h, v;
    } cases[] = {
        {0, 0, char(0xDA), char(0xBF), char(0xC0), char(0xD9), char(0xC4), char(0xB3)},
        {1, 0, char(0xC9), char(0xBB), char(0xC8), char(0xBC), char(0xCD), char(0xBA)},
        {0, 1, '-', '-', '-', '-', '-', '|'},
        {1, 1, '-', '-', '-', '-', '-', '|'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style * 10 + c.plain);
        // Refilled on each pass, so the blank interior expected below must come from this frame
        // call and not from the one before.
        fill_pattern();
        settings.plain_chars = c.plain;
        settings.cur_attr = 0x4F;
        ui::rect_frame(r, c.style);
        // Between the corners at columns 10 and 20 lie 9 cells, for the horizontal line as well as
        // for the interior.
        std::string h(9, c.h), in(9, ' ');
        EXPECT_EQ(picture(), (std::vector<std::string>{
                                 ".............",
                                 std::string(".") + c.tl + h + c.tr + ".",
                                 std::string(".") + c.v + in + c.v + ".",
                                 std::string(".") + c.v + in + c.v + ".",
                                 std::string(".") + c.bl + h + c.br + ".",
                                 ".............",
                             }));
        EXPECT_EQ(attr_at(10, 5), 0x4F);
        EXPECT_EQ(attr_at(20, 8), 0x4F);
    }
}

TEST_F(RectTest, TextStandsAtItsOffsetInTheCurrentAttribute) {
    settings.cur_attr = 0x70;
    // The offset is column then row, counted from the top-left corner: 10 + 3 = 13 and 5 + 2 = 7.
    ui::rect_text(3, 2, ui::rect{10, 5, 40, 9}, "Save changes?");
    EXPECT_EQ(text_at(13, 7, 13), "Save changes?");
    EXPECT_EQ(attr_at(13, 7), 0x70);
    EXPECT_EQ(char_at(12, 7), ' ');
}

// Box moves: a box of the help box's size (61 x 12) drawn over the pattern, its cells saved in
// `under`.
class MoveTest : public RectTest {
  protected:
    void SetUp() override {
        // The base set-up must come first: it remakes the heap and fills the screen with spaces,
        // which would wipe the pattern.
        RectTest::SetUp();
        fill_pattern();
        std::memcpy(original, term::video_mem, sizeof original);
    }

    void place(ui::rect r) {
        box = r;
        under = platform::near_alloc(ui::rect_size(box));
        ASSERT_NE(under, 0);
        // The save has to precede the frame, which overwrites these cells.
        ui::rect_save(0, box, under);
        ui::rect_frame(box, 1);
    }

    // Every cell outside the box is as the pattern had it.
    void expect_outside_untouched() {
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                if (row >= box.top && row <= box.bottom && col >= box.left && col <= box.right)
                    continue;
                int at = (row * 80 + col) * 2;
                // Assertions that stop at the first difference keep one stray write from reporting
                // up to 2000 cells.
                ASSERT_EQ(term::video_mem[at], original[at]) << col << "," << row;
                ASSERT_EQ(term::video_mem[at + 1], original[at + 1]) << col << "," << row;
            }
    }

    // What `under` holds equals the pattern under the box.
    void expect_under_matches() {
        // The comparison uses the box's present position, so after a move it holds only if
        // rect_move refilled the buffer with the cells now covered. Characters alone are compared.
        const uint8_t* saved = platform::seg_ptr(under);
        int at = 0;
        for (int row = box.top; row <= box.bottom; ++row)
            for (int col = box.left; col <= box.right; ++col, at += 2)
                ASSERT_EQ(saved[at], original[(row * 80 + col) * 2]) << col << "," << row;
    }

    uint8_t original[80 * 25 * 2];
    ui::rect box{};
    uint16_t under = 0;
};

TEST_F(MoveTest, BoxMovesWithTheArrowsAndStopsAtTheEdges) {
    place(ui::rect{0, 11, 60, 22});
    // Left at the left edge, then down to the bottom and once more, right, up.
    keys({k::left, k::down, k::down, k::down, k::right, k::up, 'x'});
    struct Corner {
        int col, row;
        uint8_t ch;
    };
    std::vector<Corner> seen;
    script.on_key = [&] {
        // The box's top-left corner holds a frame character; find it.
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                // The pattern has no byte above 'Z', so these two values can only be a frame's
                // top-left corner, single or double.
                uint8_t c = char_at(col, row);
                if (c == 0xDA || c == 0xC9) seen.push_back({col, row, c});
            }
    };
    ui::rect_move(box, under);
    EXPECT_TRUE(keys_used());
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 61);
    EXPECT_EQ(box.top, 12);
    EXPECT_EQ(box.bottom, 23);

    // Seen before each key byte: the corner before the arrow was applied.
    std::vector<std::pair<int, int>> corners;
    // An arrow goes in as two bytes and the hook runs before both, so every second entry is one
    // key: 6 arrows and 'x' give 13 entries and 7 corners.
    for (size_t i = 0; i < seen.size(); i += 2)
        corners.push_back({seen[i].col, seen[i].row});
    std::vector<std::pair<int, int>> expect = {{0, 11}, {0, 11}, {0, 12}, {0, 13},
                                               {0, 13}, {1, 13}, {1, 12}};
    EXPECT_EQ(corners, expect);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].ch, 0xC9) << "double frame before the first arrow";
    // Entry 2 follows the refused left arrow, so the frame turns single even when the box has not
    // moved.
    EXPECT_EQ(seen[2].ch, 0xDA) << "single frame during the move";

    expect_outside_untouched();
    expect_under_matches();
    // The box stands double-framed and empty at its new place.
    EXPECT_EQ(char_at(1, 12), 0xC9);
    EXPECT_EQ(char_at(61, 23), 0xBC);
    // The interior is columns 2 to 60; blanks here show that the move picture is gone once the
    // move ends.
    for (int row = 13; row < 23; ++row)
        EXPECT_EQ(trimmed(text_at(2, row, 59)), "") << row;
    platform::near_free(under);
}

TEST_F(MoveTest, BoxStopsAtTheTopAndTheRightEdge) {
    // The box already touches row 0 and column 79, so both arrows must leave its coordinates as
    // they were.
    place(ui::rect{19, 0, 79, 11});
    keys({k::up, k::right, k::esc});
    ui::rect_move(box, under);
    EXPECT_EQ(box.left, 19);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 79);
    EXPECT_EQ(box.bottom, 11);
    expect_outside_untouched();
    expect_under_matches();
    platform::near_free(under);
}

TEST_F(MoveTest, MovePictureInBothCharacterSets) {
    for (uint16_t plain : {0, 1}) {
        SCOPED_TRACE(plain);
        fill_pattern();
        settings.plain_chars = plain;
        place(ui::rect{10, 2, 70, 13});
        std::vector<std::string> rows;
        // Drops the previous pass's bytes and its hook, which refers to a `rows` that no longer
        // exists. It must come before the new hook and key are set.
        script = Script{};
        script.on_key = [&] {
            rows.clear();
            for (int r = 0; r < 10; ++r)
                rows.push_back(trimmed(text_at(11, 2 + r, 59)));
        };
        // One ordinary key means one hook call, so `rows` shows the picture as it stands before
        // any arrow.
        keys({'q'});
        ui::rect_move(box, under);
        std::string v = plain ? "|" : "\xB3";
        std::string left = plain ? "<" : "\x11", right = plain ? ">" : "\x10";
        std::string up = plain ? "^" : "\x1E", down = plain ? "v" : "\x1F";
        // The vertical arm stands at column 11 + 28 = 39, over the O of MOVE, whose line begins
        // with the left arrow at column 35.
        std::string pad(28, ' ');
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[2], pad + up);
        EXPECT_EQ(rows[3], pad + v);
        EXPECT_EQ(rows[4], std::string(24, ' ') + left + "- MOVE -" + right);
        EXPECT_EQ(rows[5], pad + v);
        EXPECT_EQ(rows[6], pad + down);
        EXPECT_EQ(rows[8], std::string(8, ' ') + "Use the Arrow-Keys to Move the Window...");
        EXPECT_EQ(rows[9], std::string(13, ' ') + "Any other Key to End Move.");
        // Freed inside the loop because place() allocates anew on each pass and overwrites
        // `under`.
        platform::near_free(under);
    }
}

} // namespace
