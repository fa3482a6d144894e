// The parameter record, its file and its dialogue: list and number
// conversions, the 227-byte file, the load with its missing-file questions,
// and the dialogue driven by scripted keys over screen memory.
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstddef>
#include <random>

#include "app/menu_fixture.h"
#include "core/params.h"
#include "docs/param_file.h"

using namespace menutest;

namespace {

// Copies the record with its explicit size, so zero bytes are kept and the result can be compared
// with a whole file.
std::string record_bytes() {
    return std::string(reinterpret_cast<const char*>(&core::params), sizeof core::params);
}

// Points at the live record, not a copy: writing through it changes core::params.
uint8_t* record() {
    return reinterpret_cast<uint8_t*>(&core::params);
}

// Puts a word together low byte first, so the bytes 42h 05h give 0542h. The offset must leave room
// for a second byte within the record.
uint16_t word_at(size_t offset) {
    return uint16_t(record()[offset] | record()[offset + 1] << 8);
}

// The end mark FFh is part of the result, so a comparison also proves where the list ends. A list
// without a mark gives all 21 bytes and no more are read.
std::vector<int> list_of(const uint8_t* list) {
    std::vector<int> v;
    for (int i = 0; i < 21; ++i) {
        v.push_back(list[i]);
        if (list[i] == 0xFF) break;
    }
    return v;
}

// ---- format_codes and parse_codes ----

TEST(ParamCodes, FormatStopsAtTheEndMarkOrTheCount) {
    // The count matters only when no mark comes earlier: 10, 20, 30 with count 2 gives "10,20".
    // The value 255 cannot be shown, as it is the mark itself.
    struct Case {
        std::vector<uint8_t> list;
        uint16_t count;
        const char* text;
    } cases[] = {
        {{27, 69, 0xFF}, 20, "27,69"},
        {{0xFF}, 20, ""},
        {{255}, 1, ""},
        {{7, 0, 200, 0xFF}, 20, "7,0,200"},
        {{10, 20, 30}, 2, "10,20"},
        {std::vector<uint8_t>(21, 0), 20, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> list = c.list;
        // The rest of the 21 bytes is filled with EEh, so reading past the mark or the count would
        // show up as 238 in the text.
        list.resize(21, 0xEE);
        docs::format_codes(list.data(), c.count);
        EXPECT_STREQ(docs::param_text, c.text) << "list of " << c.list.size();
    }
}

TEST(ParamCodes, ParseFollowsTheRulesOfTheField) {
    // A number takes at most five digits and keeps its low byte: "123456" is read as 12345, which
    // is 48 * 256 + 57, and then 6. Likewise 300 - 256 gives 44. A comma with nothing before it
    // stores 0, while one at the end adds nothing.
    struct Case {
        const char* text;
        std::vector<int> list; // values then FFh
    } cases[] = {
        {"27,69", {27, 69, 0xFF}},
        {"27,69,", {27, 69, 0xFF}},
        {"27 69", {27, 69, 0xFF}},
        {"123456", {57, 6, 0xFF}},
        {"", {0, 0xFF}},
        {",5", {0, 5, 0xFF}},
        {"10,20,30", {10, 20, 30, 0xFF}},
        {"300", {44, 0xFF}},
        {"1,,2", {1, 0, 2, 0xFF}},
        {"x", {0, 0xFF}},
    };
    for (const Case& c : cases) {
        uint8_t list[21];
        // With EEh everywhere beforehand, a missing end mark would make list_of return all 21
        // bytes and the comparison fail.
        std::memset(list, 0xEE, sizeof list);
        std::strcpy(docs::param_text, c.text);
        docs::parse_codes(list, 20);
        EXPECT_EQ(list_of(list), c.list) << "text \"" << c.text << "\"";
    }
}

TEST(ParamCodes, ParseKeepsTwentyValuesAndItsEndMark) {
    std::string text;
    // Twenty-one numbers are offered for twenty places. The last is dropped, and byte 20 takes the
    // end mark in its stead.
    for (int i = 1; i <= 21; ++i)
        text += std::to_string(i) + ",";
    std::strcpy(docs::param_text, text.c_str());
    uint8_t list[22];
    std::memset(list, 0xEE, sizeof list);
    docs::parse_codes(list, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(list[i], i + 1);
    EXPECT_EQ(list[20], 0xFF);
    EXPECT_EQ(list[21], 0xEE) << "nothing is written beyond the 21 bytes";
}

TEST(ParamCodes, FormattedListsParseBackToTheSameBytes) {
    // The fixed seed gives the same lists on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        uint8_t list[21], back[21];
        // Lengths run from 0 to 20, which leaves room for the mark in the 21 bytes. Values are
        // taken modulo 255 and so stop at 254, since 255 would end the list early.
        int n = int(rng() % 21);
        for (int i = 0; i < n; ++i)
            list[i] = uint8_t(rng() % 255);
        list[n] = 0xFF;
        docs::format_codes(list, 20);
        docs::parse_codes(back, 20);
        if (n == 0) {
            // An empty list shows an empty text, which stores one value 0.
            EXPECT_EQ(list_of(back), (std::vector<int>{0, 0xFF}));
            continue;
        }
        ASSERT_EQ(list_of(back), list_of(list)) << "text " << docs::param_text;
    }
}

// ---- the parameter file ----

class ParamFileTest : public ConsoleTest {};

TEST_F(ParamFileTest, SavedRecordReadsBackByteForByte) {
    std::mt19937 rng(11);
    for (size_t i = 0; i < sizeof core::params; ++i)
        record()[i] = uint8_t(rng());
    std::string saved = record_bytes();
    ASSERT_EQ(docs::save_params(), 1);
    EXPECT_EQ(read_file("QE.PAR"), saved);
    // The record is reset between save and load, so that equal bytes afterwards can only have come
    // from the file.
    core::params = core::Params{};
    ASSERT_EQ(docs::load_params(), 1);
    EXPECT_EQ(record_bytes(), saved);
}

TEST_F(ParamFileTest, AnyFileContentLoadsItsFirstBytesOnly) {
    std::mt19937 rng(5);
    std::string random_bytes;
    for (int i = 0; i < 1000; ++i)
        random_bytes += char(rng());
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"short", "\x0A\x00\x7E"},
        {"exact", random_bytes.substr(0, 227)},
        {"long", random_bytes},
        {"one byte short", random_bytes.substr(0, 226)},
    };
    for (const Case& c : cases) {
        // The fill shows which bytes the load left alone: those beyond the end of a short file
        // must still be 5Ah.
        std::memset(record(), 0x5A, sizeof core::params);
        write_file("QE.PAR", c.file);
        ASSERT_EQ(docs::load_params(), 1) << c.what;
        // The expected record is the file's first 227 bytes, then the old fill. For the 226-byte
        // file just the last byte stays 5Ah; of the 1000-byte file the last 773 bytes are ignored.
        std::string expect = c.file.substr(0, 227);
        expect += std::string(227 - expect.size(), '\x5A');
        EXPECT_EQ(record_bytes(), expect) << c.what;
    }
}

