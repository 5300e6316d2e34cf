#pragma once
// The pieces of the companions' pictures: SVG text written in printf
// pieces, numbers as a person reads them, and peak marks whose labels keep
// clear of each other.
#include <string>
#include <vector>

namespace pexmoor::companion {

// The page of every picture: A4 landscape (297 mm by 210 mm), four user
// units to the millimetre.
inline constexpr double kPageWidth = 1188.0;
inline constexpr double kPageHeight = 840.0;

class Svg {
public:
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void raw(const std::string& text) { text_ += text; }
    std::string& text() { return text_; }

private:
    std::string text_;
};

// The page's head: the SVG element, the title, a white page, the title in
// bold (shortened past kMostTitle characters) and a line of facts under it.
void pageHead(Svg& svg, const std::string& title, const std::string& facts);

// A value as a person reads it: up to `digits` significant digits, the sign
// U+2212 (numeric/people.h).
std::string glance(double value, int digits);

// Whether a coordinate can be written: a finite number on the page, or not
// far off it. One that is not is left out with what it places.
bool onPage(double c);

// A panel's frame from (left, top) to (right, bottom), with the line of
// zero at `zeroY` when the panel's values run across zero.
void panelFrame(Svg& svg, double left, double top, double right, double bottom, bool acrossZero, double zeroY);

// A point of a curve in the page's coordinates, and a curve's line style.
struct PagePoint {
    double x, y;
};
struct LineStyle {
    const char* colour;
    double width;
    const char* dash;  // nullptr: solid
};

// A curve through runs of points, one path: each run drawn as one line, a
// point off the page breaking its run, and a run of one point shown as a dot
// as wide as the stroke.
void curvePath(Svg& svg, const std::vector<std::vector<PagePoint>>& runs, const LineStyle& style);

// The width of a text in DejaVu Sans, about 0.6 em a character.
double textWidth(const std::string& text, double size);

// The place a label takes on the page.
struct Label {
    double left, top, right, bottom;
    bool overlaps(const Label& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// A peak at (x, y): a ring in the curve's colour and its text beside it,
// to the left where the panel ends on the right, stepped down and then up
// past the labels already placed, inside the panel's top and bottom.
void peakMark(Svg& svg, double x, double y, const char* colour, const std::string& text, const Label& panel,
              std::vector<Label>& placed);

}  // namespace pexmoor::companion
