// Key codes, the Alt and Ctrl flags, folding, the push-back slot, message
// clearing and the screen frame around the hot keys.
#include <cstring>
#include <string>
#include <vector>

#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/shadow.h"
#include "ui/message.h"
#include "ui/ui_fixture.h"

namespace {

using namespace uitest;
using core::settings;

class KeyboardTest : public ConsoleTest {};

struct KeyCase {
    const char* name;
    std::vector<int> bytes; // what DOS function 06h delivers
    // For an extended key the code is the scan code with the high bit set: 0x10 gives 0x90. A scan
    // code that already has the bit keeps its value, so Alt-9 (0, 0x80) and the plain character
    // 0x80 share code 0x80 and only the Alt flag tells them apart.
    uint8_t code, alt, ctrl;
};

// Many rows sit in pairs on either side of a flag boundary: scan 0x19 raises Alt and 0x1A does
// not, 0x5D raises nothing and 0x5E raises Ctrl, 0x67 is still Ctrl and 0x68 is Alt, 0x83 is Alt
// and 0x84 is neither. The last three rows cover folding, where the result is 0x1D instead of the
// usual code.
const KeyCase key_cases[] = {
    {"letter", {'a'}, 'a', 0, 0},
    {"Enter", {0x0D}, 0x0D, 0, 0},
    {"Ctrl-Enter", {0x0A}, 0x0A, 0, 0},
    {"Alt-Q", {0, 0x10}, 0x90, 1, 0},
    {"Alt-P", {0, 0x19}, 0x99, 1, 0},
    {"scan 1Ah between the Alt rows", {0, 0x1A}, 0x9A, 0, 0},
    {"Alt-A", {0, 0x1E}, 0x9E, 1, 0},
    {"Alt-L", {0, 0x26}, 0xA6, 1, 0},
    {"Alt-M", {0, 0x32}, 0xB2, 1, 0},
    {"F1", {0, 0x3B}, 0xBB, 0, 0},
    {"Up", {0, 0x48}, 0xC8, 0, 0},
    {"Shift-F1", {0, 0x54}, 0xD4, 0, 0},
    {"Shift-F10", {0, 0x5D}, 0xDD, 0, 0},
    {"Ctrl-F1", {0, 0x5E}, 0xDE, 0, 1},
    {"Ctrl-F10", {0, 0x67}, 0xE7, 0, 1},
    {"Alt-F1", {0, 0x68}, 0xE8, 1, 0},
    {"Alt-F10", {0, 0x71}, 0xF1, 1, 0},
    {"Ctrl-PrtSc", {0, 0x72}, 0xF2, 0, 1},
    {"Ctrl-Home", {0, 0x77}, 0xF7, 0, 1},
    {"Alt-1", {0, 0x78}, 0xF8, 1, 0},
    {"Alt-8", {0, 0x7F}, 0xFF, 1, 0},
    {"Alt-9", {0, 0x80}, 0x80, 1, 0},
    {"Alt-=", {0, 0x83}, 0x83, 1, 0},
    {"Ctrl-PgUp", {0, 0x84}, 0x84, 0, 0},
    {"character 80h from the keypad", {0x80}, 0x80, 0, 0},
    {"character E1h from the keypad", {0xE1}, 0xE1, 0, 0},
    {"Shift-F5 folds onto Ctrl-]", {0, 0x58}, 0x1D, 0, 0},
    {"Ctrl-^ folds onto Ctrl-]", {0x1E}, 0x1D, 0, 0},
    {"Ctrl-]", {0x1D}, 0x1D, 0, 0},
};

TEST_F(KeyboardTest, CodesAndFlagsOfTheKeyTable) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        // Set both flags first: a key must clear what it does not raise.
        term::key_state.alt_flag = 1;
        term::key_state.ctrl_flag = 1;
        for (int b : c.bytes)
            script.bytes.push_back(b);
        EXPECT_EQ(term::get_key(), c.code);
        EXPECT_EQ(term::key_state.alt_flag, c.alt);
        EXPECT_EQ(term::key_state.ctrl_flag, c.ctrl);
        EXPECT_EQ(term::key_state.last_key, c.code);
        EXPECT_TRUE(keys_used());
    }
}

TEST_F(KeyboardTest, NoKeyLeavesTheStateAlone) {
    raw({0, 0x1E}); // Alt-A
    ASSERT_EQ(term::get_key(), 0x9E);
    raw({-1});
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(term::key_state.alt_flag, 1);
    EXPECT_EQ(term::key_state.ctrl_flag, 0);
    EXPECT_EQ(term::key_state.last_key, 0x9E);
    // Nothing at all waiting: the same.
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(term::key_state.last_key, 0x9E);
}

TEST_F(KeyboardTest, RawKeyReportsExtendedKeysWithTheirScanCode) {
    raw({0, 0x48, 'x', -1});
    // Both start at 9, a value no call here returns, so the expected zeros prove that raw_key
    // wrote them.
    uint8_t ch = 9, ext = 9;
    term::raw_key(ch, ext);
    // The scan code comes back as it was delivered; get_key would report the same key as 0xC8.
    EXPECT_EQ(ch, 0x48);
    EXPECT_EQ(ext, 1);
    term::raw_key(ch, ext);
    EXPECT_EQ(ch, 'x');
    EXPECT_EQ(ext, 0);
    term::raw_key(ch, ext);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(ext, 0);
}

