/*
 * Builds the HTML report of one case from CaseFacts. caseReport copies the facts, shortens the two
 * mass names, then writes onto one ReportPage in a fixed order: the head line, the inputs and
 * modes tables side by side, the picture, the peaks, the verdict and the method. The table
 * builders return HTML strings from ReportPage::tableHtml rather than appending, so caseReport can
 * place two of them beside each other. Numbers are rounded to four significant digits through
 * fourDigits or the read helpers. Texts from the facts are escaped with htmlText, except the
 * fields the facts hold as HTML.
 */
#include "companion/report_case.h"

#include <cmath>

#include "numeric/real.h"
#include "numeric/version.h"

namespace pexmoor::companion {

namespace {

// The no-break space keeps a value and its unit on one line when a cell wraps.
std::string withUnit(const std::string& value, const std::string& unit) { return value + "\u00a0" + unit; }

// An empty text is an entry the record does not hold; any other text is escaped for HTML.
std::string orMissing(const std::string& text) { return text.empty() ? "not in the record" : htmlText(text); }

// Writes a 2 by 2 matrix row by row as [a b; c d]. The separator depends on the entry's place: a
// space after the first column, "; " after the end of the first row, "]" after the last entry.
std::string matrixText(const std::string (&A)[2][2])
{
    // Appended piece by piece: GCC 12 takes a text put in front of a
    // temporary string for an overlapping copy (-Wrestrict).
    std::string text = "[";
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            text += orMissing(A[i][j]);
            text += j == 0 ? " " : i == 0 ? "; " : "]";
        }
    }
    return text;
}

// A ratio reads as a percentage, so a damping ratio of 0.05 shows as 5 to four significant digits,
// then a no-break space and the percent sign.
std::string percent(double ratio) { return fourDigits((Real(ratio) * 100.0).value) + "\u00a0%"; }

// One column per mode. The shape rows put mass i on row i, so P[i][j] is mass i's entry in mode j.
// The mass unit follows the inputs' English flag, not their stored massUnit.
std::string modesTable(const ReportPage& page, const ModalTexts& m, const ModelInputs& inputs,
                       const std::string (&names)[2])
{
    const std::string massUnit = inputs.english ? "lbf sec\u00b2/in" : "kg";
    HtmlTable t;
    t.head = {"", "mode 1", "mode 2"};
    t.numeric = {false, true, true};
    // Both values pass through orMissing, so an empty quelby text shows the missing phrase instead
    // of a blank cell.
    auto row = [&](const std::string& name, const std::string& a, const std::string& b) {
        t.rows.push_back({name, orMissing(a), orMissing(b)});
    };
    row("natural frequency (Hz)", m.fn[0], m.fn[1]);
    row("omegan (rad/sec)", m.omegan[0], m.omegan[1]);
    row("shape, " + htmlText(names[0]), m.P[0][0], m.P[0][1]);
    row("shape, " + htmlText(names[1]), m.P[1][0], m.P[1][1]);
    row("participation factor", m.factor[0], m.factor[1]);
    row("effective mass (" + massUnit + ")", m.effective[0], m.effective[1]);
    t.caption = "Shapes normalised to the mass matrix; total modal mass " + orMissing(m.total) + " " + massUnit +
                ". As quelby.out writes them.";
    // Returns HTML rather than appending, so caseReport can set it beside the inputs table.
    return "<h2>Modes</h2>\n" + page.tableHtml(t);
}

