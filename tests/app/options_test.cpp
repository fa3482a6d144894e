// The command line: one table of option words and what each leaves in the
// settings record (or the character it reports), then the steps of start-up
// that fill the record before and after the options.
#include "app/options.h"
#include "app/startup.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using core::settings;

// One row of the option table. The words leave out the program name, which the test puts in front
// itself, and they are read in order by a single call, so a row can also test what a later option
// does to an earlier one.
struct Case {
    std::vector<std::string> words;
    char bad; // the character reported, 0 none
    // Reads the global settings record, so it must run after read_options and before the next row
    // resets the record. It is nullptr where the reported character is the whole result; the loop
    // tests for that, since calling an empty std::function throws.
    std::function<void()> check;
};

// Compares from entry 0 on, as far as the list goes, so entries beyond a shorter list would go
// unchecked. The message prints i - 1 because i has already moved on when a failure is reported.
void colors_are(std::initializer_list<int> want) {
    int i = 0;
    for (int v : want)
        EXPECT_EQ(settings.colors[i++], v) << "colors entry " << i - 1;
}

// The four rows move together: the text ends three rows above the bottom row, the window ends with
// the text, and the penultimate row is one less, as in 23, 20, 20, 19.
void rows_are(int bottom, int text_bottom, int win_bottom, int win_penult) {
    EXPECT_EQ(settings.bottom_row, bottom);
    EXPECT_EQ(settings.text_bottom, text_bottom);
    EXPECT_EQ(settings.win_bottom, win_bottom);
    EXPECT_EQ(settings.win_penult, win_penult);
}

// Takes the row and the text separately because they can differ: -w11 leaves row 0 but keeps the
// text "11". The other rows follow from w; with 5 the input row is 6, the message row 8, and text
// and window start at 9.
void top_is(int w, const char* text) {
    EXPECT_EQ(settings.top_row, w);
    EXPECT_EQ(settings.input_row, w + 1);
    EXPECT_EQ(settings.msg_row, w + 3);
    EXPECT_EQ(settings.text_top, w + 4);
    EXPECT_EQ(settings.win_top, w + 4);
    EXPECT_STREQ(settings.top_text, text);
}

const std::string x30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
// 50 characters, beyond the 40 that the find and replace defaults keep, as the 30 of x30 are
// beyond the 24 of the help path.
const std::string x50 = x30 + "abcdefghijklmnopqrst";
// A path of the system's greatest length (4095 characters), and one longer.
const std::string longest = "/" + std::string(4094, 'p');
// Three characters too many, and unlike the p's before them, so a cut in the wrong place shows in
// the comparison with longest.
const std::string too_long = longest + "XYZ";

