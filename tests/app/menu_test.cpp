// The menu screen in console mode: frame and banner as screen memory, every
// key of the menu, the Y/N reader, the glyphs and the menu loop with its
// command suggestions, driven by scripted keys.
#include "app/doclist.h"
#include "app/hooks.h"
#include "app/menu_fixture.h"
#include "docs/param_file.h"
#include "editor/cursor.h"
#include "platform/dos_time.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/questions.h"
#include "ui/store_messages.h"

using namespace menutest;

namespace {

// Each test puts the program state in place, queues the keys, calls the menu code and then
// compares screen memory, the settings record or a log of calls with fixed expectations. Table
// tests run SetUp and TearDown around each case, and since SetUp empties the key script and resets
// the settings, keys and settings must be put in after it. The later tests run the whole menu loop
// on a table of operations whose hooks write their names into a shared log, so the order of
// entries shows which operations ran and what selection the loop held at that moment.
class MenuTest : public ConsoleTest {};

TEST_F(MenuTest, FrameInBothCharacterSets) {
    for (uint16_t plain : {0, 1}) {
        for (int16_t w : {0, 5, 10}) {
            SetUp();
            app::set_window_top(w);
            core::settings.plain_chars = plain;
            app::draw_frame();
            SCOPED_TRACE("plain " + std::to_string(plain) + " w " + std::to_string(w));
            struct Line {
                int row;
                uint8_t left, line, right;
            } lines[] = {{w, 0xC9, 0xCD, 0xBB},
                         {w + 4, 0xCC, 0xCD, 0xB9},
                         {w + 12, 0xCC, 0xCD, 0xB9},
                         {w + 14, 0xC8, 0xCD, 0xBC}};
            // In the plain set the corners, tees and rules all become '-', so one character is
            // expected over the whole row.
            for (const Line& l : lines) {
                EXPECT_EQ(char_at(0, l.row), plain ? '-' : l.left) << "row " << l.row;
                for (int c = 1; c <= 78; ++c)
                    ASSERT_EQ(char_at(c, l.row), plain ? '-' : l.line) << "row " << l.row;
                EXPECT_EQ(char_at(79, l.row), plain ? '-' : l.right) << "row " << l.row;
                EXPECT_EQ(attr_at(40, l.row), cls(0));
            }
            // These rows lie between the horizontal rules at offsets 0, 4, 12 and 14; each must
            // carry the two sides and leave column 1 blank.
            for (int r : {1, 2, 3, 5, 8, 11, 13}) {
                EXPECT_EQ(char_at(0, w + r), plain ? '|' : 0xBA) << "row " << w + r;
                EXPECT_EQ(char_at(79, w + r), plain ? '|' : 0xBA) << "row " << w + r;
                EXPECT_EQ(char_at(1, w + r), ' ');
            }
            // Window top 0 has no row above it. For 5 and 10 the row just above must still hold
            // only the blanks that SetUp stored.
            if (w > 0) {
                EXPECT_EQ(row_text(w - 1), "") << "nothing above the frame";
            }
            TearDown();
        }
    }
}

TEST_F(MenuTest, BannerShowsTheParameterFileWhenItsNameIsShort) {
    struct Case {
        const char* name;
        bool shown;
    } cases[] = {{"QE.PAR", true}, {"ABCDEFGHIJ.PAR", true}, {"ABCDEFGHIJK.PAR", false}};
    // The limit lies between 14 and 15 characters: ABCDEFGHIJ.PAR has 14 and is shown,
    // ABCDEFGHIJK.PAR has 15 and is not.
    for (const Case& c : cases) {
        SetUp();
        core::set_field(core::settings.param_name, sizeof core::settings.param_name, c.name);
        app::show_banner();
        std::string using_text = std::string("Using: ") + c.name;
        // Comparing the match with the flag checks both directions, so a name that should be
        // hidden fails the test if it appears.
        EXPECT_EQ(text_at(2, 3, int(using_text.size())) == using_text, c.shown) << c.name;
        // The version text shares the row and the condition: a name that is too long suppresses
        // both.
        EXPECT_EQ(text_at(59, 3, 19) == "Version Number: 3.1", c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(attr_at(2, 3), cls(0));
            // "Using: " takes 7 cells from column 2, so the name starts at column 9. In the same
            // way 59 + 16 = 75 is where "3.1" starts.
            EXPECT_EQ(attr_at(9, 3), cls(6));
            EXPECT_EQ(attr_at(75, 3), cls(6));
        }
        TearDown();
    }
}

TEST_F(MenuTest, BannerWelcomeCloneAndMakerLines) {
    // With the top at 2 the clone mark is expected on row 2 + 1, the welcome on 2 + 2 and the
    // maker line on 2 + 13.
    app::set_window_top(2);
    core::settings.clone = 1;
    app::show_banner();
    EXPECT_EQ(text_at(1, 3, 7), "(Clone)");
    EXPECT_EQ(attr_at(1, 3), cls(0));
    // Only the word inside the brackets has class 3; the brackets at columns 1 and 7 stay in class
    // 0.
    EXPECT_EQ(attr_at(2, 3), cls(3));
    EXPECT_EQ(attr_at(7, 3), cls(0));
    EXPECT_EQ(text_at(18, 4, 37), "Welcome to the Quorvel Word Processor");
    EXPECT_EQ(attr_at(18, 4), cls(0));
    // "Welcome to the " is 15 cells long, so the product name begins at 18 + 15 = 33 and has a
    // class of its own.
    EXPECT_EQ(attr_at(33, 4), cls(8));
    std::string maker = row_text(15);
    ASSERT_GT(maker.size(), 9u);
    EXPECT_EQ(maker.find_first_not_of(' '), 9u);
    EXPECT_EQ(attr_at(9, 15), cls(6));

    // A second SetUp puts the window top back to 0 and drops the clone flag, so the maker line is
    // now on row 13 and row 1 must show no clone mark.
    SetUp();
    core::settings.from_brennock = 1;
    app::show_banner();
    std::string longer = row_text(13);
    EXPECT_EQ(longer.find_first_not_of(' '), 5u);
    EXPECT_GT(longer.size(), maker.size());
    EXPECT_EQ(row_text(1).find("Clone"), std::string::npos);
}

// The layout of the menu entries for a window top.
TEST_F(MenuTest, MenuRowsFollowTheWindowTop) {
    for (int16_t w : {0, 10}) {
        SetUp();
        app::set_window_top(w);
        // A digit returns at once without moving the highlight, so the screen still shows the
        // starting selection, 2.
        keys({'4'});
        EXPECT_EQ(app::main_menu(), '4');
        EXPECT_EQ(text_at(15, w + 5, 49), "(1 thru 9, Space, End, Esc, Return or Arrow Keys)");
        EXPECT_EQ(text_at(8, w + 6, 22), "1 ENTER a new document");
        EXPECT_EQ(text_at(8, w + 10, 26), "5 CHANGE current directory");
        // Entries 1 to 5 stand at column 8 on row w + 5 + n, entries 6 to 9 at column 43 on row w
        // + n; entry 9 is therefore on w + 9.
        EXPECT_EQ(text_at(43, w + 9, 26), "9 EXIT to operating-system");
        // The text has 13 cells from column 27, which puts the digit in column 39, the cell whose
        // attribute is checked next.
        EXPECT_EQ(text_at(27, w + 11, 13), " Selection: 2");
        EXPECT_EQ(attr_at(39, w + 11), cls(7)) << "the digit blinks until a move";
        EXPECT_EQ(attr_at(8, w + 7), cls(6)) << "EDIT highlighted";
        TearDown();
    }
}

// Space wraps from 9 to 1, while Up stops at 1 and Down at 9. Left and Right change the selection
// by 5, and entry 5 has no partner. Esc goes to 2 from 5 or 9, but from 2 it goes to 9. Return
// gives the selection as a digit character, and a selection of 10 gives '0'.
TEST_F(MenuTest, EveryKeyOfTheMenu) {
    struct Case {
        uint16_t start;
        std::vector<uint16_t> keys;
        uint16_t result;
    } cases[] = {
        {2, {'7'}, '7'},
        {2, {k_f3}, '3'},
        {2, {k_f1}, '1'},
        {5, {k_return}, '5'},
        {2, {k_end}, '9'},
        {2, {k_ctrl_e}, '9'},
        {2, {' ', k_return}, '3'},
        {9, {' ', k_return}, '1'},
        {1, {k_up, k_return}, '1'},
        {2, {k_up, k_return}, '1'},
        {8, {k_down, k_return}, '9'},
        {9, {k_down, k_return}, '9'},
        {4, {k_right, k_return}, '9'},
        {5, {k_right, k_return}, '5'},
        {6, {k_left, k_return}, '1'},
        {1, {k_left, k_return}, '1'},
        {5, {k_left, k_return}, '5'},
        {2, {k_esc, k_return}, '9'},
        {9, {k_esc, k_return}, '2'},
        {5, {k_esc, k_return}, '2'},
        {2, {k_esc, k_esc, k_return}, '2'},
        {3, {k_alt_f10, k_return}, '9'},
        // "0" offers help; after the answer a Return runs command 0.
        {2, {'0', 'n', k_return}, '0'},
        {2, {k_f10, 'n', k_return}, '0'},
        {2, {'0', 'n', ' ', k_return}, '1'},
        // Any other key offers help and leaves the highlight.
        {4, {'x', 'n', k_return}, '4'},
    };
    for (const Case& c : cases) {
        SetUp();
        core::settings.menu_sel = c.start;
        for (uint16_t k : c.keys)
            keys({k});
        uint16_t got = app::main_menu();
        EXPECT_EQ(got, c.result) << "start " << c.start << " first key " << c.keys[0];
        // A leftover byte would mean that the menu returned before it had read the Return or the
        // answer to the help question.
        EXPECT_TRUE(keys_used());
        TearDown();
    }
}

TEST_F(MenuTest, AMoveRedrawsBothEntriesAndTheDigit) {
    for (uint16_t reverse : {1, 0}) {
        SetUp();
        core::settings.reverse_menu = reverse;
        keys({' ', '9'});
        core::settings.menu_sel = 2;
        // Stop after the move: the '9' returns at once, its highlight is not drawn.
        EXPECT_EQ(app::main_menu(), '9');
        // The highlight class depends on the reverse_menu setting: 6 when it is on, 8 when it is
        // off.
        uint8_t lit = cls(reverse ? 6 : 8);
        EXPECT_EQ(attr_at(8, 7), cls(0)) << "EDIT back to normal";
        EXPECT_EQ(attr_at(8, 8), lit) << "PRINT highlighted";
        // Column 20 lies well inside the entry, so this shows that more than the first character
        // is highlighted.
        EXPECT_EQ(attr_at(20, 8), lit);
        EXPECT_EQ(char_at(39, 11), '3');
        // The move takes the digit out of class 7, the blinking one it starts with, into class 6.
        EXPECT_EQ(attr_at(39, 11), cls(6));
        TearDown();
    }
}

TEST_F(MenuTest, ZeroOffersHelpAndLeavesTheHighlight) {
    keys({'0'});
    keys({'n', k_return});
    EXPECT_EQ(app::main_menu(), '0');
    // Command 0 is kept as selection 10. No entry on the screen has that number, so the highlight
    // stays where it was while Return already runs command 0.
    EXPECT_EQ(core::settings.menu_sel, 10);
    EXPECT_EQ(attr_at(8, 7), cls(6)) << "EDIT keeps its highlight";
}

TEST_F(MenuTest, BrennockExitText) {
    core::settings.from_brennock = 1;
    keys({'1'});
    app::main_menu();
    EXPECT_EQ(text_at(43, 9, 22), "9 EXIT to The Brennock");
}

TEST_F(MenuTest, TheClockTurnsOverOnTheMinute) {
    platform::set_fake_local_time(2024, 3, 5, 22, 5, 10);
    // The clock is looked at while no key is waiting, so the script needs one empty poll before
    // the key that ends the menu.
    keys({k_idle, '1'});
    app::main_menu();
    EXPECT_EQ(text_at(26, 1, 24), "Tue Mar  5 10:05 pm 2024") << row_text(1);
    // Two bytes per cell: (11 * 80 + 39) * 2 = 1838. Drawing the clock moves the output position,
    // and the menu has to bring it back for the digit.
    EXPECT_EQ(core::settings.vid_offset, (11 * 80 + 39) * 2) << "back at the selection digit";

    // Within the same minute the clock is left alone.
    term::goto_cell(26, 1);
    term::put_plain("xxxx");
    platform::set_fake_local_time(2024, 3, 5, 22, 5, 59);
    keys({k_idle, '1'});
    app::main_menu();
    EXPECT_EQ(text_at(26, 1, 4), "xxxx");

    platform::set_fake_local_time(2024, 3, 5, 22, 6, 0);
    keys({k_idle, '1'});
    app::main_menu();
    EXPECT_EQ(text_at(26, 1, 24), "Tue Mar  5 10:06 pm 2024");
    // SetUp does not touch the fake time, so without this call it would carry over into later
    // tests.
    platform::clear_fake_time();
}

// ---- ask_yes_no ----

TEST_F(MenuTest, YesNoAnswersAndEchoes) {
    struct Case {
        std::vector<uint16_t> keys;
        uint16_t result;
        char echo;
        const char* message;
    } cases[] = {
        {{'y'}, 1, 'Y', ""},   {{'Y'}, 1, 'Y', ""},
        {{'n'}, 0, 'N', ""},   {{k_return}, 0, 'N', ""},
        {{k_esc}, 2, '!', ""}, {{'x', 'y'}, 1, 'Y', "INVALID selection: Y or N only."},
    };
    // Return counts as N, and Esc gives a third result, 2, with '!' as its echo. A wrong key does
    // not end the reader: after 'x' it goes on until the 'y'.
    for (const Case& c : cases) {
        SetUp();
        for (uint16_t k : c.keys)
            keys({k});
        // An arbitrary attribute that must come back unchanged, although the echo itself is
        // written in class 6.
        core::settings.cur_attr = 0x42;
        term::goto_cell(10, 20);
        EXPECT_EQ(ui::ask_yes_no(), c.result);
        EXPECT_EQ(char_at(10, 20), c.echo);
        EXPECT_EQ(attr_at(10, 20), cls(6));
        EXPECT_EQ(core::settings.cur_attr, 0x42);
        EXPECT_EQ(message(), "") << "the answer clears a message";
        if (!script.shots.empty()) {
            shot(0);
            EXPECT_EQ(message(), c.message);
        }
        TearDown();
    }
}

TEST_F(MenuTest, YesNoIsQuietWhileTheQuestionIsOnTheMessageLine) {
    ui::prompt("Create Parameter File? (Y/N): ");
    term::goto_cell(10, 20);
    keys({'x'});
    // The key also clears the question: there is nothing to look at but the
    // message line, so the next wrong key is told about.
    keys({k_idle, 'q'});
    // The accepted answer ends the reader and also takes the message for 'q' off the line.
    keys({'y'});
    EXPECT_EQ(ui::ask_yes_no(), 1);
    EXPECT_EQ(message(), "") << "the last key cleared the INVALID message";
    EXPECT_EQ(char_at(10, 20), 'Y') << "after a wrong key the answer is echoed";

    SetUp();
    ui::prompt("Question? ");
    term::goto_cell(10, 20);
    keys({'n'});
    EXPECT_EQ(ui::ask_yes_no(), 0);
    // The cell still holds the blank from SetUp, because the question was on the message line when
    // the answer came.
    EXPECT_EQ(char_at(10, 20), ' ') << "a quiet answer is not echoed";
}

// ---- set_glyphs ----

TEST_F(MenuTest, GlyphsFollowTheParameterAndTheOutputMode) {
    struct Case {
        uint16_t special, ansi, plain;
        uint8_t space, tab, ret, end;
    } cases[] = {
        {1, 0, 0, 0xFA, 0x1A, 0x14, 0x11}, {2, 0, 1, 0xFA, 0x1A, 0x14, 0x11},
        {1, 1, 0, 0xFA, ' ', 0xFE, 0xB1},  {1, 1, 1, ' ', ' ', '<', '#'},
        {0, 0, 0, ' ', ' ', ' ', ' '},     {0, 1, 1, ' ', ' ', ' ', ' '},
    };
    // Any nonzero special_chars turns the glyphs on, and 0 makes all four blank. Plain characters
    // matter here only together with ANSI mode: the row 2, 0, 1 keeps the full set, while 1, 1, 1
    // falls back to '<' and '#'.
    for (const Case& c : cases) {
        SetUp();
        core::params.special_chars = c.special;
        ASSERT_EQ(docs::save_params(), 1);
        // Clearing the record after the save means that the value can reach set_glyphs only
        // through the parameter file in the working directory.
        core::params = core::Params{};
        core::settings.ansi_mode = c.ansi;
        core::settings.plain_chars = c.plain;
        docs::set_glyphs();
        SCOPED_TRACE("special " + std::to_string(c.special) + " ansi " + std::to_string(c.ansi) +
                     " plain " + std::to_string(c.plain));
        EXPECT_EQ(core::settings.glyph_space, c.space);
        EXPECT_EQ(core::settings.glyph_tab, c.tab);
        EXPECT_EQ(core::settings.glyph_return, c.ret);
        EXPECT_EQ(core::settings.glyph_end, c.end);
        TearDown();
    }
}

// ---- the menu loop ----

struct Calls {
    std::vector<std::string> log;
    // For enter, edit and print 0 means success and anything else failure or Escape. For abandon 1
    // gives the text up, and 'n' keeps it.
    uint16_t enter_result = 0, edit_result = 0, print_result = 0, abandon_result = 1;
    // How many more times run_editor asks to be entered again; a value of 2 yields the results 1,
    // 1, 0.
    int editor_again = 0;
};
// At namespace scope, so that the hooks, which are lambdas without captures, can reach it.
Calls calls;
app::MenuOps ops; // the table the menu loop runs

// Replaces both the log and the whole table, so a hook that one test or case has changed does not
// stay for the next.
void hook_all() {
    calls = Calls{};
    ops = app::MenuOps{};
    ops.enter_doc = [] {
        calls.log.push_back("enter");
        return calls.enter_result;
    };
    ops.edit_doc = [](uint16_t direct) {
        calls.log.push_back("edit " + std::to_string(direct));
        return calls.edit_result;
    };
    ops.run_editor = [](uint16_t reenter) {
        calls.log.push_back("editor " + std::to_string(reenter));
        return uint16_t(calls.editor_again-- > 0 ? 1 : 0);
    };
    ops.print_job = [] {
        calls.log.push_back("print in_doc " + std::to_string(core::settings.in_doc));
        return calls.print_result;
    };
    ops.delete_doc = [] {
        calls.log.push_back("delete");
        return uint16_t(1);
    };
    ops.rename_doc = [] {
        calls.log.push_back("rename");
        return uint16_t(1);
    };
    ops.abandon_doc = [] {
        calls.log.push_back("abandon");
        return calls.abandon_result;
    };
    ops.unlock_doc = [](const char* name) {
        // menu_sel is read at the moment of the call, so the log shows whether the loop had
        // already stored its next suggestion.
        calls.log.push_back(std::string("unlock ") + name + " " +
                            std::to_string(core::settings.menu_sel));
    };
}

class MenuLoopTest : public ConsoleTest {
  protected:
    // Puts one character at the start of the document, as typing would.
    static void type_into_store() {
        editor::work.pos = text::marks[text::doc_start];
        ASSERT_EQ(ui::report(text::insert_cell(editor::work, 0, 'A')), 1);
        editor::work.pos = text::marks[text::doc_start];
        // The new cell lies before the old start mark. Stepping back one character and storing
        // that position as the start brings the cell into the document, which otherwise would
        // still count as empty.
        text::prev_char(editor::work);
        text::marks[text::doc_start] = editor::work.pos;
    }

