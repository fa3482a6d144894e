// The one escaping routine of the XML and HTML writers: each row's
// expected bytes are written by hand from the XML 1.0 rules.
#include <gtest/gtest.h>

#include <string>

#include "convert/export_xml.h"

namespace {

// The strings are std::string so that a row can hold a NUL: the control-character row passes its
// length, 10, which counts the NUL inside and the literal's own closing one, and both must vanish.
struct Row {
    const char* name;
    std::string in;
    std::string out;
};

TEST(XmlEscape, MarkupControlsAndBadUtf8) {
    // Malformed input yields one U+FFFD (EF BF BD) per rejected byte, not per sequence: the cut E2
    // 99 gives two, F4 90 80 80 gives four. Literals are split after some hex escapes because a
    // following letter such as "b" would be read as another hex digit.
    const Row rows[] = {
        {"plain text stays", "Hello, world.", "Hello, world."},
        {"the five specials", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
        {"an entity is not kept", "&amp;", "&amp;amp;"},
        {"tab LF CR stay", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"other controls go",
         std::string("a\x01\x08\x0b\x0c\x1f"
                     "b\0c",
                     10),
         "abc"},
        {"two, three, four byte UTF-8 kept", "\xc3\xa9\xe2\x99\xa5\xf0\x9f\x98\x80",
         "\xc3\xa9\xe2\x99\xa5\xf0\x9f\x98\x80"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {"a cp437 byte taken as Latin-1", "caf\xe9", "caf\xef\xbf\xbd"},
        {"a cut sequence at the end", "x\xe2\x99", "x\xef\xbf\xbd\xef\xbf\xbd"},
        {"an overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"an overlong three-byte form", "\xe0\x80\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"a surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"U+FFFE is no character", "\xef\xbf\xbe", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"a special after bad bytes", "\xff<", "\xef\xbf\xbd&lt;"},
    };
    for (const Row& r : rows) {
        // The "[" already in place must survive, which proves that the routine appends to its
        // output.
        std::string out = "[";
        convert::xml_escape(out, r.in);
        // EXPECT lets the later rows run after a mismatch.
        EXPECT_EQ(out, "[" + r.out) << r.name;
    }
}

} // namespace