// One row per quantity, in quantityName's order. Quantities 0 to 2 are displacements read in mm or
// in; 3 and 4 are accelerations read in G.
std::string peaksTable(const ReportPage& page, const CaseFacts& f)
{
    const ReadingUnits units{f.inputs.english};
    HtmlTable t;
    t.head = {"quantity", "largest", "at (ms)", "smallest", "at (ms)", "largest magnitude", "as pexmoor writes it"};
    t.numeric = {false, true, true, true, true, true, false};
    t.kind = "peaks";
    for (int q = 0; q < kReportQuantities; ++q) {
        const WrittenExtremes& e = f.quantity[q];
        // Quantity 2, the deflection, is a displacement too, so it converts with the displacement
        // factor.
        const bool displacement = q < 3;
        auto read = [&](const std::string& w) {
            return displacement ? readDisplacement(w, units) : readAcceleration(w, units);
        };
        const std::string written = displacement ? units.writtenDisplacement() : units.writtenAcceleration();
        std::vector<std::string> row = {quantityName(q, f.names, units)};
        // A quantity that went non-finite fills only its first two cells; the five empty strings
        // pad the row to the seven columns of the head.
        if (!e.finite) {
            const std::string from =
                e.notFiniteFrom.empty() ? "not finite" : "not finite from " + readTime(e.notFiniteFrom) + " ms on";
            row.insert(row.end(), {from, "", "", "", "", ""});
        } else {
            // The largest-magnitude column drops the sign: for largest 1.2e-02 and smallest
            // -3.4e-02 it reads 3.4e-02, converted to the reading unit. The last cell shows
            // pexmoor's own trimmed digits in its own unit, escaped.
            row.insert(row.end(), {read(e.largest), readTime(e.largestTime), read(e.smallest), readTime(e.smallestTime),
                                   read(largerMagnitude(e.largest, e.smallest)),
                                   "<span class=\"pexmoor\">" + htmlText(std::string(trimmed(e.largest))) + " / " +
                                       htmlText(std::string(trimmed(e.smallest))) + " " + written + "</span>"});
        }
        t.rows.push_back(row);
    }
    std::string caption =
        "Displacements relative to the base. Values rounded to 4 significant digits from pexmoor's own (%10.4e "
        "in rel_disp.out and accel.out, shown right as largest / smallest), times from its %12.5e.";
    // Amplification appears only with a known pulse, since it divides by the pulse amplitude.
    // Quantities 3 and 4 are the accelerations of mass 1 and mass 2, in the order of names.
    if (f.inputs.pulseKnown) {
        caption += " Shock amplification, the largest |acceleration| over the pulse amplitude: ";
        for (int m = 0; m < 2; ++m) {
            const WrittenExtremes& e = f.quantity[3 + m];
            // The amplitude and the written acceleration share a unit (G in English, m/sec² in
            // metric). So 19.6133 m/sec² over an amplitude of 9.80665 reads as 2.
            const std::string gain =
                e.finite ? readAmplification(largerMagnitude(e.largest, e.smallest), f.inputs.amp) : "not finite";
            caption += htmlText(f.names[m]) + " <b>" + gain + "</b>" + (m == 0 ? ", " : ".");
        }
    }
    t.caption = caption;
    return page.tableHtml(t);
}

}  // namespace

// Any q past 3 falls to the default and names mass 2's acceleration, so the five quantities run 0
// to 4. Mass names are escaped here.
std::string quantityName(int q, const std::string (&names)[2], const ReadingUnits& units)
{
    const std::string d = units.displacement(), a = units.acceleration();
    switch (q) {
    case 0:
        return "displacement, " + htmlText(names[0]) + " (" + d + ")";
    case 1:
        return "displacement, " + htmlText(names[1]) + " (" + d + ")";
    case 2:
        // The deflection is mass 2 minus mass 1, with a true minus sign between the names.
        return "deflection, " + htmlText(names[1]) + " \u2212 " + htmlText(names[0]) + " (" + d + ")";
    case 3:
        return "acceleration, " + htmlText(names[0]) + " (" + a + ")";
    default:
        return "acceleration, " + htmlText(names[1]) + " (" + a + ")";
    }
}

// Date and program are escaped. Source is appended as it is, because ReportHead holds it as HTML.
void reportHead(ReportPage& page, const ReportHead& head)
{
    page.facts("Written " + htmlText(head.date) + " by " + htmlText(head.program) + " " + kVersion + ". " +
               head.source);
}

// Shared with study reports: the inputs as rows of label and value, in two plain-text columns.
std::string inputsTable(const ReportPage& page, const ModelInputs& in, const std::string (&names)[2])
{
    const bool english = in.english;
    // A stored massUnit overrides the default of lbm or kg.
    const std::string massUnit = !in.massUnit.empty() ? in.massUnit : english ? "lbm" : "kg";
    const std::string stiffnessUnit = english ? "lbf/in" : "N/m";
    HtmlTable t;
    t.numeric = {false, false};
    t.rows.push_back({"units", english ? "English: lbm, lbf/in, in, G" : "metric: kg, N/m, m, m/sec\u00b2"});
    // A diagonal mass matrix whose spring k12 ties mass 2 to mass 1 alone
    // is a chain: mass 1 on the base through k1, mass 2 on mass 1 through k2.
    const bool chain = in.m12 == 0.0 && in.k12 == -in.k22;
    if (chain) {
        // Example: k11 = 3000, k22 = 1000, k12 = -1000 and m12 = 0 is a chain, and k1 reads as
        // 3000 − 1000 = 2000.
        const double k1 = (Real(in.k11) - Real(in.k22)).value;
        t.rows.push_back({"mass 1, " + htmlText(names[0]), withUnit(fourDigits(in.m11), massUnit)});
        t.rows.push_back({"mass 2, " + htmlText(names[1]), withUnit(fourDigits(in.m22), massUnit)});
        t.rows.push_back({"k1, " + htmlText(names[0]) + " to the base", withUnit(fourDigits(k1), stiffnessUnit)});
        t.rows.push_back(
            {"k2, " + htmlText(names[1]) + " to " + htmlText(names[0]), withUnit(fourDigits(in.k22), stiffnessUnit)});
    } else {
        // Any other matrix is listed entry by entry, with the unit only after the last entry of
        // each triple.
        t.rows.push_back({"masses m11, m12, m22", fourDigits(in.m11) + ", " + fourDigits(in.m12) + ", " +
                                                      withUnit(fourDigits(in.m22), massUnit)});
        t.rows.push_back({"stiffnesses k11, k12, k22", fourDigits(in.k11) + ", " + fourDigits(in.k12) + ", " +
                                                           withUnit(fourDigits(in.k22), stiffnessUnit)});
    }
    if (in.dampingKnown) {
        // Equal ratios are stated once; otherwise each mode gets its own ratio.
        t.rows.push_back({"damping", in.zeta1 == in.zeta2
                                         ? percent(in.zeta1) + " in both modes"
                                         : percent(in.zeta1) + " in mode 1, " + percent(in.zeta2) + " in mode 2"});
    } else {
        t.rows.push_back({"damping", "not in the record"});
    }
    if (in.pulseKnown) {
        // English amplitudes are already in G. A metric one is divided by kGravity, so 98.0665
        // m/sec² reads as 10 G, with the m/sec² value added in brackets.
        const double g = english ? in.amp : (Real(in.amp) / kGravity).value;
        std::string pulse = "half-sine of " + withUnit(fourDigits(g), "G");
        if (!english) pulse += " (" + withUnit(fourDigits(in.amp), "m/sec\u00b2") + ")";
        // dur is in seconds, so 0.011 reads as 11 ms.
        pulse += " for " + withUnit(fourDigits((Real(in.dur) * 1000.0).value), "ms");
        // pulseNote is HTML and is appended raw.
        pulse += in.pulseNote;
        t.rows.push_back({"base pulse", pulse});
    } else {
        t.rows.push_back({"base pulse", "not in the record"});
    }
    // The caption joins the mass note and the missing note with one space, and stays empty when
    // both are empty.
    std::string caption = in.massNote;
    if (!in.missing.empty()) caption += (caption.empty() ? "" : " ") + in.missing;
    t.caption = caption;
    return "<h2>Inputs</h2>\n" + page.tableHtml(t);
}