TEST_F(ParamFileTest, SaveIntoAMissingDirectoryFails) {
    // The name is a DOS path into a directory that the test does not create, so the file cannot be
    // opened for writing.
    core::set_field(core::settings.param_name, sizeof core::settings.param_name, "NODIR\\QE.PAR");
    EXPECT_EQ(docs::save_params(), 0);
}

// A disk that takes only part of the record (here a file-size limit of 100
// bytes) makes the save a failure, not a success with a cut file.
TEST_F(ParamFileTest, ASaveCutShortFails) {
    // The size limit would hold for every later write of the process, so it is set in a child and
    // the test program itself stays unlimited.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write fail with an error that save_params can see.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        // The child leaves at once with _exit, without running the test framework's remaining work
        // a second time. Its status is 0 when save_params returned 0, that is, when it reported
        // the failure.
        _exit(docs::save_params() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "save_params reported a cut save as done";
}

TEST_F(ParamFileTest, MissingFileAsksForAnotherName) {
    write_file("OTHER.PAR", std::string(227, '\x03'));
    // The name prompt starts from QE.PAR: Del at the end empties the field.
    keys({k_del});
    type("OTHER.PAR\r");
    ASSERT_EQ(docs::load_params(), 1);
    EXPECT_STREQ(core::settings.param_name, "OTHER.PAR");
    // Every byte of the file is 03h, so any two-byte word of the record reads 0303h. This shows
    // that the newly named file was loaded.
    EXPECT_EQ(int(core::params.left_margin), 0x0303);
    EXPECT_TRUE(keys_used());
}

TEST_F(ParamFileTest, RefusingToCreateTheFileEndsTheProgram) {
    // Escape leaves the name prompt and the second key answers the question about creating the
    // file. The call runs in a child process, as it is expected to end the program with status 0;
    // status 3 would mean that it returned.
    for (uint16_t refusal : {uint16_t('n'), k_esc, k_return}) {
        EXPECT_EXIT(
            {
                keys({k_esc, refusal});
                docs::load_params();
                std::fprintf(stderr, "load_params returned\n");
                std::exit(3);
            },
            ::testing::ExitedWithCode(0), "")
            << "answer " << refusal;
    }
}

TEST_F(ParamFileTest, CreatingTheFileRunsTheDialogueAndLoadsIt) {
    // Escape gives up the name prompt and 'y' agrees to create the file, which leads into the
    // dialogue.
    keys({k_esc, 'y'});
    // The dialogue: 19 fields taken as they are, three answers, the name.
    for (int i = 0; i < 19; ++i)
        keys({k_return});
    // The three answers land in black_white, special_chars and extended_mode in this order: 'y'
    // stores 1, 'n' stores 0, and after Escape the value is 2. The last Return accepts the name as
    // it stands.
    keys({'y', 'n', k_esc, k_return});
    ASSERT_EQ(docs::load_params(), 1);
    EXPECT_TRUE(keys_used());
    std::string file = read_file("QE.PAR");
    ASSERT_EQ(file.size(), 227u);
    EXPECT_EQ(file, record_bytes());
    EXPECT_EQ(int(core::params.black_white), 1);
    EXPECT_EQ(int(core::params.special_chars), 0);
    EXPECT_EQ(int(core::params.extended_mode), 2);
}

// ---- the dialogue ----

class ParamScreenTest : public ConsoleTest {
  protected:
    // Runs param_field on a word of params whose value is given, typing text
    // into the emptied field.
    uint16_t number_field(uint16_t start, const std::string& text, uint16_t* out) {
        core::params.form_size = start;
        // param_field takes its starting text from param_text, so the caller has to fill it first.
        // Only the low byte is shown: a start of 0500h appears as "0".
        std::snprintf(docs::param_text, sizeof docs::param_text, "%u", start & 0xFFu);
        keys({k_del});
        type(text);
        keys({k_return});
        uint16_t r =
            docs::param_field(0, 0, 8, record() + offsetof(core::Params, form_size), "FORM SIZE: ");
        *out = core::params.form_size;
        return r;
    }
};

TEST_F(ParamScreenTest, NumberFieldsStoreTheLowByteOnly) {
    // Only the low byte of the word is replaced: 300 is 012Ch and stores 2Ch, or 44; -1 stores
    // 255; and 66 typed over 0500h gives 0542h, with the high byte kept. Reading stops at the
    // first character that is no digit, so "12x" is 12.
    struct Case {
        uint16_t start;
        const char* typed;
        uint16_t stored;
    } cases[] = {
        {0, "300", 44},         {0, "abc", 0},        {0, "-1", 255}, {0, " 7", 7},
        {0x0500, "66", 0x0542}, {0x0500, "", 0x0500}, {0, "12x", 12}, {0, "+9", 9},
    };
    for (const Case& c : cases) {
        uint16_t out = 0;
        ASSERT_EQ(number_field(c.start, c.typed, &out), 1) << c.typed;
        EXPECT_EQ(out, c.stored) << "typed \"" << c.typed << "\"";
    }
    EXPECT_EQ(text_at(0, 8, 11), "FORM SIZE: ");
    EXPECT_EQ(attr_at(0, 8), cls(8));
}

TEST_F(ParamScreenTest, EscapeInANumberFieldChangesNothing) {
    core::params.form_size = 66;
    std::strcpy(docs::param_text, "66");
    // The 9 is typed before Escape to show that an edit already begun is thrown away as well. The
    // result 0 tells this apart from Return, which gives 1.
    keys({'9', k_esc});
    EXPECT_EQ(docs::param_field(0, 0, 8, record() + offsetof(core::Params, form_size), "X: "), 0);
    EXPECT_EQ(int(core::params.form_size), 66);
}

TEST_F(ParamScreenTest, NeverEditedRecordShowsZerosAndKeepsThemWhenPassedThrough) {
    for (int i = 0; i < 19; ++i)
        keys({k_return});
    // Three Escapes pass the three questions without ending the dialogue; the fourth, at the name
    // prompt, ends it with 0 before anything is saved.
    keys({k_esc, k_esc, k_esc, k_esc});
    EXPECT_EQ(docs::param_screen(), 0) << "Escape at the name prompt";
    EXPECT_EQ(text_at(18, 3, 34), "*** DEFINE DOCUMENT PARAMETERS ***");
    EXPECT_EQ(text_at(0, 6, 16), "LEFT MARGIN: 0  ");
    // The label takes 8 columns, and twenty zeros with nineteen commas take 39, which makes the 47
    // compared here.
    EXPECT_EQ(text_at(0, 7, 47), "TAB(s): 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    // Twenty zeros do not fit the 30 columns of a printer string: the field
    // shows the zeros that fit, and the list keeps all twenty.
    EXPECT_EQ(text_at(20, 10, 50), "USER1   SET STRING: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 ");
    // Fifteen zeros with their commas take 29 of the 30 columns, and a sixteenth would need 31.
    // Byte 20 is checked too: it is still 0, whereas storing the list back would have put FFh
    // there.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 21; ++i)
            ASSERT_EQ(core::params.user[k].set_codes[i], 0) << "user " << k << " byte " << i;
    // The tab list fitted and was stored back with its end mark.
    EXPECT_EQ(core::params.tabs[19], 0);
    EXPECT_EQ(core::params.tabs[20], 0xFF);
    EXPECT_EQ(int(core::params.black_white), 2);
    EXPECT_EQ(int(core::params.special_chars), 2);
    EXPECT_EQ(int(core::params.extended_mode), 2);
    EXPECT_FALSE(std::filesystem::exists("QE.PAR"));
}

TEST_F(ParamScreenTest, ALongListKeepsItsHiddenValuesUnlessEdited) {
    // Twenty values of three digits need 79 columns. The field shows fifteen of them, 59 columns,
    // as a sixteenth would bring it to 63.
    for (int i = 0; i < 20; ++i)
        core::params.tabs[i] = uint8_t(100 + i);
    core::params.tabs[20] = 0xFF;
    std::vector<int> all = list_of(core::params.tabs);
    // Passing through the field keeps every value.
    keys({k_return, k_return, k_return, k_return, k_esc});
    // Three Returns pass the fields before the tab list, the fourth accepts the list untouched,
    // and Escape ends the dialogue in the next field.
    EXPECT_EQ(docs::param_screen(), 0);
    EXPECT_EQ(text_at(8, 7, 60), "100,101,102,103,104,105,106,107,108,109,110,111,112,113,114 ");
    EXPECT_EQ(list_of(core::params.tabs), all);
    // Typing into it replaces the list.
    script = Script{};
    // The same three Returns lead to the tab list again. Del empties the field, so the typed text
    // becomes the whole list and the hidden values go too.
    keys({k_return, k_return, k_return, k_del});
    type("8,16");
    keys({k_return, k_esc});
    EXPECT_EQ(docs::param_screen(), 0);
    EXPECT_EQ(list_of(core::params.tabs), (std::vector<int>{8, 16, 0xFF}));
}

TEST_F(ParamScreenTest, FieldsLeftBeforeAnEscapeStayChangedInMemory) {
    // A leading FFh makes this an empty list, which is shown as an empty text instead of a row of
    // zeros.
    std::memset(core::params.user[0].set_codes, 0xFF, 21);
    keys({k_del});
    type("12");
    keys({k_return, k_del});
    type("5");
    keys({k_return});                                         // field 2
    keys({k_return, k_return, k_return, k_return, k_return}); // fields 3 to 7
    type("BOLD");
    keys({k_return, k_del});
    type("27,69");
    keys({k_return, k_esc});
    // The result is 0 although five fields before the Escape already hold new contents, so a
    // caller must not take 0 to mean an unchanged record.
    EXPECT_EQ(docs::param_screen(), 0);
    EXPECT_EQ(int(core::params.left_margin), 12);
    EXPECT_EQ(int(core::params.para_begin), 5);
    EXPECT_STREQ(core::params.user[0].name, "BOLD");
    EXPECT_EQ(list_of(core::params.user[0].set_codes), (std::vector<int>{27, 69, 0xFF}));
    EXPECT_FALSE(std::filesystem::exists("QE.PAR"));
}

TEST_F(ParamScreenTest, TheWholeDialogueSavesTheRecord) {
    for (int i = 0; i < 19; ++i)
        keys({k_return});
    // The second answer belongs to special_chars, hence the 1 expected there at the end.
    keys({'n', 'y', 'n'});
    keys({k_del});
    type("MY.PAR\r");
    EXPECT_EQ(docs::param_screen(), 1);
    EXPECT_STREQ(core::settings.param_name, "MY.PAR");
    EXPECT_EQ(text_at(18, 24, 34), "*** SAVING DOCUMENT PARAMETERS ***");
    EXPECT_EQ(read_file("MY.PAR"), record_bytes());
    // Reads the raw bytes of the record, which are also those of the file, to show that 'y' is
    // stored as the word 1, low byte first.
    EXPECT_EQ(word_at(offsetof(core::Params, special_chars)), 1);
}

TEST_F(ParamScreenTest, AFailedSaveIsReportedAndStillCounts) {
    for (int i = 0; i < 19; ++i)
        keys({k_return});
    keys({'n', 'n', 'n', k_del});
    type("NODIR\\X.PAR\r");
    // The key k_shot comes before the 'x' that answers the message, so the screen is captured
    // while the message is still up.
    keys({k_shot, 'x'});
    // The result 1 means that the dialogue was gone through to its end, not that the file was
    // written.
    EXPECT_EQ(docs::param_screen(), 1);
    EXPECT_TRUE(keys_used()) << "the message waits for a key before the menu goes on";
    shot(0);
    EXPECT_EQ(message(), "Error Saving Parameter FIle!");
}

TEST_F(ParamScreenTest, APartialWindowRefusesTheDialogue) {
    app::set_window_top(5);
    core::params.left_margin = 9;
    // A single key is enough: the dialogue is refused before any field is offered, and left_margin
    // keeps its 9. The result is 1 here as well, though nothing was edited.
    keys({'x'});
    EXPECT_EQ(docs::param_screen(), 1);
    EXPECT_EQ(int(core::params.left_margin), 9);
    EXPECT_TRUE(keys_used());
}

} // namespace
