/*
 * Builds the shock response spectrum page as one SVG string. The frequency range comes from the
 * drawable frequencies. The value range comes from the three spectra, together with each limit
 * curve and its lowered copy where they fall inside that frequency range, and logTicks turns both
 * ranges into log axes. The grid, frame, tick labels and axis titles are written first. Then come
 * the spectra and limit curves inside one clip path, each limit's margin mark, the legend rows
 * above the panel and the notes at the foot. The px and py mappings need both axes, so every range
 * scan must finish before any drawing.
 */
#include "companion/spectrum_picture.h"

#include <algorithm>
#include <cmath>

#include "companion/ticks.h"
#include "companion/xml_text.h"

namespace pexmoor::companion {

namespace {

constexpr const char* kInk = "#1a1a1a";
// A curve to stay under: black, solid; lowered by the margin: black, dashed.
constexpr LineStyle kLimitStyle = {"#1a1a1a", 1.8, nullptr};
constexpr LineStyle kLoweredStyle = {"#1a1a1a", 1.8, "6 3 2 3"};

// Where v lies along a logarithmic axis, as a fraction of it.
double along(double v, const Axis& a) { return (std::log(v) - std::log(a.lo)) / (std::log(a.hi) - std::log(a.lo)); }

// Only positive finite values have a logarithm to place, so zero, negatives, NaN and infinities
// act as gaps everywhere below.
bool drawable(double v) { return std::isfinite(v) && v > 0.0; }

// A curve's height at f between two breakpoints, straight on log-log axes.
double alongCurve(double f0, double v0, double f1, double v1, double f)
{
    // Interpolates straight in log f and log v. For example, breakpoints (10, 1) and (1000, 100)
    // at f = 100 give half the log span, so 1 * 100^0.5 = 10.
    return v0 * std::exp(std::log(v1 / v0) * (std::log(f / f0) / std::log(f1 / f0)));
}

}  // namespace

std::string spectrumPicture(const SpectrumPage& page)
{
    // With curves to stay under, their key takes a line above the spectra's.
    const double left = kSpectrumLeft, right = kSpectrumRight, bottom = kSpectrumBottom;
    // The extra 22 units lower the panel top, making room for the limits' legend row at top − 38
    // above the spectra's row at top − 16.
    const double top = kSpectrumTop + (page.limits.empty() ? 0.0 : 22.0);
    Svg svg;
    pageHead(svg, page.title, page.facts);

    // The first drawable value seeds each range through anyF or anyV, and later ones widen it, so
    // the zero starting values never enter a range.
    double fLo = 0.0, fHi = 0.0, vLo = 0.0, vHi = 0.0;
    bool anyF = false, anyV = false;
    for (double f : page.freq) {
        if (!drawable(f)) continue;
        fLo = anyF ? std::min(fLo, f) : f;
        fHi = anyF ? std::max(fHi, f) : f;
        anyF = true;
    }
    std::string leftOut;
    // A spectrum value counts only when it and the frequency at the same index are both drawable.
    // Any dropped value adds the spectrum's name once to leftOut, for the note at the foot.
    // Indices past the shorter of freq and values[c] are neither scanned nor reported.
    for (int c = 0; c < 3; ++c) {
        bool missing = false;
        for (std::size_t k = 0; k < page.freq.size() && k < page.values[c].size(); ++k) {
            const double v = page.values[c][k];
            if (!drawable(v) || !drawable(page.freq[k])) {
                missing = true;
                continue;
            }
            vLo = anyV ? std::min(vLo, v) : v;
            vHi = anyV ? std::max(vHi, v) : v;
            anyV = true;
        }
        if (missing) leftOut += (leftOut.empty() ? "" : ", ") + page.names[c];
    }
    // The curves, lowered too, take room where the spectra are: at their
    // breakpoints within the frequencies and where they cross the ends.
    for (const SpectrumPage::Limit& l : page.limits) {
        // Only indices present in both vectors are read. Breakpoints inside [fLo, fHi] count
        // directly. Where a segment straddles fLo or fHi, its interpolated height at that end
        // counts too, so a curve crossing the panel edge stays in range even with no breakpoint
        // inside. Without any drawable frequency, nothing here is read.
        const std::size_t n = std::min(l.freq.size(), l.value.size());
        std::vector<double> heights;
        for (std::size_t k = 0; anyF && k < n; ++k) {
            if (!drawable(l.freq[k]) || !drawable(l.value[k])) continue;
            if (l.freq[k] >= fLo && l.freq[k] <= fHi) heights.push_back(l.value[k]);
            if (k + 1 < n && drawable(l.freq[k + 1]) && drawable(l.value[k + 1])) {
                for (double end : {fLo, fHi}) {
                    if (end > l.freq[k] && end < l.freq[k + 1])
                        heights.push_back(alongCurve(l.freq[k], l.value[k], l.freq[k + 1], l.value[k + 1], end));
                }
            }
        }
        for (double h : heights) {
            // Each height widens the value range twice: as it is and times lowered, so the dashed
            // copy is in view too. For example, h = 50 with lowered 0.5 adds both 50 and 25.
            for (double v : {h, h * l.lowered}) {
                vLo = anyV ? std::min(vLo, v) : v;
                vHi = anyV ? std::max(vHi, v) : v;
                anyV = true;
            }
        }
    }
    // Without drawable data an axis falls back to the decade 1 to 10, so along never takes the
    // logarithm of zero.
    const Axis x = anyF ? logTicks(fLo, fHi) : logTicks(1.0, 10.0);
    const Axis y = anyV ? logTicks(vLo, vHi) : logTicks(1.0, 10.0);
    const auto px = [&](double f) { return left + along(f, x) * (right - left); };
    // SVG's y grows downward, so the value's fraction is taken away from bottom.
    const auto py = [&](double v) { return bottom - along(v, y) * (bottom - top); };

    // The grid: light minor lines, darker labelled ones.
    for (const auto& [lines, colour] : {std::pair{&x.minor, "#eeeeee"}, std::pair{&x.ticks, "#cfcfcf"}}) {
        // Minor lines go first, so the darker labelled lines are painted over them.
        svg.add("<g stroke=\"%s\" stroke-width=\"0.8\">\n", colour);
        for (double f : *lines)
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", px(f), top, px(f), bottom);
        svg.raw("</g>\n");
    }
    for (const auto& [lines, colour] : {std::pair{&y.minor, "#eeeeee"}, std::pair{&y.ticks, "#cfcfcf"}}) {
        svg.add("<g stroke=\"%s\" stroke-width=\"0.8\">\n", colour);
        for (double v : *lines)
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", left, py(v), right, py(v));
        svg.raw("</g>\n");
    }
    // Log axes never include zero, so no zero line is asked for.
    panelFrame(svg, left, top, right, bottom, false, 0.0);

    svg.add("<g font-size=\"13\" fill=\"%s\" text-anchor=\"middle\">\n", kInk);
    for (std::size_t i = 0; i < x.ticks.size(); ++i) {
        svg.add("<text x=\"%.1f\" y=\"%.1f\">", px(x.ticks[i]), bottom + 20);
        svg.raw(x.labels[i] + "</text>\n");
    }
    svg.raw("</g>\n");
    svg.add("<g font-size=\"13\" fill=\"%s\" text-anchor=\"end\">\n", kInk);
    for (std::size_t i = 0; i < y.ticks.size(); ++i) {
        // The 4.5 units lower the 13-unit text so that it sits about centred on its grid line.
        svg.add("<text x=\"%.1f\" y=\"%.1f\">", left - 8, py(y.ticks[i]) + 4.5);
        svg.raw(y.labels[i] + "</text>\n");
    }
    svg.raw("</g>\n");
    svg.add(
        "<text x=\"%.1f\" y=\"%.1f\" font-size=\"14\" text-anchor=\"middle\" fill=\"%s\">natural frequency of the "
        "oscillator (Hz)</text>\n",
        (left + right) / 2, bottom + 44, kInk);
    // The title is rotated about its own anchor at x = 36 and centred on the panel's height.
    svg.add("<text transform=\"translate(36 %.1f) rotate(-90)\" font-size=\"14\" text-anchor=\"middle\" fill=\"%s\">",
            (top + bottom) / 2, kInk);
    svg.raw(xmlText(page.yTitle) + "</text>\n");

    // The curves, clipped to the panel; a value that cannot be drawn breaks
    // its curve.
    svg.add("<clipPath id=\"spectra\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n",
            left - 6, top - 6, right - left + 12, bottom - top + 12);
    svg.raw("<g clip-path=\"url(#spectra)\">\n");
    for (int c = 0; c < 3; ++c) {
        // An undrawable value closes the current run and opens a new one, unless the current run
        // is still empty. The curve therefore shows a gap there instead of joining its neighbours.
        std::vector<std::vector<PagePoint>> runs(1);
        for (std::size_t k = 0; k < page.freq.size() && k < page.values[c].size(); ++k) {
            const double f = page.freq[k], v = page.values[c][k];
            if (!drawable(f) || !drawable(v)) {
                if (!runs.back().empty()) runs.emplace_back();
                continue;
            }
            runs.back().push_back({px(f), py(v)});
        }
        curvePath(svg, runs, kSpectrumStyles[c]);
    }
    for (const SpectrumPage::Limit& l : page.limits) {
        // Each limit is drawn once at scale 1 in the solid style, then at its lowered factor
        // dashed. When lowered is exactly 1.0, the break stops the same curve being drawn twice.
        // Unlike the spectra, an undrawable breakpoint is skipped, not a gap, so its neighbours
        // are joined.
        for (const double times : {1.0, l.lowered}) {
            std::vector<std::vector<PagePoint>> runs(1);
            for (std::size_t k = 0; k < l.freq.size() && k < l.value.size(); ++k) {
                if (!drawable(l.freq[k]) || !drawable(l.value[k] * times)) continue;
                runs.back().push_back({px(l.freq[k]), py(l.value[k] * times)});
            }
            curvePath(svg, runs, times == 1.0 ? kLimitStyle : kLoweredStyle);
            if (l.lowered == 1.0) break;
        }
    }
    svg.raw("</g>\n");
    // The smallest margin, marked on its spectrum.
    for (const SpectrumPage::Limit& l : page.limits) {
        // A limit is marked only when hz is positive and finite and `of` picks one of the three
        // spectra, so a NaN hz fails here.
        if (!drawable(l.hz) || l.of < 0 || l.of > 2) continue;
        for (std::size_t k = 0; k < page.freq.size() && k < page.values[l.of].size(); ++k) {
            // The frequency must equal hz exactly, so hz has to be one of the values in freq. Only
            // the first such sample is marked.
            if (page.freq[k] != l.hz || !drawable(page.values[l.of][k])) continue;
            const double mx = px(l.hz), my = py(page.values[l.of][k]);
            svg.add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>\n", mx,
                    my, kInk);
            // Marks in the right half of the panel get their text to the left of the ring, and the
            // others to the right.
            const bool leftward = mx > (left + right) / 2;
            svg.add(
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" fill=\"%s\" text-anchor=\"%s\" stroke=\"white\" "
                "stroke-width=\"3\" paint-order=\"stroke\">",
                leftward ? mx - 10 : mx + 10, my - 10, kInk, leftward ? "end" : "start");
            svg.raw(xmlText(l.mark) + "</text>\n");
            break;
        }
    }