// Order matters inside a row: -a switches ANSI mode on and a second one off again, and -a after
// -w5 puts the top row back to 0, while -w5 after -a keeps 5.
const std::vector<Case> cases = {
    {{"-a"}, 0, [] { EXPECT_EQ(settings.ansi_mode, 1); }},
    {{"-a", "-a"}, 0, [] { EXPECT_EQ(settings.ansi_mode, 0); }},
    {{"-w5", "-a"}, 0, [] { top_is(0, "0"); }},
    {{"-a", "-w5"}, 0, [] { top_is(5, "5"); }},
    {{"-a:KEYS.ANS"},
     0,
     [] {
         // With a colon the rest of the word is a file name, and the mode itself stays off.
         EXPECT_EQ(settings.ansi_mode, 0);
         EXPECT_STREQ(settings.keys_file, "KEYS.ANS");
     }},
    {{"-amw0"},
     0,
     [] {
         // Letters can share a word: a and m are read in turn, then w takes the 0 as its value.
         EXPECT_EQ(settings.ansi_mode, 1);
         EXPECT_EQ(settings.plain_chars, 1);
         top_is(0, "0");
     }},
    {{"-f1"},
     0,
     [] {
         colors_are({0x17, 0x97, 0x71, 0xF1, 0x1F, 0x9F, 0x79});
     }},
    {{"-f17"},
     0,
     [] {
         colors_are({0x17, 0x97, 0x71, 0xF1, 0x1F, 0x9F, 0x79});
     }},
    {{"-f47"},
     0,
     [] {
         // The first digit is the high half of the byte and the second the low half, giving 47h.
         // The third entry swaps the halves (74h), the fifth and seventh add 08h to these two
         // (4Fh, 7Ch), and the second, fourth and sixth add 80h to the entry before them (C7h,
         // F4h, CFh).
         colors_are({0x47, 0xC7, 0x74, 0xF4, 0x4F, 0xCF, 0x7C});
     }},
    {{"-fr"},
     0,
     [] {
         colors_are({0x47, 0xC7, 0x74, 0xF4, 0x4F, 0xCF, 0x7C});
     }},
    {{"-fY"},
     0,
     [] {
         colors_are({0x16, 0x96, 0x61, 0xE1, 0x1E, 0x9E, 0x69});
     }},
    {{"-fg"},
     0,
     [] {
         colors_are({0x02, 0x82, 0x20, 0xA0, 0x0A, 0x8A, 0x28});
     }},
    {{"-fi"},
     0,
     [] {
         // This preset departs from the pattern in its last two entries: by the rule 70h would
         // give F8h and 0Fh, not 87h and 18h.
         colors_are({0x70, 0xF0, 0x07, 0x87, 0x78, 0x87, 0x18});
     }},
    {{"-f"},
     0,
     [] {
         colors_are({0x17, 0x97, 0x71, 0xF1, 0x1F, 0x9F, 0x79});
     }},
    {{"-of"}, 0, [] { EXPECT_EQ(settings.audio_off, 1); }},
    {{"-f1m"},
     0,
     [] {
         colors_are({0x17, 0x97, 0x71, 0xF1, 0x1F, 0x9F, 0x79});
         EXPECT_EQ(settings.plain_chars, 1) << "the letter after one digit is an option";
     }},
    {{"-fxm"},
     0,
     [] {
         colors_are({0x17, 0x97, 0x71, 0xF1, 0x1F, 0x9F, 0x79});
         EXPECT_EQ(settings.plain_chars, 1) << "an unknown preset letter is consumed";
     }},
    {{"-f1%"}, '%', nullptr},
    {{"-dG"}, 0, [] { EXPECT_EQ(settings.drive, 'C'); }},
    {{"-dc"}, 0, [] { EXPECT_EQ(settings.drive, 'c'); }},
    {{"-dAm"},
     0,
     [] {
         EXPECT_EQ(settings.drive, 'A');
         EXPECT_EQ(settings.plain_chars, 0) << "-d takes the rest";
     }},
    {{"-d"}, 0, [] { EXPECT_EQ(settings.drive, 'C'); }},
    {{"-j"}, 0, [] { rows_are(23, 20, 20, 19); }},
    {{"-j2"}, 0, [] { rows_are(21, 18, 18, 17); }},
    {{"-j2m"},
     0,
     [] {
         rows_are(21, 18, 18, 17);
         EXPECT_EQ(settings.plain_chars, 0) << "a number ends the word";
     }},
    {{"-jm"},
     0,
     [] {
         rows_are(23, 20, 20, 19);
         EXPECT_EQ(settings.plain_chars, 1);
     }},
    {{"-j", "-j"}, 0, [] { rows_are(22, 19, 19, 18); }},
    {{"-j0"}, '0', nullptr},
    {{"-j00"}, '0', nullptr},
    {{"-j99"}, 0, [] { rows_are(14, 11, 11, 10); }},
    {{"-j5", "-j9"}, 0, [] { rows_are(14, 11, 11, 10); }},
    {{"-w10", "-j"},
     0,
     [] {
         // -w10 counts as row 9, in the text too, whereas -w11 is out of range and leaves the row
         // alone. The -j after it moves the bottom rows without touching the top.
         rows_are(23, 20, 20, 19);
         top_is(9, "9");
     }},
    {{"-w11"}, 0, [] { top_is(0, "11"); }},
    {{"-w3", "-w11"}, 0, [] { top_is(3, "11"); }},
    {{"-w-1"}, 0, [] { top_is(0, "-1"); }},
    {{"-w7x"}, 0, [] { top_is(7, "7x"); }},
    {{"-w123456"}, 0, [] { top_is(0, "1234"); }},
    {{"-W4"}, 0, [] { top_is(4, "4"); }},
    // Paths are kept whole up to the system's limit; -h stays a short path.
    {{"-x" + longest}, 0, [] { EXPECT_EQ(std::string(settings.dict_path), longest); }},
    {{"-c" + longest}, 0, [] { EXPECT_EQ(std::string(settings.shell_path), longest); }},
    {{"-h" + x30}, 0, [] { EXPECT_EQ(std::string(settings.help_path), x30.substr(0, 24)); }},
    {{"-z" + longest}, 0, [] { EXPECT_EQ(std::string(settings.exe_path), longest); }},
    {{"-t" + longest}, 0, [] { EXPECT_EQ(std::string(settings.cut_name), longest); }},
    {{"-u" + too_long}, 0, [] { EXPECT_EQ(std::string(settings.param_name), longest); }},
    {{"-a:" + longest}, 0, [] { EXPECT_EQ(std::string(settings.keys_file), longest); }},
    {{"-s" + x50}, 0, [] { EXPECT_EQ(std::string(settings.find_default), x50.substr(0, 40)); }},
    {{"-r" + x50}, 0, [] { EXPECT_EQ(std::string(settings.repl_default), x50.substr(0, 40)); }},
    {{"-e" + longest},
     0,
     [] {
         EXPECT_EQ(std::string(settings.doc_name), longest);
         EXPECT_EQ(settings.first_command, 'E');
     }},
    {{"-p" + too_long},
     0,
     [] {
         // -p fills both names, and both are cut to the same limit.
         EXPECT_EQ(std::string(settings.doc_name), longest);
         EXPECT_EQ(std::string(settings.print_name), longest);
     }},
    // A word that is not an option names the document to edit, unless -e or
    // -p did; after "--" every word is a name.
    {{"notes/MEMO.DOC"},
     0,
     [] {
         EXPECT_STREQ(settings.doc_name, "notes/MEMO.DOC");
         EXPECT_EQ(settings.first_command, 'E');
     }},
    {{"A.DOC", "B.DOC"}, 0, [] { EXPECT_STREQ(settings.doc_name, "A.DOC"); }},
    {{"-eA.DOC", "B.DOC"}, 0, [] { EXPECT_STREQ(settings.doc_name, "A.DOC"); }},
    {{"B.DOC", "-pA.DOC"},
     0,
     [] {
         // An option replaces a name given as a plain word, though a second plain word does not.
         EXPECT_STREQ(settings.doc_name, "A.DOC");
         EXPECT_EQ(settings.first_command, 'P');
     }},
    {{"-o", "--", "-x.doc"},
     0,
     [] {
         EXPECT_STREQ(settings.doc_name, "-x.doc");
         EXPECT_EQ(settings.audio_off, 1);
         EXPECT_STREQ(settings.dict_path, "KWSSPEC.DIC") << "-x after -- is no option";
     }},
    {{"-o"},
     0,
     [] {
         EXPECT_STREQ(settings.doc_name, "");
         EXPECT_EQ(settings.first_command, 0);
     }},
    {{"-eA.DOC", "-pB.DOC"},
     0,
     [] {
         EXPECT_STREQ(settings.doc_name, "B.DOC");
         EXPECT_STREQ(settings.print_name, "B.DOC");
         EXPECT_EQ(settings.first_command, 'P');
     }},
    {{"-pB.DOC", "-eA.DOC"},
     0,
     [] {
         // The later option decides the document and the first command, but -e leaves the print
         // name that -p set.
         EXPECT_STREQ(settings.doc_name, "A.DOC");
         EXPECT_STREQ(settings.print_name, "B.DOC");
         EXPECT_EQ(settings.first_command, 'E');
     }},
    {{"-bq", "-gikl", "-nov", "-y"},
     0,
     [] {
         // Ten letters in four words against ten settings: none of these letters may take the rest
         // of its word as a value, or the ones behind it would be lost.
         EXPECT_EQ(settings.from_brennock, 1);
         EXPECT_EQ(settings.clone, 1);
         EXPECT_EQ(settings.preserve_screen, 1);
         EXPECT_EQ(settings.crit_handler, 0);
         EXPECT_EQ(settings.reverse_menu, 0);
         EXPECT_EQ(settings.bottom_up, 1);
         EXPECT_EQ(settings.network, 1);
         EXPECT_EQ(settings.audio_off, 1);
         EXPECT_EQ(settings.insert_mode, 0);
         EXPECT_EQ(settings.bios_scroll, 1);
     }},
    {{"-l", "-L"}, 0, [] { EXPECT_EQ(settings.bottom_up, 0); }},
    {{"MEMO.DOC", "-m", "-"},
     0,
     [] {
         // A hyphen alone is not reported as an error.
         EXPECT_EQ(settings.plain_chars, 1);
         EXPECT_STREQ(settings.doc_name, "MEMO.DOC");
     }},
    {{"-%"}, '%', nullptr},
    {{"-m%o"}, '%', [] { EXPECT_EQ(settings.audio_off, 0) << "reading stops at the error"; }},
    {{"-m", "-1"}, '1', nullptr},
    {{"-\xE9"}, '\xE9', nullptr},
};

