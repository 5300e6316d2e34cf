#pragma once
// Text for an SVG picture.
#include <string>

namespace pexmoor::companion {

// Text made safe for XML: markup characters escaped, control bytes replaced
// by '?', and each maximal invalid subpart of a UTF-8 sequence (the Unicode
// standard's rule), U+FFFE and U+FFFF replaced by U+FFFD.
std::string xmlText(const std::string& text);

}  // namespace pexmoor::companion
