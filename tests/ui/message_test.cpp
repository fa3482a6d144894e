// The message line and the field editor: key scripts against the text they
// leave, the messages they raise, and the cells the field shows.
#include <string>
#include <vector>

#include "support/vterm_screen.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/shadow.h"
#include "ui/message.h"
#include "ui/ui_fixture.h"

namespace {

using namespace uitest;
using core::settings;
namespace k = term::keys;

class MessageTest : public ConsoleTest {};

// Besides the text, two things that belong to the caller are checked: the attribute and the place
// in screen memory are set by hand first and must read the same once prompt returns.
TEST_F(MessageTest, PromptWritesInTheMessageClassAndKeepsTheCallersPlace) {
    settings.cur_attr = 0x42;
    term::goto_cell(5, 10);
    uint16_t where = settings.vid_offset;
    ui::prompt("Document not found!");
    EXPECT_EQ(message(), "Document not found!");
    EXPECT_EQ(settings.msg_shown, 1);
    // "Document not found!" has 19 characters, so the 21 blank cells behind it must carry the
    // message class too.
    for (int c = 0; c < 40; ++c)
        EXPECT_EQ(attr_at(settings.msg_col + c, settings.msg_row), cls(5)) << "cell " << c;
    EXPECT_EQ(settings.cur_attr, 0x42);
    EXPECT_EQ(settings.vid_offset, where);

    // A shorter message blanks the rest of the 40 cells.
    ui::prompt("OK");
    EXPECT_EQ(message(), "OK");
    // A longer one runs on past them.
    std::string longer(50, 'x');
    ui::prompt(longer.c_str());
    EXPECT_EQ(trimmed(text_at(settings.msg_col, settings.msg_row, 60)), longer);
    // But never onto the frame's right side (column 79) nor the next row:
    // the start and the end of a longer one show, "..." between.
    std::string longest = std::string(40, 'y') + std::string(30, 'z');
    // The 70 characters are cut to 30 + 3 + 30 = 63. From msg_col, 16 in this fixture, they end at
    // column 78. The 64 cells read back take in column 79 as well, so a stray character there
    // fails the comparison.
    ui::prompt(longest.c_str());
    EXPECT_EQ(trimmed(text_at(settings.msg_col, settings.msg_row, 64)),
              std::string(30, 'y') + "..." + std::string(30, 'z'));
    EXPECT_NE(text_at(79, settings.msg_row, 1), "y");
    EXPECT_EQ(trimmed(text_at(0, uint16_t(settings.msg_row + 1), 80)).find('y'), std::string::npos);
}

TEST_F(MessageTest, AShorterMessageReplacesALongerOneEntirely) {
    // At 55 characters the text runs 15 cells past the 40 that a short message blanks, so "OK" has
    // to wipe those as well. message() reads to the end of the row, where a leftover x would show.
    std::string longer(55, 'x');
    ui::prompt(longer.c_str());
    ui::prompt("OK");
    EXPECT_EQ(message(), "OK");
    ui::clear_msg();
    EXPECT_EQ(message(), "");
}

// What clear_msg leaves depends on in_doc: blanks outside a document, the frame's rule inside one.
// The rule is drawn with 0xCD or, when plain_chars is set, with '_'.
TEST_F(MessageTest, ClearMsgBlanksOrRedrawsTheFrameRule) {
    struct Case {
        uint8_t in_doc;
        uint16_t plain;
        std::string expect; // 60 cells from msg_col
    } cases[] = {
        {0, 0, std::string(60, ' ')},
        {1, 0, std::string(60, char(0xCD))},
        {1, 1, std::string(60, '_')},
    };
    for (const Case& c : cases) {
        // Gives 0, 10 and 11 for the three rows, which tells them apart in a failure.
        SCOPED_TRACE(int(c.in_doc) * 10 + c.plain);
        std::string longer(60, 'x');
        ui::prompt(longer.c_str());
        // Set between the two calls: prompt still ran under the flags of the row before, so the
        // flags in force at clearing time decide what is drawn.
        settings.in_doc = c.in_doc;
        settings.plain_chars = c.plain;
        settings.cur_attr = 0x42;
        term::goto_cell(1, 20);
        uint16_t where = settings.vid_offset;
        ui::clear_msg();
        EXPECT_EQ(text_at(settings.msg_col, settings.msg_row, 60), c.expect);
        EXPECT_EQ(attr_at(settings.msg_col, settings.msg_row), cls(0));
        EXPECT_EQ(settings.msg_shown, 0);
        EXPECT_EQ(settings.cur_attr, 0x42);
        EXPECT_EQ(settings.vid_offset, where);
    }
}

// Field cases: the first cell of every field is (10, input_row).
constexpr int field_col = 10;

// One field run: the keys (T types `typed`), then the result, the buffer,
// the number of beeps and the last message shown while the keys came. The
// field is a name field (Enter, 20h-7Ah, show_full) unless the row says more.
struct FieldCase {
    const char* name;
    const char* initial;
    // Both the cells on screen and the most characters the field holds: "ABCDEFGH" in a field of 4
    // comes back as "ABCD".
    uint16_t width;
    std::vector<int> script;
    const char* typed;
    // 1 when the terminator ended the field, 0 when Esc did; after Esc the buffer must still hold
    // the initial text.
    uint16_t result;
    std::string text;
    int beeps;
    // Taken from script.messages, which scripted_key fills when a key is taken while a message
    // stands. A message raised by the very last key would not get in, so a row that expects one
    // needs a further key behind it.
    std::string last_message;
    // Aggregate initialisation goes in order, so a row that changes a later one of these must
    // spell out those before it: the number fields repeat k::enter to reach '0' and '9'.
    uint16_t terminator = k::enter, low = 0x20, high = 0x7A, show_full = 1;
};

// Stands in a script for "type the whole of `typed` here". Key codes are unsigned, so -1 cannot
// clash with one. It may come twice: T, Enter, T with "A" gives "A\rA" in the search field.
constexpr int T = -1;
// 0x7A is 'z', which makes '{' (0x7B) the first character above the range; the scripts use it to
// raise the invalid-character message.
constexpr uint16_t name_low = 0x20, name_high = 0x7A;
// Being 80h or more, it is sent by keys() as the two bytes 00h, 3Ch.
constexpr uint16_t search_key = 0xBC; // F2 started the search
// The menu's message line (42 cells) takes the short form of the full-field
// message; the editor's (60 cells) the whole one.
const std::string full_msg = "TEXT field is filled; Return, or 'ESC'";
// 51 characters, too many for the menu's 42 cells but within the editor's 60; the short form has
// 38.
const std::string full_msg_whole = "TEXT field is filled; Requires terminator, or 'ESC'";
const std::string invalid_msg = "INVALID character entered.";

// clang-format off
const FieldCase field_cases[] = {
    {"Enter at once keeps the text", "MEMO.DOC", 29, {k::enter}, "", 1, "MEMO.DOC", 0, ""},
    {"typing appends after the text", "MEMO", 29, {T, k::enter}, ".DOC", 1, "MEMO.DOC", 0, ""},
    {"Home then X types over", "MEMO", 29, {k::home, T, k::enter}, "X", 1, "XEMO", 0, ""},
    {"End goes back behind the text", "MEMO", 29, {k::home, k::end, T, k::enter}, "X", 1, "MEMOX", 0, ""},
    {"Right moves within the text", "ABC", 29, {k::home, k::right, T, k::enter}, "X", 1, "AXC", 0, ""},
    {"Ctrl-D and Ctrl-S move like Right and Left", "ABC", 29,
     {k::home, k::ctrl_d, k::ctrl_d, k::ctrl_s, T, k::enter}, "X", 1, "AXC", 0, ""},
    {"Right behind the text beeps", "ABC", 29, {k::right, T, k::enter}, "D", 1, "ABCD", 1, ""},
    {"Right in a full field beeps", "ABC", 3, {k::right, k::enter}, "", 1, "ABC", 1, ""},
    {"Left at the first cell beeps", "ABC", 29, {k::home, k::left, T, k::enter}, "X", 1, "XBC", 1, ""},
    {"Left from behind the text", "ABC", 29, {k::left, T, k::enter}, "X", 1, "ABX", 0, ""},
    {"Backspace behind the text deletes the last", "ABC", 29, {k::backspace, k::enter}, "", 1, "AB", 0, ""},
    {"Backspace inside deletes to the left", "ABC", 29,
     {k::home, k::right, k::backspace, T, k::enter}, "X", 1, "XC", 0, ""},
    {"Backspace at the first cell beeps", "ABC", 29, {k::home, k::backspace, k::enter}, "", 1, "ABC", 1, ""},
    {"Del deletes under the cursor", "ABC", 29, {k::home, k::right, k::del, k::enter}, "", 1, "AC", 0, ""},
    {"Ctrl-G deletes like Del", "ABC", 29, {k::home, k::ctrl_g, k::enter}, "", 1, "BC", 0, ""},
    {"Del behind the text empties the field", "MEMO.DOC", 29, {k::del, T, k::enter}, "NEW", 1, "NEW", 0, ""},
    {"Esc after emptying keeps the old text", "MEMO.DOC", 29, {k::del, k::esc}, "", 0, "MEMO.DOC", 0, ""},
    {"Esc after typing keeps the old text", "MEMO", 29, {k::home, T, k::esc}, "XYZ", 0, "MEMO", 0, ""},
    {"Ins opens a blank at the cursor", "ABC", 29, {k::home, k::right, k::ins, T, k::enter}, "X", 1, "AXBC", 0, ""},
    {"Tab opens a blank like Ins", "ABC", 29, {k::home, k::tab, k::enter}, "", 1, " ABC", 0, ""},
    {"Ins behind the text beeps", "ABC", 29, {k::ins, k::enter}, "", 1, "ABC", 1, ""},
    {"Ins in a full field does nothing", "ABC", 3, {k::home, k::ins, k::enter}, "", 1, "ABC", 0, ""},
    {"Up behind the text upper-cases it all", "memo.doc", 29, {k::up, k::enter}, "", 1, "MEMO.DOC", 0, ""},
    {"Up on the first letter upper-cases it", "memo", 29, {k::home, k::up, k::enter}, "", 1, "Memo", 0, ""},
    {"Ctrl-Z upper-cases like Up", "memo", 29, {k::home, k::right, k::ctrl_z, k::enter}, "", 1, "mEmo", 0, ""},
    {"Down behind the text lower-cases it all", "MEMO.DOC", 29, {k::down, k::enter}, "", 1, "memo.doc", 0, ""},
    {"Ctrl-X on one letter lower-cases it", "MEMO", 29, {k::home, k::ctrl_x, k::enter}, "", 1, "mEMO", 0, ""},
    {"'{' is refused in a name field", "MEMO", 29, {'{', k::enter}, "", 1, "MEMO", 1, invalid_msg},
    {"a letter is refused in a number field", "", 3, {T, k::enter}, "1a2", 1, "12", 1, invalid_msg,
     k::enter, '0', '9', 0},
    {"the 30th character of a name only beeps", "", 29, {T, k::enter},
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123", 1, full_msg},
    {"without show_full a full field only beeps", "", 3, {T, k::enter}, "1234", 1, "123", 1, "",
     k::enter, '0', '9', 0},
    {"type-over at the last cell of a full field", "ABC", 3, {k::left, T, k::enter}, "X", 1, "ABX", 0, ""},
    {"Enter is text in a search field", "", 39, {T, k::enter, T, search_key}, "A", 1, "A\rA", 0, "",
     search_key, 0x00, 0xFF, 0},
    {"F9 enters the format marker where allowed", "", 39, {k::f9, search_key}, "", 1, "\x0B", 0, "",
     search_key, 0x00, 0xFF, 0},
    {"F9 is refused in a name field", "", 29, {k::f9, k::enter}, "", 1, "", 1, invalid_msg},
    {"the parameter range admits 7Fh", "", 10, {0x7F, k::enter}, "", 1, "\x7F", 0, "",
     k::enter, 0x20, 0x7F, 1},
    {"a text longer than the field is cut", "ABCDEFGH", 4, {k::enter}, "", 1, "ABCD", 0, ""},
};
// clang-format on

TEST_F(MessageTest, EditFieldKeyScripts) {
    for (const FieldCase& c : field_cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each row clears the script and the beep count
        // itself. Otherwise keys, messages and tones of the row before would be counted again.
        script = Script{};
        beeps = 0;
        for (int key : c.script) {
            if (key == T)
                type(c.typed);
            else
                keys({uint16_t(key)});
        }
        // 61 zeroed bytes with at most 60 copied in keep a null at the end, which strncpy alone
        // would not add to a text of 60 or more.
        char buf[61] = {};
        std::strncpy(buf, c.initial, 60);
        // edit_field opens the field at the current place, so the cursor has to be set before each
        // call.
        term::goto_cell(field_col, settings.input_row);
        EXPECT_EQ(ui::edit_field(buf, c.width, c.terminator, c.low, c.high, c.show_full), c.result);
        EXPECT_EQ(std::string(buf), c.text);
        EXPECT_EQ(beeps, c.beeps);
        // A field that ended too early, say on a key it should have taken as text, leaves bytes
        // unread and fails here even if the buffer happens to match.
        EXPECT_TRUE(keys_used());
        EXPECT_EQ(script.messages.empty() ? "" : script.messages.back(), c.last_message);
        // A message left standing would be recorded at the first key of the next row, since
        // resetting the script does not touch msg_shown.
        if (settings.msg_shown) ui::clear_msg();
    }
}

TEST_F(MessageTest, EditFieldShowsTheTextWithTheCursorCellBehindIt) {
    settings.cur_attr = 0x42;
    term::goto_cell(field_col, settings.input_row);
    uint16_t start = settings.vid_offset;
    int row = settings.input_row;
    std::vector<std::string> seen;
    // Runs before a byte is handed out, so each snapshot shows what the keys before it left on the
    // screen. It adds two strings: the characters, then one mark a cell, '8' for the cursor class,
    // '6' for the field class and '.' for anything else.
    script.on_key = [&] {
        seen.push_back(text_at(field_col, row, 12));
        std::string a;
        for (int i = 0; i < 12; ++i)
            a += attr_at(field_col + i, row) == cls(8)   ? '8'
                 : attr_at(field_col + i, row) == cls(6) ? '6'
                                                         : '.';
        seen.push_back(a);
    };
    keys({k::home, k::enter});
    char buf[30] = "MEMO.DOC";
    EXPECT_EQ(ui::edit_field(buf, 10, k::enter, name_low, name_high, 1), 1);
    // Two snapshots a byte: Home is two bytes, Enter one.
    ASSERT_EQ(seen.size(), 6u);
    // Entries 0 and 1 show the field before any key, 2 and 3 fall between the two bytes of Home,
    // and 4 and 5 show it after Home, as Enter is taken.
    EXPECT_EQ(seen[0], "MEMO.DOC    ");
    EXPECT_EQ(seen[1], "6666666686..") << "the field is 10 cells, the cursor after the C";
    EXPECT_EQ(seen[4], "MEMO.DOC    ");
    EXPECT_EQ(seen[5], "8666666666..") << "Home puts the cursor on the M";
    EXPECT_EQ(settings.cur_attr, 0x42);
    EXPECT_EQ(settings.vid_offset, start);
}

TEST_F(MessageTest, EditFieldShowsSpecialCharactersInTheirDisplayForm) {
    settings.glyph_space = 0xFA;
    settings.glyph_return = 0x14;
    int row = settings.input_row;
    std::string seen;
    script.on_key = [&] { seen = text_at(field_col, row, 6); };
    keys({0xBC});
    char buf[40] = "A B\r\x0B";
    term::goto_cell(field_col, row);
    EXPECT_EQ(ui::edit_field(buf, 39, 0xBC, 0, 0xFF, 0), 1);
    // The literal is split after \xFA because a hex escape takes in every hex digit that follows,
    // and B is one. The last blank is the cursor cell behind the five characters.
    EXPECT_EQ(seen, std::string("A\xFA") + "B\x14\x9F ");

    settings.plain_chars = 1;
    // The script is not reset: this key goes in behind the one already used, and on_key stays in
    // place to take the new picture.
    keys({0xBC});
    term::goto_cell(field_col, row);
    EXPECT_EQ(ui::edit_field(buf, 39, 0xBC, 0, 0xFF, 0), 1);
    EXPECT_EQ(seen.substr(4, 1), "F");
}

TEST_F(MessageTest, EmptiedFieldIsBlankWithTheCursorOnItsFirstCell) {
    int row = settings.input_row;
    std::string chars, attrs;
    // Each byte overwrites the picture before it, so what remains is the field as Esc was taken,
    // after Del had emptied it.
    script.on_key = [&] {
        chars = text_at(field_col, row, 5);
        attrs.clear();
        for (int i = 0; i < 5; ++i)
            attrs += attr_at(field_col + i, row) == cls(8) ? '8' : '6';
    };
    keys({k::del, k::esc});
    char buf[30] = "MEMO";
    term::goto_cell(field_col, row);
    EXPECT_EQ(ui::edit_field(buf, 5, k::enter, name_low, name_high, 1), 0);
    EXPECT_EQ(chars, "     ");
    EXPECT_EQ(attrs, "86666");
    EXPECT_STREQ(buf, "MEMO");
}

TEST_F(MessageTest, AMessageGoesAtTheNextKeyWhichIsStillHandled) {
    // '{' is refused and raises the message, 'A' is taken while it stands, and Enter comes when it
    // is gone. One entry is recorded per byte taken under a message, so a count of 1 shows that
    // 'A' cleared it.
    keys({'{', 'A', k::enter});
    char buf[30] = "";
    term::goto_cell(field_col, settings.input_row);
    EXPECT_EQ(ui::edit_field(buf, 29, k::enter, name_low, name_high, 1), 1);
    ASSERT_EQ(script.messages.size(), 1u) << "the message stood when 'A' came, not after";
    EXPECT_EQ(script.messages[0], "INVALID character entered.");
    EXPECT_STREQ(buf, "A");
    EXPECT_EQ(settings.msg_shown, 0);
    EXPECT_EQ(message(), "");
}

TEST_F(MessageTest, AHotKeyInAFieldLeavesTheFieldWaiting) {
    int row = settings.input_row;
    // Must outlive the call to ran(): its destructor removes the directory that holds both the
    // programs and their RAN.TXT.
    const ChildPrograms programs;
    std::string during;
    script.on_key = [&] { during = text_at(field_col, row, 5); };
    keys({k::ctrl_o, 'X', k::enter});
    char buf[30] = "MEMO";
    term::goto_cell(field_col, uint16_t(row));
    EXPECT_EQ(ui::edit_field(buf, 29, k::enter, name_low, name_high, 1), 1);
    EXPECT_EQ(programs.ran(), "shell\n");
    EXPECT_STREQ(buf, "MEMOX");
    EXPECT_EQ(during, "MEMOX") << "the field is back and takes the next key";
    // The hot key is not left behind as the last key; the field's own terminator is.
    EXPECT_EQ(term::key_state.last_key, k::enter);
}

TEST_F(MessageTest, FieldOnTheMessageLineSurvivesItsMessages) {
    // The field covers cells 20 to 27 of the message line, and the 26 characters of the
    // invalid-character message reach cell 25, so the message overwrites the start of the field.
    int row = settings.msg_row, col = settings.msg_col + 20;
    std::string seen;
    script.on_key = [&] { seen = text_at(col, row, 4); };
    keys({'{', 'D', k::enter});
    char buf[30] = "ABC";
    term::goto_cell(uint16_t(col), uint16_t(row));
    EXPECT_EQ(ui::edit_field(buf, 8, k::enter, name_low, name_high, 1), 1);
    EXPECT_EQ(seen, "ABCD") << "the field is painted again after the message";
    EXPECT_STREQ(buf, "ABCD");
}

// ANSI mode: what a terminal shows of the field and the message line.
test::VtermScreen* vt = nullptr;
// Runs on through all the tests without a reset, so compare differences, not totals.
std::size_t bytes_sent = 0;
// Reaches the running test's screen through vt, which must be set before any output is flushed.
// The bytes come with a length and are not read as a null-terminated string.
void to_vt(const char* s, std::size_t n) {
    bytes_sent += n;
    vt->feed(std::string_view(s, n));
}

class AnsiMessageTest : public MessageTest {
  protected:
    void SetUp() override {
        // Has to come first: it replaces the whole settings record and would wipe ansi_mode and
        // mono.
        MessageTest::SetUp();
        settings.ansi_mode = 1;
        settings.mono = 1;
        vt = &screen;
        term::backend.ansi_sink = to_vt;
        ASSERT_EQ(term::alloc_shadow(), 1);
    }
    void TearDown() override {
        // Flushed while the sink and vt are still in place, so that no buffered output is left to
        // reach a null screen; the sink is unhooked before vt is cleared.
        term::ansi_flush();
        term::free_shadow();
        term::backend.ansi_sink = nullptr;
        vt = nullptr;
        MessageTest::TearDown();
    }
    test::VtermScreen screen;
};

TEST_F(AnsiMessageTest, FieldEditsShowOnTheTerminal) {
    int row = settings.input_row;
    std::vector<std::string> seen;
    script.on_key = [&] {
        // Output is buffered, so without the flush the terminal would lag behind the field.
        term::ansi_flush();
        seen.push_back(screen.row_text(row));
    };
    // Home and the refused '{' leave the text alone, X types over the M, and End and S append:
    // "XEMO.DOCS".
    keys({k::home, '{', 'X', k::end, 'S', k::enter});
    char buf[30] = "MEMO.DOC";
    term::goto_cell(field_col, uint16_t(row));
    EXPECT_EQ(ui::edit_field(buf, 29, k::enter, name_low, name_high, 1), 1);
    term::ansi_flush();
    EXPECT_STREQ(buf, "XEMO.DOCS");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::string(field_col, ' ') + "MEMO.DOC");
    EXPECT_EQ(screen.row_text(row), std::string(field_col, ' ') + "XEMO.DOCS");
    EXPECT_TRUE(screen.cell(row, field_col).reverse) << "the field shows in reverse";
    // Nine characters fill columns 10 to 18, which puts the cursor cell at 19.
    EXPECT_TRUE(screen.cell(row, field_col + 9).bold) << "the cursor cell after the S";
    EXPECT_EQ(screen.row_text(settings.msg_row), "") << "the message went at the next key";
}

TEST_F(AnsiMessageTest, APromptPutsTheTerminalCursorBack) {
    term::goto_cell(5, 10);
    term::put_str("ab");
    ui::prompt("Document not found!");
    // Written without a new goto_cell: it joins "ab" at column 7 only if prompt sent the
    // terminal's cursor back as well.
    term::put_str("cd");
    term::ansi_flush();
    EXPECT_EQ(screen.row_text(10), "     abcd");
    EXPECT_EQ(screen.row_text(settings.msg_row), std::string(16, ' ') + "Document not found!");
    EXPECT_TRUE(screen.cell(settings.msg_row, 16).reverse);
    ui::clear_msg();
    term::put_str("ef");
    term::ansi_flush();
    EXPECT_EQ(screen.row_text(10), "     abcdef");
    EXPECT_EQ(screen.row_text(settings.msg_row), "");
}

// A message repeated while it stands on the terminal (the full-store message
// at every line of a long walk) costs no bytes; one drawn over, or another
// message, is sent.
TEST_F(AnsiMessageTest, AStandingMessageRepeatedIsNotSentAgain) {
    const std::string full = "Text buffer full -- please end edit.";
    // Flushes before it reads the count, so bytes still waiting from earlier output are not
    // charged to the prompt.
    auto sent_by = [&](const std::string& text) {
        term::ansi_flush();
        const std::size_t before = bytes_sent;
        ui::prompt(text.c_str());
        term::ansi_flush();
        return bytes_sent - before;
    };
    // More than the text itself, since the control sequences around it are counted too.
    EXPECT_GT(sent_by(full), full.size());
    EXPECT_EQ(sent_by(full), 0u);
    EXPECT_EQ(screen.row_text(settings.msg_row), std::string(16, ' ') + full);

    term::goto_cell(settings.msg_col, settings.msg_row);
    // Changes cells of the message without going through prompt or clear_msg, so comparing the new
    // text with the last one would not be enough to notice it.
    term::put_str("XY");
    EXPECT_GT(sent_by(full), full.size()) << "the message line was drawn over";
    EXPECT_EQ(screen.row_text(settings.msg_row), std::string(16, ' ') + full);

    EXPECT_GT(sent_by("Other"), 0u);
    EXPECT_EQ(screen.row_text(settings.msg_row), std::string(16, ' ') + "Other");
    EXPECT_GT(sent_by(full), full.size()) << "after another message";
}

TEST_F(MessageTest, AFullFieldInTheEditorGivesTheWholeMessage) {
    settings.in_doc = 1;
    // The field holds three characters; 'd' is the fourth and raises the message, which is
    // recorded when Enter is taken.
    type("abcd");
    keys({k::enter});
    char buf[4] = {};
    term::goto_cell(field_col, settings.input_row);
    EXPECT_EQ(ui::edit_field(buf, 3, k::enter, 0x20, 0x7A, 1), 1);
    EXPECT_EQ(script.messages.empty() ? "" : script.messages.back(), full_msg_whole);
    EXPECT_EQ(ui::msg_room(), 60);
    settings.in_doc = 0;
    EXPECT_EQ(ui::msg_room(), 42);
}

// A text longer than its window scrolls: the window follows the cursor, and
// the whole text comes back.
TEST_F(MessageTest, ALongTextScrollsInItsWindow) {
    const std::string text = "/home/user/letters/2026/harrow.doc"; // 34 characters
    struct Case {
        const char* name;
        std::vector<uint16_t> moves; // after the text is typed
        std::string window;          // the 10 cells, trailing blanks cut
    };
    // In 10 cells the end of the text shows as its last 9 characters plus the cursor cell. Ten
    // Rights from the start put the cursor on index 10, one past the window, which then covers
    // indexes 1 to 10: "home/user/".
    const Case cases[] = {
        {"typing keeps the end in view", {}, "arrow.doc"},
        {"Home shows the start", {k::home}, "/home/user"},
        {"Right past the window scrolls by one",
         {k::home, k::right, k::right, k::right, k::right, k::right, k::right, k::right, k::right,
          k::right, k::right},
         "home/user/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = Script{};
        type(text);
        for (uint16_t m : c.moves)
            keys({m});
        keys({k::enter});
        char buf[64] = {};
        term::goto_cell(field_col, settings.input_row);
        // Unlike edit_field it is given the buffer size apart from the window width: 64 bytes hold
        // the 34 characters while 10 cells show.
        uint16_t ok = ui::edit_text(buf, sizeof buf, 10, k::enter, 0x20, 0x7A, 1);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(std::string(buf), text);
        // Read after the return, so it is the view that stood when Enter ended the field; trimming
        // drops the blank cursor cell.
        EXPECT_EQ(trimmed(text_at(field_col, settings.input_row, 10)), c.window);
    }
}

} // namespace