TEST(Options, TableOfWords) {
    for (const Case& c : cases) {
        std::string name;
        for (const auto& w : c.words)
            name += w + " ";
        SCOPED_TRACE(name);
        // The record is global and some options toggle, so a value left by the row before would
        // turn the result round.
        settings = core::Settings{};
        // Holds pointers into a literal and the const table, so read_options must not write to the
        // words. There is no null pointer at the end as in main's argv; the count alone marks the
        // end.
        std::vector<char*> argv = {const_cast<char*>("qe")};
        for (const auto& w : c.words)
            argv.push_back(const_cast<char*>(w.c_str()));
        EXPECT_EQ(app::read_options(int(argv.size()), argv.data()), c.bad);
        if (c.check) c.check();
    }
}

TEST(Options, InitialSettingsTakeComspecWhole) {
    setenv("COMSPEC", ("/usr/local/bin/" + x30).c_str(), 1);
    app::initial_settings();
    EXPECT_EQ(std::string(settings.shell_path), "/usr/local/bin/" + x30);
    unsetenv("COMSPEC");
    // The second call must replace the long path left by the first, now that the variable is gone.
    app::initial_settings();
    EXPECT_STREQ(settings.shell_path, "\\command.com");
    EXPECT_STREQ(settings.top_text, "0");
    // The drive comes from the running system, so the test can ask for no more than a capital
    // letter.
    EXPECT_GE(settings.drive, 'A');
    EXPECT_LE(settings.drive, 'Z');
}

