// Text for the pictures: markup escaped, control bytes as '?', and bytes
// that are no UTF-8 replaced as the Unicode standard says, one U+FFFD for
// each maximal invalid subpart, so that every picture is well-formed XML
// whatever bytes a title, a name or a folder holds.
#include <gtest/gtest.h>

#include <string>

#include "companion/xml_text.h"

namespace pexmoor::companion {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(PlotXmlText, BytesBecomeCharactersOfXml)
{
    struct Case {
        const char* name;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text", "mass 1", "mass 1"},
        {"markup", "a<b & c>\"d\"", "a&lt;b &amp; c&gt;&quot;d&quot;"},
        {"controls", "a\tb\nc\x7f", "a?b?c?"},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"U+FFFD itself", R, R},
        {"U+FFFE", "\xEF\xBF\xBE,b", R + ",b"},
        {"U+FFFF", "\xEF\xBF\xBF", R},
        {"U+FFFD's neighbour U+FFFC", "\xEF\xBF\xBC", "\xEF\xBF\xBC"},
        // the standard's own example: a, F1 80 80, E1 80, C2, b, 80, c, 80, BF, d
        {"maximal subparts",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
        {"lead bytes F5 to FF", "\xF9\x8E\xB0", R + R + R},
        {"FF then continuations", "\xFF\x80\x80", R + R + R},
        {"overlong two bytes", "\xC0\xAF", R + R},
        {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
        {"overlong four bytes", "\xF0\x80\x80\xAF", R + R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"largest character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"cut at the end", "x\xE2\x82", "x" + R},
        {"cut before ASCII", "\xF0\x9F\x98<", R + "&lt;"},
    };
    for (const Case& c : cases) EXPECT_EQ(xmlText(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace pexmoor::companion
