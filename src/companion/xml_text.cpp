#include "companion/xml_text.h"

namespace pexmoor::companion {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool continuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return b >= low && b <= high;
}

// The length of the well-formed sequence that starts at text[i], or 0; in
// `taken` the bytes of its maximal subpart that were still well formed (at
// least 1), which the Unicode standard replaces by one U+FFFD.
std::size_t sequence(const std::string& text, std::size_t i, std::size_t& taken)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // overlong
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;   // overlong
        if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF
    }
    taken = 1;
    if (length == 0) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if (!(k == 1 ? continuation(b, low, high) : continuation(b))) return 0;
        ++taken;
    }
    return length;
}

}  // namespace

std::string xmlText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                out += '?';
            else if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c == '"')
                out += "&quot;";
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        const std::size_t length = sequence(text, i, taken);
        // U+FFFE and U+FFFF are no characters of XML.
        const bool nonCharacter = length == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                                  static_cast<unsigned char>(text[i + 2]) >= 0xBE;
        if (length > 0 && !nonCharacter) {
            out.append(text, i, length);
            i += length;
        } else {
            out += kReplacement;
            i += length > 0 ? length : taken;
        }
    }
    return out;
}

std::string shortenedText(const std::string& text, std::size_t most)
{
    // A character starts at every byte that is not a continuation byte.
    auto starts = [](unsigned char c) { return (c & 0xC0) != 0x80; };
    std::size_t characters = 0, cut = text.size();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!starts(static_cast<unsigned char>(text[at]))) continue;
        ++characters;
        if (characters == most) cut = at;  // where the ellipsis goes, if one is needed
        if (characters > most) return text.substr(0, cut) + "\u2026";
    }
    return text;
}

}  // namespace pexmoor::companion