TEST_F(KeyboardTest, KeyReadyKeepsTheKeyForOneReader) {
    raw({'k'});
    EXPECT_EQ(term::key_ready(), 1);
    EXPECT_EQ(term::key_ready(), 1);
    EXPECT_EQ(term::key_state.pending_key, 'k');
    EXPECT_TRUE(keys_used());
    // The reader takes the slot; the keyboard itself has nothing more.
    term::key_state.pending_key = 0;
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(term::key_ready(), 0);
    EXPECT_EQ(term::key_state.pending_key, 0);
}

TEST_F(KeyboardTest, WaitKeyGoesOnPastEmptyPolls) {
    // Three empty polls, then an extended key: 0x50 with the high bit set is the 0xD0 expected
    // below.
    raw({-1, -1, -1, 0, 0x50});
    EXPECT_EQ(term::wait_key(), 0xD0);
    EXPECT_TRUE(keys_used());
}

TEST_F(KeyboardTest, AKeyTakesTheMessageAwayBeforeItIsHandled) {
    ui::prompt("Document not found!");
    ASSERT_EQ(message(), "Document not found!");
    raw({-1});
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(message(), "Document not found!") << "an empty poll keeps the message";
    raw({'y'});
    EXPECT_EQ(term::get_key(), 'y');
    EXPECT_EQ(message(), "");
    EXPECT_EQ(settings.msg_shown, 0);
}

// A look-ahead parks the next key without acting on it; whoever reads next
// gets that key first, with its own flags, and only then does last_key
// change, the message go and a hot key run.
TEST_F(KeyboardTest, AParkedKeyIsTheNextKeyOfEveryReader) {
    raw({'a'});
    ASSERT_EQ(term::get_key(), 'a');
    ui::prompt("Document not found!");
    raw({0, 0x1E, 'b', 0x17}); // Alt-A, b, Ctrl-W (a hot key)
    EXPECT_EQ(term::key_ready(), 1);
    EXPECT_EQ(term::key_state.last_key, 'a');
    EXPECT_EQ(term::key_state.alt_flag, 0);
    EXPECT_EQ(message(), "Document not found!") << "a look-ahead leaves the message";
    EXPECT_EQ(term::wait_key(), 0x9E) << "the parked key comes before the ones behind it";
    EXPECT_EQ(term::key_state.alt_flag, 1);
    EXPECT_EQ(term::key_state.last_key, 0x9E);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(term::key_ready(), 1);
    EXPECT_EQ(term::key_state.alt_flag, 1) << "the parked b does not clear the flag yet";
    EXPECT_EQ(term::get_key(), 'b');
    EXPECT_EQ(term::key_state.alt_flag, 0);
    const ChildPrograms programs;
    EXPECT_EQ(term::key_ready(), 1);
    EXPECT_EQ(programs.ran(), "") << "a parked hot key waits for its reader";
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(programs.ran(), "copy -Q\n");
    EXPECT_EQ(term::key_state.last_key, 0x17);
}

// Hot keys: the real programs run (stand-ins named by exe_path and
// shell_path), and the screen comes back afterwards.
TEST_F(KeyboardTest, HotKeysRunBetweenASaveAndARestoreOfTheScreen) {
    const ChildPrograms programs;
    const std::vector<int> hot_keys[] = {{0x17}, {0x0F}, {0, 0x12}, {0, 0x2C}, {0, 0x55}};
    const uint8_t codes[] = {0x17, 0x0F, 0x92, 0xAC, 0xD5};
    const char* runs[] = {"copy -Q\n", "shell\n", "copy -Q\n", "shell\n", ""};
    settings.in_doc = 0; // Shift-F2 outside a document starts nothing
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(codes[i]);
        programs.forget();
        fill_pattern();
        uint8_t before[80 * 25 * 2];
        std::memcpy(before, term::video_mem, sizeof before);
        uint16_t free_before = platform::near_largest();
        for (int b : hot_keys[i])
            script.bytes.push_back(b);

        EXPECT_EQ(term::get_key(), 0);
        EXPECT_EQ(term::key_state.last_key, codes[i]);
        EXPECT_EQ(programs.ran(), runs[i]);
        EXPECT_EQ(std::memcmp(before, term::video_mem, sizeof before), 0)
            << "the screen is back after the program:\n"
            << screen_dump();
        EXPECT_EQ(platform::near_largest(), free_before) << "the save buffer is freed";
    }
}

