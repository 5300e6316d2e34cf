#pragma once
// Text for an SVG picture.
#include <cstddef>
#include <string>

namespace pexmoor::companion {

// Text made safe for XML: markup characters escaped, control bytes replaced
// by '?', and each maximal invalid subpart of a UTF-8 sequence (the Unicode
// standard's rule), U+FFFE and U+FFFF replaced by U+FFFD.
std::string xmlText(const std::string& text);

// A title of at most kMostTitle characters fits a picture's line; a mass's
// name of at most kMostName keeps a legend and a report's tables within the
// page. Longer texts are shown cut, ending in an ellipsis.
inline constexpr std::size_t kMostTitle = 80;
inline constexpr std::size_t kMostName = 16;

// `text` (UTF-8) in at most `most` characters (1 or more), the ellipsis
// "\u2026" among them: cut before a character, never inside one. A text
// that fits is returned as it is.
std::string shortenedText(const std::string& text, std::size_t most);

}  // namespace pexmoor::companion