    // The legend above the panel.
    double at = left;
    // Entries run rightward from the panel's left edge. Each one advances by the 46-unit swatch
    // and gap, the estimated text width, and 30 units of space. For example, a 6-character name at
    // size 13 adds 46 + 46.8 + 30 = 122.8.
    for (int c = 0; c < 3; ++c) {
        const LineStyle& s = kSpectrumStyles[c];
        svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"", at,
                top - 16, at + 40, top - 16, s.colour, s.width);
        if (s.dash) svg.add(" stroke-dasharray=\"%s\"", s.dash);
        svg.raw("/>\n");
        svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" fill=\"%s\">", at + 46, top - 11.5, kInk);
        svg.raw(xmlText(page.names[c]) + "</text>\n");
        at += 46 + textWidth(page.names[c], 13) + 30;
    }
    // The curves' entries on a line of their own, above the spectra's.
    at = left;
    // A name left empty skips its entry, so a limit can show its solid curve, its lowered one,
    // both or neither in the key.
    for (const SpectrumPage::Limit& l : page.limits) {
        for (const auto& [style, name] :
             {std::pair{&kLimitStyle, &l.name}, std::pair{&kLoweredStyle, &l.loweredName}}) {
            if (name->empty()) continue;
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"", at,
                    top - 38, at + 40, top - 38, style->colour, style->width);
            if (style->dash) svg.add(" stroke-dasharray=\"%s\"", style->dash);
            svg.raw("/>\n");
            svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" fill=\"%s\">", at + 46, top - 33.5, kInk);
            svg.raw(xmlText(*name) + "</text>\n");
            at += 46 + textWidth(*name, 13) + 30;
        }
    }

    std::vector<std::string> notes = page.notes;
    // The note on dropped values comes after the caller's own notes.
    if (!leftOut.empty()) notes.push_back(leftOut + ": values not above 0 or not finite, left out");
    // Notes start at y = 796 on the 840-unit page and step down 17 units each. This keeps them
    // below the x axis title at bottom + 44 = 764.
    double noteY = 796;
    for (const std::string& note : notes) {
        svg.add("<text x=\"36\" y=\"%.1f\" font-size=\"12\" fill=\"%s\" font-style=\"italic\">", noteY, kInk);
        svg.raw(xmlText(note) + "</text>\n");
        noteY += 17;
    }
    svg.raw("</svg>\n");
    // The text is moved out of svg, which is not used again.
    return std::move(svg.text());
}

}  // namespace pexmoor::companion