    void SetUp() override {
        // The base must run first: it resets the settings and the near heap, which would undo the
        // names and the store set up below.
        ConsoleTest::SetUp();
        hook_all();
        // The heap has just been initialised anew, so a buffer value left from the previous case
        // no longer belongs to it.
        text::store.text_buf = 0;
        ASSERT_NE(ui::make_store(), 0);
        text::null_buf();
        core::set_field(core::settings.doc_name, sizeof core::settings.doc_name, "MEMO.DOC");
        core::set_field(core::settings.print_name, sizeof core::settings.print_name, "P.DOC");
    }
};

TEST_F(MenuLoopTest, CommandsAndTheirSuggestions) {
    // The in-use marker is removed after every command; its hook also notes
    // the suggestion that the command left in menu_sel.
    struct Case {
        std::vector<uint16_t> keys; // the command and its dialog
        uint16_t fails;             // the operation reports failure or Escape
        std::vector<std::string> log;
    } cases[] = {
        {{'1'}, 0, {"enter", "editor 0", "unlock MEMO.DOC 3"}},
        {{'1'}, 1, {"enter", "unlock MEMO.DOC 3"}},
        {{'2'}, 0, {"edit 0", "editor 0", "unlock MEMO.DOC 3"}},
        {{'2'}, 1, {"edit 0", "unlock MEMO.DOC 2"}},
        {{'3'}, 0, {"print in_doc 0", "unlock P.DOC 3", "unlock MEMO.DOC 3"}},
        {{'3'}, 1, {"print in_doc 0", "unlock P.DOC 3", "unlock MEMO.DOC 2"}},
        {{'4', k_esc}, 0, {"unlock MEMO.DOC 2"}},
        {{'5', k_esc}, 0, {"unlock MEMO.DOC 4"}},
        {{'6'}, 0, {"delete", "unlock MEMO.DOC 4"}},
        {{'7'}, 0, {"rename", "unlock MEMO.DOC 4"}},
        {{'8', k_esc}, 0, {"unlock MEMO.DOC 2"}},
        {{'0', 'n', k_return}, 0, {"unlock MEMO.DOC 10"}},
    };
    // For print, the P.DOC marker goes while menu_sel is still 3, the command itself; the
    // suggestion is stored only before the MEMO.DOC call. ENTER suggests 3 even when it fails,
    // whereas EDIT and PRINT fall back to 2.
    for (const Case& c : cases) {
        SetUp();
        // One value serves all three operations, since a case runs at most one of them.
        calls.enter_result = calls.edit_result = calls.print_result = c.fails;
        for (uint16_t k : c.keys)
            keys({k});
        // The document is empty, so 9 leaves the loop without asking and adds nothing to the log.
        keys({'9'});
        app::menu_loop(ops);
        EXPECT_EQ(calls.log, c.log) << "command " << char(c.keys[0]) << " fails " << c.fails;
        EXPECT_TRUE(keys_used());
        TearDown();
    }
}

TEST_F(MenuLoopTest, TheSuggestionIsHighlightedNext) {
    calls.edit_result = 0;
    keys({'2', k_return, '9'});
    app::menu_loop(ops);
    EXPECT_EQ(calls.log[2], "unlock MEMO.DOC 3");
    EXPECT_EQ(calls.log[3], "print in_doc 0") << "Return took PRINT";
}

TEST_F(MenuLoopTest, CommandZeroReportsAndChangesNothing) {
    // The hook runs after the command, while its message is still on the screen, and so can record
    // the text. Leaving with 9 makes no such call, hence the single entry.
    ops.unlock_doc = [](const char*) { calls.log.push_back(message()); };
    core::settings.menu_sel = 10;
    keys({k_return, '9'});
    app::menu_loop(ops);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"Option Not installed - Please call VOSK."}));
}

