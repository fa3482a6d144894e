// The document reader's model where the readers of the formats cannot
// show it: the ruler each paragraph gets, centring, justification, page
// breaks and the page texts, from documents written byte by byte.
#include <gtest/gtest.h>

#include "convert/doc_model.h"
#include "tests/convert/export_fixture.h"

namespace {

using namespace exporttest;

constexpr const char* no_names[4] = {"", "", "", ""};

convert::Document read(const std::string& bytes) {
    convert::Document doc;
    convert::read_document(bytes, params_named(no_names), doc);
    return doc;
}

TEST(DocModel, RulerLinesSetMarginsIndentAndTabs) {
    // Column 1 is the character after the marker: L at 6, P at 11, T at
    // 17 and 27, R at 40.
    const convert::Document doc = read("Before.\r\n\x0b-----L----P-----T---------T------------R\r\n"
                                       "After.\r\n\x0bT\r\nTabs only.\r\n");
    ASSERT_EQ(doc.paras.size(), 3u);
    EXPECT_EQ(doc.paras[0].ruler.left, 10);
    EXPECT_EQ(doc.paras[0].ruler.right, 75);
    EXPECT_EQ(doc.paras[0].ruler.tabs, (std::vector<int>{20, 30}));
    const convert::Ruler& r = doc.paras[1].ruler;
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.para, 11);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.tabs, (std::vector<int>{17, 27}));
    // No L, R or P: the margins stay, the paragraph beginning goes.
    const convert::Ruler& t = doc.paras[2].ruler;
    EXPECT_EQ(t.left, 6);
    EXPECT_EQ(t.right, 40);
    EXPECT_EQ(t.para, convert::no_para_column);
    EXPECT_EQ(t.tabs, (std::vector<int>{1}));
}

TEST(DocModel, StatementsShapeParagraphsAndPages) {
    const convert::Document doc =
        read("\x0bH1: Head\r\n\x0b"
             "F1,2024Foot\r\n\x0bsn:5\r\n\x0bSJ\r\nJustified.\r\n"
             "\x0b"
             "EJ\r\n\x0b"
             "Cmid\r\n\x0b"
             "Ctab\there\r\n\x0b"
             "AP\r\nNew page.\r\n"
             "\x0bLS text after LS is no ruler\r\n\x0b\"comment\r\nEnd.\r\n");
    ASSERT_EQ(doc.paras.size(), 5u);
    EXPECT_EQ(doc.header, " Head");
    EXPECT_EQ(doc.footer, "Foot"); // the argument's digits are skipped
    EXPECT_TRUE(doc.page_numbers);
    EXPECT_EQ(doc.first_page_number, 5);
    EXPECT_TRUE(doc.paras[0].justified);
    EXPECT_FALSE(doc.paras[1].justified);
    EXPECT_TRUE(doc.paras[1].centred);
    EXPECT_EQ(doc.paras[1].runs[0].text, "mid");
    EXPECT_FALSE(doc.paras[2].centred); // a centring line with a tab is not centred
    EXPECT_TRUE(doc.paras[3].page_break_before);
    EXPECT_FALSE(doc.paras[4].page_break_before);
    EXPECT_EQ(doc.paras[4].ruler.left, 10); // the LS line did not change the ruler
    EXPECT_EQ(doc.paras[4].spacing, 1);     // LS with no separator is 1
}

TEST(DocModel, LineSpacingFromLsStatements) {
    const convert::Document doc = read("One.\r\n\x0bLS:2\r\nTwo.\r\n\x0bls:0\r\nOver.\r\n"
                                       "\x0bLS:9\r\nWide.\r\n");
    ASSERT_EQ(doc.paras.size(), 4u);
    EXPECT_EQ(doc.paras[0].spacing, 1);
    EXPECT_EQ(doc.paras[1].spacing, 2);
    EXPECT_EQ(doc.paras[2].spacing, 1); // printing over the same line: single here
    EXPECT_EQ(doc.paras[3].spacing, 3); // at most triple
}

TEST(DocModel, RunsSplitWhereAttributesChange) {
    const convert::Document doc =
        read(at(0x88, "ab") + at(0x98, "c") + "d" + at(0x80, "e") + "\r\n");
    ASSERT_EQ(doc.paras.size(), 1u);
    // The syllable mark changes nothing printed; an empty prefix is no attribute.
    ASSERT_EQ(doc.paras[0].runs.size(), 2u);
    EXPECT_EQ(doc.paras[0].runs[0].attr, convert::attr_bold);
    EXPECT_EQ(doc.paras[0].runs[0].text, "abc");
    EXPECT_EQ(doc.paras[0].runs[1].attr, 0);
    EXPECT_EQ(doc.paras[0].runs[1].text, "de");
}

TEST(DocModel, UserAttributeNamesMapWhereEvident) {
    struct Row {
        const char* name;
        convert::UserStyle style;
    };
    const Row rows[] = {
        {"ITAL", convert::style_italic},    {"ital", convert::style_italic},
        {"SUPR", convert::style_super},     {"SUPE", convert::style_super},
        {"SUBS", convert::style_sub},       {"Sub", convert::style_sub},
        {"COND", convert::style_condensed}, {"BOLD", convert::style_named},
        {"", convert::style_named},         {"IT X", convert::style_named},
    };
    for (const Row& r : rows)
        EXPECT_EQ(convert::user_style_of(r.name), r.style) << r.name;
}

TEST(DocModel, OtherFormatsAreNotDocuments) {
    EXPECT_NE(convert::not_a_document("%PDF-1.4 ..."), "");
    EXPECT_NE(convert::not_a_document(std::string("PK\x03\x04rest", 8)), "");
    EXPECT_EQ(convert::not_a_document("PK is fine as text\r\n"), "");
    EXPECT_EQ(convert::not_a_document("\x1a"), "");
}

} // namespace
