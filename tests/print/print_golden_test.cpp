// Documents printed to disk through the whole program and its real
// dialogue, compared byte for byte with print images derived by hand from
// the page rules (tests/print/golden/NOTES.md shows how each one follows).
#include <gtest/gtest.h>

#include "print/print_fixture.h"

namespace {

using namespace printtest;

struct GoldenCase {
    const char* doc;   // the document in golden/
    const char* image; // its expected print image in golden/
    Answers answers;
    std::vector<const char*> more = {}; // further golden documents the case needs
    core::Params (*params)() = small_params;
    // The message that stays on the screen after the print, until a key.
    const char* notice = nullptr;
};

core::Params form_feed_params() {
    core::Params p = small_params();
    p.form_size = 0;
    return p;
}

const GoldenCase golden_cases[] = {
    {"LETTER.DOC", "LETTER.PRN", {"LETTER.DOC"}},
    {"FORMFEED.DOC", "FORMFEED.PRN", {"FORMFEED.DOC"}, {}, form_feed_params},
    {"PAGENUM.DOC", "PAGENUM.PRN", {"PAGENUM.DOC"}},
    {"JUSTIFY.DOC", "JUSTIFY.PRN", {"JUSTIFY.DOC"}},
    {"SPACING.DOC", "SPACING.PRN", {"SPACING.DOC"}},
    {"GS.DOC", "GS.PRN", {"GS.DOC"}},
    {"PAGESIZE.DOC", "PAGESIZE.PRN", {"PAGESIZE.DOC"}},
    {"RULER.DOC", "RULER.PRN", {"RULER.DOC"}},
    {"PCCODES.DOC", "PCCODES.PRN", {"PCCODES.DOC"}},
    {"USERATTR.DOC", "USERATTR.PRN", {"USERATTR.DOC"}},
    {"BOLDUL.DOC", "BOLDUL.PRN", {"BOLDUL.DOC"}},
    {"RANGE.DOC", "RANGE.PRN", {"RANGE.DOC", "", "3", "4"}, {}, form_feed_params},
    {"CHAIN.DOC", "CHAIN.PRN", {"CHAIN.DOC", "2"}, {"NEXT2.DOC", "NEXT3.DOC"}},
    {"INVALID.DOC",
     "INVALID.PRN",
     {"INVALID.DOC"},
     {},
     small_params,
     "INVALID Format Statement: XY"},
    {"MISC.DOC", "MISC.PRN", {"MISC.DOC"}},
    {"DEFER.DOC", "DEFER.PRN", {"DEFER.DOC"}},
    {"ENDPC.DOC", "ENDPC.PRN", {"ENDPC.DOC"}},
    {"CDFULL.DOC", "CDFULL.PRN", {"CDFULL.DOC"}, {"NEXT4.DOC"}},
    {"HYPHEN.DOC", "HYPHEN.PRN", {"HYPHEN.DOC"}},
    {"SELF.DOC",
     "SELF.PRN",
     {"SELF.DOC"},
     {},
     small_params,
     "CONTINUATION Document Printed Before: SELF.DOC"},
    {"ALOOP.DOC",
     "ALOOP.PRN",
     {"ALOOP.DOC"},
     {"BLOOP.DOC"},
     small_params,
     "CONTINUATION Document Printed Before: aloop.doc"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in GoldenCase's namespace.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.doc;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, PrintsItsImageToDisk) {
    const GoldenCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> files = {{c.doc, golden(c.doc)}};
    for (const char* m : c.more)
        files.push_back({m, golden(m)});
    const fs::path dir = work_dir("golden", c.params(), files);
    ASSERT_FALSE(dir.empty());
    std::vector<test::Step> s = dialogue(c.answers);
    if (c.notice) {
        s.push_back(test::gap_ms(300));
        s.push_back(test::snapshot("notice"));
        s.push_back(test::keys(" "));
    }
    leave(s);
    test::RunOptions opt;
    opt.timeout_s = 15; // a chain that never ends is killed
    const test::RunResult r = test::headless_run({"qe", "-o"}, dir.string(), s, opt);
    if (c.notice) {
        const test::Screen& shown = r.screen("notice");
        EXPECT_TRUE(test::shows(shown, c.notice));
        EXPECT_TRUE(test::shows(shown, "Key SPACE to Continue"));
        // The key only took the message away: the menu is back.
        EXPECT_FALSE(test::shows(r.screen("menu"), c.notice));
    }
    ASSERT_TRUE(fs::exists(dir / c.answers.image)) << r.last().text();
    const std::string got = test::read_file(dir / c.answers.image);
    const std::string want = golden(c.image);
    EXPECT_TRUE(got == want) << c.doc << ": " << first_difference(want, got);
    EXPECT_FALSE(fs::exists(dir / "$$QEMAIN.DOC"));
    EXPECT_FALSE(fs::exists(dir / "$$QEMAIN.BAK"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Images, Golden, ::testing::ValuesIn(golden_cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& i) {
                             // LETTER.PRN becomes LETTER: GoogleTest rejects a dot in a parameter
                             // name, and duplicates too, so image stems must differ between rows.
                             std::string n = i.param.image;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