// Menu item 3 and -p run the print job itself: its dialogue asks for the
// document (the name -p gave stands in the field), and Escape there brings
// the menu back with no message and nothing printed.
TEST_F(MenuLoopTest, PrintRunsThePrintDialogueFromTheMenuAndFromOptionP) {
    // The real operations are used here; only the unlock hook is replaced, to read the dialogue
    // off the screen before the menu covers it.
    ops = app::menu_ops;
    ops.unlock_doc = [](const char* name) {
        const int row = core::settings.text_top + 1;
        // The question takes 27 cells from column 18, so the field with the suggested name starts
        // at column 45.
        calls.log.push_back(text_at(18, row, 27) + "|" + text_at(45, row, 5) + "|" + name + "|" +
                            message());
    };
    for (char first : {char(0), 'P'}) {
        calls.log.clear();
        core::settings.first_command = first;
        // With first_command set the loop starts the print job by itself, and the script must not
        // contain the menu key.
        if (!first) keys({'3'});
        keys({k_esc, '9'});
        app::menu_loop(ops);
        ASSERT_FALSE(calls.log.empty());
        // The first entry is the call for the print name. Nothing after the last bar means that
        // the message line was empty.
        EXPECT_EQ(calls.log[0], "Name of Document to Print: |P.DOC|P.DOC|")
            << "first command " << (first ? first : '-');
    }
}

