/*
 * Writes the shared SVG pieces. Svg collects text through bounded printf-style add calls and
 * unbounded raw appends. pageHead opens the document, so it must come first; panelFrame draws a
 * panel's border and zero line. curvePath writes one path per curve from runs of points, and
 * peakMark rings a point and places its label clear of those in the caller's shared placed list.
 * curvePath and peakMark drop coordinates that are not finite or lie 1e6 or more from zero.
 */
#include "companion/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "companion/xml_text.h"
#include "numeric/people.h"

namespace pexmoor::companion {

namespace {

constexpr const char* kFont = "DejaVu Sans, Verdana, Arial, Helvetica, sans-serif";

// Characters in a UTF-8 text, for the width of a label.
std::size_t characters(const std::string& text)
{
    std::size_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
    // as one character.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

void Svg::add(const char* format, ...)
{
    // One call writes at most 1023 bytes, since vsnprintf cuts longer output. The clamp turns a
    // negative return into nothing and a larger one into the bytes actually written, so long text
    // has to go through raw.
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    text_.append(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

void pageHead(Svg& svg, const std::string& title, const std::string& facts)
{
    svg.add(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"297mm\" height=\"210mm\" "
        "viewBox=\"0 0 %.0f %.0f\" font-family=\"%s\">\n",
        kPageWidth, kPageHeight, kFont);
    // The title element keeps the whole title, while the visible title below is shortened.
    svg.raw("<title>" + xmlText(title) + "</title>\n");
    svg.add("<rect width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", kPageWidth, kPageHeight);
    svg.raw("<text x=\"36\" y=\"40\" font-size=\"20\" font-weight=\"bold\" fill=\"#1a1a1a\">" +
            xmlText(shortenedText(title, kMostTitle)) + "</text>\n");
    svg.raw("<text x=\"36\" y=\"66\" font-size=\"14\" fill=\"#1a1a1a\">" + xmlText(facts) + "</text>\n");
}

std::string glance(double value, int digits) { return pexmoor::glanceNumber(value, digits); }

// The 1e6 bound lies far outside the 1188 by 840 page.
bool onPage(double c) { return std::isfinite(c) && std::fabs(c) < 1e6; }

void panelFrame(Svg& svg, double left, double top, double right, double bottom, bool acrossZero, double zeroY)
{
    // The zero line is written before the frame, so the frame is painted over its ends.
    if (acrossZero && onPage(zeroY)) {
        svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#8c8c8c\" stroke-width=\"1\"/>\n", left,
                zeroY, right, zeroY);
    }
    svg.add(
        "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#333333\" "
        "stroke-width=\"1\"/>\n",
        left, top, right - left, bottom - top);
}

void curvePath(Svg& svg, const std::vector<std::vector<PagePoint>>& runs, const LineStyle& style)
{
    // An empty list writes nothing, but a list of empty runs still writes a path with an empty d.
    if (runs.empty()) return;
    svg.add(
        "<path fill=\"none\" stroke=\"%s\" stroke-width=\"%.1f\" stroke-linejoin=\"round\" "
        "stroke-linecap=\"round\"",
        style.colour, style.width);
    if (style.dash) svg.add(" stroke-dasharray=\"%s\"", style.dash);
    svg.raw(" d=\"");
    // Each run starts with M. An off-page point ends the piece being drawn, and the next good
    // point starts again with M. A piece of exactly one point gets "h0.01", a tiny step whose
    // round caps show as a dot. For example, points A, off, B, C give "M A h0.01 M B L C".
    for (const std::vector<PagePoint>& run : runs) {
        char command = 'M';
        int drawn = 0;
        for (const PagePoint& p : run) {
            if (!onPage(p.x) || !onPage(p.y)) {
                if (drawn == 1) svg.raw("h0.01");
                command = 'M';
                drawn = 0;
                continue;
            }
            svg.add("%c%.1f %.1f", command, p.x, p.y);
            command = 'L';
            ++drawn;
        }
        if (drawn == 1) svg.raw("h0.01");
    }
    svg.raw("\"/>\n");
}

double textWidth(const std::string& text, double size) { return 0.6 * size * static_cast<double>(characters(text)); }

void peakMark(Svg& svg, double x, double y, const char* colour, const std::string& text, const Label& panel,
              std::vector<Label>& placed)
{
    // A place that is not a finite number on the page marks nothing.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 1e6 || std::fabs(y) >= 1e6) return;
    svg.add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4.5\" fill=\"white\" stroke=\"%s\" stroke-width=\"1.8\"/>\n", x, y,
            colour);
    constexpr double kSize = 12.0;
    const double width = textWidth(text, kSize);
    // The label flips to the left of the ring when it would end within 4 units of the panel's
    // right edge.
    const bool toLeft = x + 8 + width > panel.right - 4;
    // Near the panel's top, the baseline goes below the point instead of above it.
    double baseline = y - 8 < panel.top + kSize + 4 ? y + 8 + kSize : y - 8;
    Label box{toLeft ? x - 8 - width : x + 8, baseline - kSize, toLeft ? x - 8 : x + 8 + width, baseline + 3};
    for (int attempt = 0; attempt < 24; ++attempt) {
        // The shifts tried are 0, −16, +16, −32, +32, and so on (kSize + 4 per step), first up and
        // then down. After 24 tries they reach −192.
        const double shift = (attempt % 2 ? -1 : 1) * ((attempt + 1) / 2) * (kSize + 4);
        Label tried = box;
        tried.top += shift;
        tried.bottom += shift;
        const bool inside = tried.top >= panel.top + 2 && tried.bottom <= panel.bottom - 2;
        if (inside && std::none_of(placed.begin(), placed.end(), [&](const Label& l) { return l.overlaps(tried); })) {
            box = tried;
            baseline += shift;
            break;
        }
    }
    // When no shift fits, the unshifted box is used. Either way it is recorded, so later marks
    // keep clear of it.
    placed.push_back(box);
    svg.add(
        "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.0f\" text-anchor=\"%s\" fill=\"#1a1a1a\" stroke=\"white\" "
        "stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\">",
        toLeft ? x - 8 : x + 8, baseline, kSize, toLeft ? "end" : "start");
    svg.raw(xmlText(text) + "</text>\n");
}

}  // namespace pexmoor::companion