// grid is a sentence on the time grid, or empty when there is no record. It sits between the
// description of the solution and its limits.
void methodSection(ReportPage& page, const std::string& grid)
{
    page.heading("Method");
    page.paragraph(
        "The response is pexmoor's: the two natural modes of the undamped system are found in closed form from the "
        "mass and stiffness matrices and normalised to the mass matrix; each mode, with its own damping ratio, "
        "answers the half-sine base acceleration in closed form, and the two answers are added (modal "
        "superposition) at every time step. " +
            grid +
            " What the numbers are not: the model is linear (springs and viscous modal damping that do not change with "
            "the motion, no stops, no sliding, no yield), and the base acceleration loads the system through the "
            "diagonal masses m11 and m22. The peaks are those of the time steps.",
        "small");
}

std::string caseReport(const ReportHead& head, const CaseFacts& facts)
{
    // Works on a copy so the names are shortened to kMostName once, and every table and caption on
    // the page uses the same short names.
    CaseFacts f = facts;
    for (std::string& name : f.names) name = shortenedText(name, kMostName);
    ReportPage page(head.title);
    reportHead(page, head);
    std::string modes = modesTable(page, f.modes, f.inputs, f.names);
    ModelInputs in = f.inputs;
    // The copied inputs gain, after any mass note, the M and K matrices as quelby stores them. The
    // inputs caption then shows both the stated values and the stored ones.
    in.massNote += std::string(in.massNote.empty() ? "" : " ") + "As pexmoor keeps them: M = " + matrixText(f.modes.M) +
                   " " + (in.english ? "lbf sec\u00b2/in" : "kg") + ", K = " + matrixText(f.modes.K) + " " +
                   (in.english ? "lbf/in" : "N/m") + ".";
    const std::string inputs = inputsTable(page, in, f.names);
    // Inputs go on the left and modes on the right, in one flex row that the stylesheet wraps onto
    // two lines when narrow.
    page.beside(inputs, modes);
    // The picture appears only when an SVG was given; its caption is HTML.
    if (!f.picture.empty()) page.picture(f.picture, f.pictureCaption);
    page.heading("Peaks");
    // Without a record the Peaks heading still appears, followed by noRecord as an italic note.
    if (f.recordKnown) {
        page.raw(peaksTable(page, f));
    } else {
        page.paragraph(f.noRecord, "note");
    }
    if (!f.verdict.empty()) {
        page.heading("The verdict");
        page.paragraph(f.verdict);
    }
    std::string grid;
    if (f.recordKnown) {
        // Example: a step of 1.00000e-04 s reads as 0.1 ms. A count of one gives "1 step"; any
        // other count gives "steps".
        grid = "Time step " + readTime(f.timeStep) + " ms, " + std::to_string(f.steps) +
               (f.steps == 1 ? " step" : " steps") + ", a record of " + readTime(f.lastTime) + " ms.";
    }
    // The method section comes last; finish then closes the body and hands the page back.
    methodSection(page, grid);
    return page.finish();
}

}  // namespace pexmoor::companion