TEST_F(MenuLoopTest, EditorIsEnteredAgainWhileItAsks) {
    calls.editor_again = 2;
    // The copy is taken at the first empty poll after the editor is done, when the menu is waiting
    // for its next key.
    keys({'2', k_shot, '9'});
    app::menu_loop(ops);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"edit 0", "editor 0", "editor 1", "editor 1",
                                                   "unlock MEMO.DOC 3"}));
    // The menu screen came back after the edit.
    shot(0);
    EXPECT_EQ(char_at(0, 0), 0xC9);
    EXPECT_EQ(text_at(18, 2, 15), "Welcome to the ");
    EXPECT_EQ(core::settings.in_doc, 0);
}

TEST_F(MenuLoopTest, OptionEAndPRunTheirCommandWithoutTheMenu) {
    core::settings.first_command = 'E';
    keys({'9'});
    app::menu_loop(ops);
    // The 1 after "edit" is the direct argument, which is 0 when the command is chosen from the
    // menu.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"edit 1", "editor 0", "unlock MEMO.DOC 3"}));

    SetUp();
    core::settings.first_command = 'P';
    keys({'9'});
    app::menu_loop(ops);
    // No menu key was pressed, so the selection is still the initial 2 when the P.DOC marker goes;
    // from the menu it would be 3.
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"print in_doc 0", "unlock P.DOC 2", "unlock MEMO.DOC 3"}));
}

