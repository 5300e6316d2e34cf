#pragma once
// Text for an SVG picture.
#include <string>

namespace pexmoor::companion {

// Text made safe for XML: markup characters escaped, control bytes and
// malformed UTF-8 replaced by '?'.
std::string xmlText(const std::string& text);

}  // namespace pexmoor::companion