TEST(Options, WordTablesKeepTheFirst15Words) {
    std::vector<std::string> words = {"qe", "-m", "ONE"};
    for (int i = 0; i < 20; ++i)
        words.push_back("W" + std::to_string(i));
    // Filled after words is complete, because a push_back may move the strings and leave earlier
    // pointers dangling.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    settings = core::Settings{};
    app::keep_words(int(argv.size()), argv.data());
    EXPECT_EQ(settings.arg_count, 15);
    // Entry 14 of the full list: qe, -m and ONE take 0 to 2, so W0 is 3 and W11 is 14.
    EXPECT_STREQ(settings.arg_list[14], "W11");
    EXPECT_STREQ(settings.file_args[0], "qe");
    EXPECT_STREQ(settings.file_args[1], "ONE");
    // This table skips -m, so the names sit one place earlier and W12 is the fifteenth.
    EXPECT_STREQ(settings.file_args[14], "W12");

    // Without the reset, file_args[2] could still point to W0 from the first call.
    settings = core::Settings{};
    app::keep_words(3, argv.data());
    // The option counts here, but it leaves two entries in file_args, so the third stays null.
    EXPECT_EQ(settings.arg_count, 3);
    EXPECT_EQ(settings.file_args[2], nullptr);
}

} // namespace