TEST_F(MenuLoopTest, ExitAsksOnlyForUnsavedText) {
    struct Case {
        uint16_t empty, saved;
        bool asks;
    } cases[] = {{1, 0, false}, {0, 1, false}, {0, 0, true}};
    for (const Case& c : cases) {
        SetUp();
        // Without this the store made in SetUp holds no text, which is the empty case.
        if (!c.empty) type_into_store();
        core::settings.doc_saved = uint8_t(c.saved);
        keys({'9'});
        app::menu_loop(ops);
        EXPECT_EQ(!calls.log.empty() && calls.log[0] == "abandon", c.asks)
            << "empty " << c.empty << " saved " << c.saved;
        TearDown();
    }
}

TEST_F(MenuLoopTest, KeepingTheTextReturnsToTheMenuOnEdit) {
    type_into_store();
    calls.abandon_result = 'n';
    keys({'9'});
    // Back in the menu with EDIT highlighted: Return chooses it.
    keys({k_return});
    // Then exit again, this time giving the text up.
    keys({k_end});
    // Answers 'n' the first time and 1 afterwards, so the first exit is refused and the second one
    // ends the loop.
    ops.abandon_doc = [] {
        calls.log.push_back("abandon");
        uint16_t r = calls.abandon_result;
        calls.abandon_result = 1;
        return r;
    };
    app::menu_loop(ops);
    // The refused exit is followed directly by "edit 0": no marker is removed, and Return finds
    // EDIT selected.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"abandon", "edit 0", "editor 0",
                                                   "unlock MEMO.DOC 3", "abandon"}));
}

} // namespace
