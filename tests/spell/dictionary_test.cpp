// The checker's dictionaries: hunspell's, found by name, path or locale, and
// the user's special dictionary, a file of one word a line.
#include <gtest/gtest.h>

#include "platform/spell_dict.h"
#include "spell/dictionary.h"
#include "spell_fixture.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// Checks how a dictionary is found from a name or the locale, and how the opened dictionary
// accepts, adds and suggests words. Each test works inside its own SpellDir with the locale
// variables and DICPATH cleared, so the caller's settings have no influence and relative names
// such as KWSSPEC.DIC land there. The spell functions share one open dictionary: it is opened
// first, special words are then loaded or added to it, and closing it forgets them. TearDown
// closes it even after tests that opened none.
class SpellDictionary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(sd.dir.empty());
        ASSERT_EQ(chdir(sd.dir.c_str()), 0);
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "DICPATH"})
            unsetenv(v);
    }
    void TearDown() override { spell::close_dictionary(); }
    test::SpellDir sd;
};

TEST_F(SpellDictionary, TheDictionaryIsFoundByPathLanguageOrLocale) {
    std::string aff, dic, lang;
    const std::string base = sd.dict();
    struct Case {
        const char* name;
        std::vector<const char*> env;
        // An empty choice leaves the decision to the locale variables. In env, DIR stands for the
        // test dictionary's directory, which is known only at run time.
        std::string choice;
        int found;
        // The language is compared even when nothing is found, since it is then the name that was
        // tried, such as xx_TEST-none; dic counts only for a found dictionary.
        std::string lang, dic;
    } cases[] = {
        {"a path", {}, base, 1, "xx_TEST", base + ".dic"},
        {"a path with .dic", {}, base + ".dic", 1, "xx_TEST", base + ".dic"},
        {"a missing path", {}, base + "-none", 0, "xx_TEST-none", ""},
        {"a language in DICPATH",
         {"DICPATH=/nonexistent:DIR"},
         "xx_TEST",
         1,
         "xx_TEST",
         base + ".dic"},
        {"LC_MESSAGES before LANG",
         {"DICPATH=DIR", "LC_MESSAGES=xx_TEST.UTF-8", "LANG=de_AT"},
         "",
         1,
         "xx_TEST",
         base + ".dic"},
        {"LC_ALL first",
         {"DICPATH=DIR", "LC_ALL=xx_TEST@euro", "LC_MESSAGES=de_AT"},
         "",
         1,
         "xx_TEST",
         base + ".dic"},
        {"a missing language", {"DICPATH=DIR"}, "zz_ZZ", 0, "zz_ZZ", ""},
    };
    const std::string dict_dir = (sd.dir / "dict").string();
    for (const Case& c : cases) {
        // Variables set by one case would otherwise still be there for the next.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "DICPATH"})
            unsetenv(v);
        for (std::string e : c.env) {
            // For example, DICPATH=/nonexistent:DIR becomes the name DICPATH and the value
            // /nonexistent: followed by dict_dir, split at the first equals sign.
            std::size_t at = e.find("DIR");
            if (at != std::string::npos) e.replace(at, 3, dict_dir);
            std::size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        // A path left from the case before must not pass for this one's result.
        dic.clear();
        EXPECT_EQ(platform::find_dictionary(c.choice, aff, dic, lang), c.found) << c.name;
        EXPECT_EQ(lang, c.lang) << c.name;
        if (c.found) {
            EXPECT_EQ(dic, c.dic) << c.name;
        }
    }
}

TEST_F(SpellDictionary, TheInstalledUsEnglishDictionaryIsTheDefault) {
    std::string aff, dic, lang;
    // The C locale names no language, so the search has to fall back to en_US.
    setenv("LANG", "C.UTF-8", 1);
    ASSERT_EQ(platform::find_dictionary("", aff, dic, lang), 1)
        << "hunspell-en-us is one of the program's packages";
    EXPECT_EQ(lang, "en_US");
    EXPECT_EQ(dic, "/usr/share/hunspell/en_US.dic");
}

TEST_F(SpellDictionary, AddedWordsAreWrittenAndKnownInTheNextRun) {
    ASSERT_EQ(spell::open_dictionary(sd.dict() + ".aff", sd.dict() + ".dic"), 1);
    EXPECT_TRUE(spell::known_word("quick"));
    EXPECT_TRUE(spell::known_word("Quick")) << "a capital at the start is accepted";
    EXPECT_FALSE(spell::known_word("Quorvel"));
    EXPECT_EQ(spell::load_special("KWSSPEC.DIC"), 0) << "no file holds no words";
    EXPECT_FALSE(std::filesystem::exists(sd.dir / "KWSSPEC.DIC")) << "and is not made by reading";

    ASSERT_EQ(spell::add_special("KWSSPEC.DIC", "Quorvel"), 1);
    EXPECT_TRUE(spell::known_word("Quorvel")) << "accepted at once";
    ASSERT_EQ(spell::add_special("KWSSPEC.DIC", "ririviv"), 1);
    EXPECT_EQ(test::read_file(sd.dir / "KWSSPEC.DIC"), "Quorvel\nririviv\n");

    // The next run: a new dictionary, the special words read again; a last
    // line without its line end (written by hand) still counts.
    spell::close_dictionary();
    // The three lines end in CR LF, in a blank and LF, and in nothing, yet each must give one
    // clean word.
    test::write_file(sd.dir / "KWSSPEC.DIC", "Quorvel\r\n  ririviv \nfrobnicate");
    ASSERT_EQ(spell::open_dictionary(sd.dict() + ".aff", sd.dict() + ".dic"), 1);
    EXPECT_FALSE(spell::known_word("Quorvel"));
    // The lower-case name must find the upper-case file; a name without a file would give 0, as
    // above.
    EXPECT_EQ(spell::load_special("kwsspec.dic"), 3);
    for (const char* w : {"Quorvel", "ririviv", "frobnicate"})
        EXPECT_TRUE(spell::known_word(w)) << w;
    ASSERT_EQ(spell::add_special("KWSSPEC.DIC", "zork"), 1);
    // A line end is put after frobnicate first, or the two words would run together. The older
    // lines keep their bytes.
    EXPECT_EQ(test::read_file(sd.dir / "KWSSPEC.DIC"), "Quorvel\r\n  ririviv \nfrobnicate\nzork\n");
}

TEST_F(SpellDictionary, SuggestionsAreThoseADocumentCanHold) {
    ASSERT_EQ(spell::open_dictionary(sd.dict() + ".aff", sd.dict() + ".dic"), 1);
    std::vector<std::string> s = spell::suggestions("qick", 9);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0], "quick");
    // Both added words are close to "cafx", but only "cafe" is plain ASCII, so the one with the
    // accented letter must be held back.
    spell::add_special("SPECIAL.DIC", "caf\xc3\xa9");
    spell::add_special("SPECIAL.DIC", "cafe");
    for (const std::string& w : spell::suggestions("cafx", 9))
        for (unsigned char c : w)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << w;
    EXPECT_LE(spell::suggestions("qick", 1).size(), 1u);
}

} // namespace
