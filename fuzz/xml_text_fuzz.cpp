// The pictures' text writer on arbitrary bytes: what it gives must be
// well-formed UTF-8 of characters XML allows, without markup characters but
// its own escapes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "companion/xml_text.h"

namespace {

// The first fault of `text` as XML character data, or nullptr.
const char* fault(const std::string& text)
{
    // Walks the text one character at a time: a byte below 0x80 is one character and is checked
    // alone, any other byte must lead a sequence of 2 to 4 bytes, which is decoded and checked as
    // a whole.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return "a control character";
            if (c == '<' || c == '>' || c == '"') return "a markup character";
            if (c == '&') {
                bool escape = false;
                // An & passes only when one of the four escapes begins at it; near the end compare
                // sees fewer bytes than the escape has and fails, so a final "&am" counts as a
                // bare &.
                for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;"})
                    escape = escape || text.compare(i, std::string(e).size(), e) == 0;
                if (!escape) return "an & that escapes nothing";
            }
            ++i;
            continue;
        }
        // Lead bytes 0xC2..0xDF, 0xE0..0xEF and 0xF0..0xF4 give 2, 3 and 4 bytes; 0x80..0xC1 and
        // 0xF5 up give 0. For example, 0xE2 gives 3.
        std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return "a bad lead byte or a cut sequence";
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them.
        std::uint32_t code = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return "a missing continuation byte";
            code = code << 6 | (b & 0x3F);
        }
        // Each length has a smallest code point it may carry: 0xE0 0x80 0x80 decodes to 0, below
        // 0x800, so it is overlong.
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least) return "an overlong sequence";
        if (code >= 0xD800 && code <= 0xDFFF) return "a surrogate";
        if (code > 0x10FFFF) return "beyond U+10FFFF";
        if (code == 0xFFFE || code == 0xFFFF) return "U+FFFE or U+FFFF";
        i += length;
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = pexmoor::companion::xmlText(std::string(reinterpret_cast<const char*>(data), size));
    if (const char* what = fault(text)) {
        std::fprintf(stderr, "xml text: %s\n", what);
        std::abort();
    }
    return 0;
}