// Shift-F2 outside a document starts nothing and says nothing; the next key
// is read as usual.
TEST_F(KeyboardTest, ShiftF2OutsideADocumentStartsNothing) {
    const ChildPrograms programs;
    settings.in_doc = 0;
    fill_pattern();
    uint8_t before[80 * 25 * 2];
    std::memcpy(before, term::video_mem, sizeof before);
    raw({0, 0x55, 'b'}); // Shift-F2
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(std::memcmp(before, term::video_mem, sizeof before), 0) << screen_dump();
    EXPECT_EQ(settings.msg_shown, 0);
    EXPECT_EQ(term::get_key(), 'b');
    EXPECT_EQ(programs.ran(), "");
}

TEST_F(KeyboardTest, TheWaitingCallerWritesOnWhereItWas) {
    const ChildPrograms programs;
    settings.cur_attr = 0x42;
    term::goto_cell(7, 9);
    uint16_t where = settings.vid_offset;
    raw({0x0F});
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(programs.ran(), "shell\n");
    EXPECT_EQ(settings.cur_attr, 0x42);
    EXPECT_EQ(settings.vid_offset, where);
}

TEST_F(KeyboardTest, HotKeyFrameCoversOnlyTheProgramsRows) {
    const ChildPrograms programs;
    app::set_window_top(3);
    ASSERT_EQ(settings.top_row, 3);
    fill_pattern();
    uint8_t before[80 * 25 * 2];
    std::memcpy(before, term::video_mem, sizeof before);
    // A program that cannot be started says so below top_row and waits for
    // a key: the rows above it are never cleared.
    settings.exe_path[0] = 0;
    std::string above = row_text(2);
    std::string during;
    script.on_key = [&] { during = row_text(2) + "|" + row_text(3); };
    raw({0x17, 'x'});
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(during, above + "|") << "rows above top_row stay";
    EXPECT_EQ(std::memcmp(before, term::video_mem, sizeof before), 0) << screen_dump();
}

TEST_F(KeyboardTest, NoHeapForTheSaveMeansNothingIsStarted) {
    const ChildPrograms programs;
    platform::near_heap_init(3000); // the 4001-byte save buffer cannot fit
    fill_pattern();
    raw({0, 0x2C}); // Alt-Z
    EXPECT_EQ(term::get_key(), 0);
    EXPECT_EQ(programs.ran(), "");
    EXPECT_EQ(trimmed(text_at(settings.msg_col, settings.msg_row, 40)),
              "No memory for saving window!");
    EXPECT_EQ(settings.msg_shown, 1);
    EXPECT_EQ(term::key_state.last_key, 0xAC);
}

// After a reload under the running readers each one ends as on Escape: a
// waiting reader gets Escape, one that empties the keyboard stops at a 0, a
// look-ahead sees Escape parked; nothing changes the message or last_key.
// Once the edit loop is back the keys come as before.
TEST_F(KeyboardTest, EndedReadersGetEscapeUntilTheEditLoopIsBack) {
    raw({'a', 'b'});
    EXPECT_EQ(term::get_key(), 'a');
    ui::prompt("Document not found!");
    term::end_readers();
    EXPECT_EQ(term::wait_key(), 0x1B);
    int drained = 0;
    while (term::get_key() != 0)
        ASSERT_LT(++drained, 3) << "a loop that empties the keyboard ends";
    EXPECT_EQ(term::key_ready(), 1);
    EXPECT_EQ(term::key_state.pending_key, 0x1B);
    EXPECT_EQ(term::wait_key(), 0x1B);
    EXPECT_EQ(term::key_state.last_key, 'a');
    EXPECT_EQ(message(), "Document not found!");
    term::end_readers_done();
    EXPECT_EQ(term::key_state.pending_key, 0);
    EXPECT_EQ(term::get_key(), 'b');
    EXPECT_EQ(message(), "");
}

// ANSI mode: the screen is erased with "\e[2J" before the program runs and
// redrawn from the shadow afterwards.
std::string ansi_out;
void catch_ansi(const char* s, std::size_t n) {
    ansi_out.append(s, n);
}

class AnsiKeyboardTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        settings.ansi_mode = 1;
        settings.mono = 1;
        ansi_out.clear();
        term::backend.ansi_sink = catch_ansi;
        ASSERT_EQ(term::alloc_shadow(), 1);
        term::clear_shadow();
        term::goto_cell(10, 5);
        term::put_str("shadowed words");
        term::goto_cell(7, 9);
        term::ansi_flush();
        ansi_out.clear();
    }
    void TearDown() override {
        term::ansi_flush();
        term::free_shadow();
        term::backend.ansi_sink = nullptr;
        KeyboardTest::TearDown();
    }
};

TEST_F(AnsiKeyboardTest, HotKeyErasesAndRedrawsFromTheShadow) {
    const ChildPrograms programs;
    raw({0x17});
    EXPECT_EQ(term::get_key(), 0);
    term::ansi_flush();
    EXPECT_EQ(programs.ran(), "copy -Q\n");
    EXPECT_EQ(ansi_out.rfind("\x1b[2J", 0), 0u) << "the screen is erased first";
    const std::size_t drawn = ansi_out.find("shadowed");
    EXPECT_NE(drawn, std::string::npos);
    EXPECT_NE(ansi_out.find("words", drawn), std::string::npos)
        << "the screen is repainted afterwards";
}

} // namespace
