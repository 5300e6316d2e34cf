/*
 * Reads the command line's design options into a Reading. Each reader checks one option and fills
 * a message when it fails. Limits are first held as three parallel lists (texts, curves, sources),
 * since a spectrum's curve may come from a file or from arrays. finishReading runs once every
 * option is read: it sets the units, stands an interval band's first end in for its option when
 * that option is not given, completes the study, and checks the band samples and ends. It then
 * builds the limits against the spectrum's frequencies and collects notes on likely slips.
 */
#include "design/reading.h"

#include <cmath>

#include "core/spectrum.h"
#include "design/band.h"
#include "design/units.h"
#include "numeric/people.h"
#include "study/runner.h"

namespace pexmoor::design {

using study::kParameterCount;

namespace {

std::string dashed(std::string_view name) { return "--" + std::string(name); }

// The numbers of a value's text as written: the items of a list and the two
// ends of each range.
std::vector<std::string_view> writtenNumbers(std::string_view text)
{
    // For example, "1:5,8" gives "1", "5" and "8". An empty item gives nothing.
    std::vector<std::string_view> numbers;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        for (int end = 0; end < 2 && !item.empty(); ++end) {
            const std::size_t colon = item.find(':');
            numbers.push_back(item.substr(0, colon));
            if (colon == std::string_view::npos) break;
            item.remove_prefix(colon + 1);
        }
        if (comma == std::string_view::npos) return numbers;
        text.remove_prefix(comma + 1);
    }
}

double writtenValue(std::string_view number, study::Suffix suffix = study::Suffix::None)
{
    study::Written w;
    std::string why;
    // A number that cannot be read gives 0, which the callers take as nothing to note.
    return study::parseNumber(number, suffix, w, why) ? w.value : 0.0;
}

// An acceleration in m/sec^2 that is a round number of G (196.133 is 20 G,
// as pexmoor_amp_from_g gives it): written in m/sec^2 on purpose, no slip.
bool roundInG(double metric)
{
    // The test is "round" to four significant digits of G. 20 G gives scale 100 and matches. 50
    // m/sec^2 is about 5.0986 G: scale 1000 rounds it to 5.099, which differs by far more than
    // 1e-9 × g, so it is not round.
    const double g = std::fabs(metric / kStandardGravity);
    // Zero, not-a-number and infinite values are never called round.
    if (!(g > 0.0) || !std::isfinite(g)) return false;
    const double scale = std::pow(10.0, 3.0 - std::floor(std::log10(g)));
    return std::fabs(g - std::round(g * scale) / scale) <= 1e-9 * g;
}

// The same slips in an interval band's two ends, once a band.
void noteBandSlips(Reading& r)
{
    for (const Band& b : r.question.bands) {
        // A relative band has no ends written as numbers.
        if (b.relative) continue;
        const std::string_view text = b.written;
        // The ends are split at the first ':' after the '='.
        const std::string_view ends = text.substr(text.find('=') + 1);
        const std::string_view numbers[2] = {ends.substr(0, ends.find(':')), ends.substr(ends.find(':') + 1)};
        const std::string band = "--band " + b.written + ": ";
        for (std::string_view n : numbers) {
            const std::string t(n);
            const double value = writtenValue(n, study::suffixOf(b.option));
            // Without "ms", a duration end above 1 is read as seconds.
            if (b.option == study::kDur && !(n.size() > 2 && n.substr(n.size() - 2) == "ms") && value > 1.0) {
                r.notes.push_back(band + t + " is " + t + " s; " + t + "ms is " + t + " milliseconds");
                // Each break stops at the first note, so a band gets at most one.
                break;
            }
            const std::string fault = study::runValueFault(b.option, n, value);
            if (!fault.empty()) {
                r.notes.push_back(band + fault);
                break;
            }
            // In metric units, an amplitude end written without g is in m/sec^2. It is noted
            // unless it is zero or a round number of G.
            if (b.option == study::kAmp && r.study.units != kEnglish && !n.empty() && n.back() != 'g' &&
                n.back() != 'G' && writtenValue(n) != 0.0 && !roundInG(writtenValue(n))) {
                r.notes.push_back(band + t + " is " + t + " m/sec^2 = " +
                                  plainNumber(writtenValue(n) / kStandardGravity, 3) + " G; " + t + "g is " + t + " G");
                break;
            }
        }
    }
}

// Notes on values that are likely slips: each says what the value means and
// how the other reading is written, once per option.
void noteSlips(Reading& r)
{
    const Study& s = r.study;
    // An option given its band's first end is noted as the band, below.
    auto written = [&](Parameter p) { return s.given[p] && !r.fromBand[p]; };
    if (written(study::kDur)) {
        for (std::string_view n : writtenNumbers(s.values[study::kDur].text())) {
            if (n.size() > 2 && n.substr(n.size() - 2) == "ms") continue;
            // A bare duration above 1 is read as seconds.
            if (writtenValue(n) > 1.0) {
                const std::string t(n);
                r.notes.push_back("--dur " + t + " is " + t + " s; " + t + "ms is " + t + " milliseconds");
                break;
            }
        }
    }
    // Values a run of pexmoor cannot take, as the plot refuses them for a
    // run's report; the sweep tabulates those cases as they come out.
    for (Parameter p :
         {study::kM1, study::kM2, study::kM11, study::kM22, study::kZeta, study::kZeta1, study::kZeta2, study::kDur}) {
        // Masses, dampings and the duration are checked as a run would check them. At most one
        // note is made per option.
        if (!written(p)) continue;
        const std::string& text = s.values[p].text();
        for (std::string_view n : writtenNumbers(text)) {
            const double value = writtenValue(n, study::suffixOf(p));
            const std::string fault = study::runValueFault(p, n, value);
            if (fault.empty()) continue;
            std::string note = dashed(study::parameterName(p)) + " " + text + ": " + fault;
            const bool damping = p == study::kZeta || p == study::kZeta1 || p == study::kZeta2;
            if (damping) {
                // A faulty damping whose value lies strictly between -1 and 1 is told "grow"; any
                // other faulty damping is told "not finite".
                note += value > -1.0 && value < 1.0 ? ": those cases grow instead of dying away"
                                                    : ": those cases are not finite";
            }
            if (damping && text.find(',') != std::string::npos)
                note += "; a comma separates the values of a list (0.05, not 0,05)";
            r.notes.push_back(note);
            break;
        }
    }
    noteBandSlips(r);
    if (written(study::kAmp) && s.units != kEnglish) {
        for (std::string_view n : writtenNumbers(s.values[study::kAmp].text())) {
            if (!n.empty() && (n.back() == 'g' || n.back() == 'G')) continue;
            // Zero is zero in any unit: nothing to tell apart.
            if (writtenValue(n) == 0.0 || roundInG(writtenValue(n))) continue;
            const std::string t(n);
            r.notes.push_back("--amp " + t + " is " + t + " m/sec^2 = " +
                              plainNumber(writtenValue(n) / kStandardGravity, 3) + " G; " + t + "g is " + t + " G");
            break;
        }
    }
    // A limit without a unit is in the table's unit: in metric units m/sec^2
    // and m, where G and mm were likely meant (in English units G and in are
    // what a person reads anyway).
    if (s.units == kEnglish) return;
    for (const Limit& l : r.question.limits) {
        // A spectrum's limit has value 1 and no unit, so there is nothing to tell apart.
        if (isSpectrum(l.quantity)) continue;
        const std::string_view written = l.written;
        const std::string name(written.substr(0, written.find('=')));
        const std::string t(written.substr(written.find('=') + 1));
        const char last = t.empty() ? ' ' : t.back();
        // Only a limit whose value ends in a digit or '.', that is, one with no unit written, is
        // noted.
        if (!((last >= '0' && last <= '9') || last == '.')) continue;
        const Quantity q = l.quantity;
        // An acceleration that is a round number of G is taken as meant in m/sec^2.
        if (isAcceleration(q) && roundInG(l.value)) continue;
        const std::string unit = isAcceleration(q) ? "g" : "mm";
        r.notes.push_back("--limit " + std::string(written) + " is " + t + " " + tableUnit(q, kMetric) + " = " +
                          plainNumber(readable(q, l.value, kMetric), 3) + " " + readableUnit(q, kMetric) + "; " + name +
                          "=" + t + unit + " is " + t + " " + readableUnit(q, kMetric));
    }
}

}  // namespace

bool readWhole(std::string_view text, std::uint64_t& value)
{
    // At most 15 digits keeps the value below 10^15, so it cannot overflow. Signs, blanks and
    // empty text are refused. On failure, value may hold part of the digits.
    if (text.empty() || text.size() > 15) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

bool isStudyOption(std::string_view name)
{
    return study::parameterNamed(std::string(name)) != kParameterCount || study::isDropOption(name);
}

bool readStudyOption(Reading& reading, std::string_view name, std::string_view text, std::string& message)
{
    // Drop options have their own reader.
    if (study::isDropOption(name)) return study::readDropOption(reading.study, name, text, message);
    const Parameter p = study::parameterNamed(std::string(name));
    if (p == kParameterCount) {
        message = "unknown option " + dashed(name);
        return false;
    }
    Study& s = reading.study;
    if (s.given[p]) {
        message = dashed(name) + " given twice";
        return false;
    }
    // The option is marked given before its value is parsed, so a second attempt reports "given
    // twice" even after a failed parse. The order is added to only on success.
    s.given[p] = true;
    std::string why;
    if (!s.values[p].parse(text, study::suffixOf(p), why)) {
        message = dashed(name) + " " + std::string(text) + ": " + why;
        return false;
    }
    s.order.push_back(p);
    return true;
}

void readLimit(Reading& reading, std::string_view text)
{
    // The three lists are kept the same length. A spectrum limit added this way has an empty
    // curve, which finishReading later refuses.
    reading.limitTexts.emplace_back(text);
    reading.limitCurves.emplace_back();
    reading.limitSources.emplace_back();
}

std::string spectrumFileOf(std::string_view limitText)
{
    const std::size_t equals = limitText.find('=');
    // Not a spectrum's limit gives an empty string: "acc1=10g" gives "".
    if (equals == std::string_view::npos || spectrumNamed(limitText.substr(0, equals)) == kNoQuantity) return {};
    return std::string(limitText.substr(equals + 1));
}

bool readSpectrumFile(Reading& reading, std::string_view limitText, std::string_view fileText, std::string& message)
{
    // The text after '=' names the file; it is used in messages and as the limit's source.
    const std::string file = spectrumFileOf(limitText);
    SpectrumCurve curve;
    // A file that fails to parse adds nothing to the lists.
    if (!parseCurveText(fileText, file, curve, message)) return false;
    reading.limitTexts.emplace_back(limitText);
    reading.limitCurves.push_back(curve);
    reading.limitSources.push_back(file);
    return true;
}

bool readSpectrumCurve(Reading& reading, int at, const SpectrumCurve& curve, std::string& message)
{
    if (at < 0 || at >= kSpectrumCount) {
        message = "a spectrum's limit is on the base pulse (0), mass 1 (1) or mass 2 (2), not " + std::to_string(at);
        return false;
    }
    const std::string name = quantityName(spectrumQuantity(at));
    std::string why;
    if (!checkCurve(curve, why)) {
        message = "the curve of " + name + ": " + why;
        return false;
    }
    // The limit's text is made up as, for example, "srs1=breakpoints", and its curve is already
    // checked.
    reading.limitTexts.push_back(name + "=breakpoints");
    reading.limitCurves.push_back(curve);
    reading.limitSources.emplace_back("the curve given");
    return true;
}

bool isSpectrumLimitOption(std::string_view name)
{
    return name == "--srs-freq" || name == "--per-octave" || name == "--srs-q" || name == "--srs-margin";
}

bool readSpectrumOption(Reading& reading, std::string_view name, std::string_view value, std::string& message)
{
    SpectrumJudging& s = reading.question.spectrum;
    const std::string text(value);
    // Remembers which spectrum option came first.
    if (reading.spectrumOption.empty()) reading.spectrumOption = std::string(name);
    if (name != "--srs-margin") {
        // --srs-kind is refused here because the design judges acceleration spectra only
        // (withSpectra fixes the kind).
        if (name.substr(0, 2) != "--" || !isSpectrumOption(name.substr(2)) || name == "--srs-kind") {
            message = "unknown option " + std::string(name);
            return false;
        }
        const SpectrumReading& read = reading.spectrumRead;
        // Handed to the SpectrumReading overload, which checks repeats and ranges. The four
        // settings are then copied after each success.
        if (!readSpectrumOption(reading.spectrumRead, name.substr(2), value, message)) return false;
        s.from = read.from;
        s.to = read.to;
        s.perOctave = read.perOctave;
        s.q = read.q;
        return true;
    }
    auto plain = [](std::string_view t, double& x) {
        study::Written w;
        std::string why;
        if (!study::parseNumber(t, study::Suffix::None, w, why)) return false;
        x = w.value;
        return true;
    };
    if (name == "--srs-margin") {
        std::string_view number = value;
        // The dB suffix is optional: "6dB" and "6" both give 6.
        if (number.size() > 2 && (number.substr(number.size() - 2) == "dB" || number.substr(number.size() - 2) == "db"))
            number.remove_suffix(2);
        double db = 0.0;
        // Written as negations, so not-a-number is refused along with values outside 0 to 100.
        if (!plain(number, db) || !(db >= 0.0) || !(db <= 100.0)) {
            message = "--srs-margin " + text + ": give the margin in dB, 0 to 100, as 6dB";
            return false;
        }
        s.marginDb = db;
        reading.marginGiven = true;
        return true;
    }
    message = "unknown option " + std::string(name);
    return false;
}

bool readWorst(Reading& reading, std::string_view text, std::string& message)
{
    // Set before the check. A name that is not an option leaves worst at kParameterCount, meaning
    // none.
    reading.question.worst = study::parameterNamed(std::string(text));
    if (reading.question.worst == kParameterCount) {
        message = "--worst " + std::string(text) + ": not an option of the model, the damping or the pulse";
        return false;
    }
    return true;
}

bool readBest(Reading& reading, std::string_view text, std::string& message)
{
    // A spectrum's best is its largest margin below its curve: the smallest
    // exceedance, judged as its limit is.
    reading.question.best = quantityNamed(text);
    // Peak names are tried first; spectrum names only when the text is not a peak's.
    if (reading.question.best == kQuantityCount) reading.question.best = spectrumNamed(text);
    if (reading.question.best == kNoQuantity) {
        message = "--best " + std::string(text) + ": give one of disp1, disp2, defl, acc1, acc2, srs0, srs1, srs2";
        return false;
    }
    return true;
}

bool readStepBudget(Reading& reading, std::string_view text, std::string& message)
{
    std::uint64_t n = 0;
    // 0 is refused here; in Question a step budget of 0 stands for the default.
    if (!readWhole(text, n) || n < 1) {
        message = "--refine-steps " + std::string(text) + ": a whole number of steps, 1 or more";
        return false;
    }
    reading.question.stepBudget = static_cast<double>(n);
    return true;
}

bool readBand(Reading& reading, std::string_view text, std::string& message)
{
    Band band;
    std::string why;
    if (!parseBand(text, band, why)) {
        message = "--band " + std::string(text) + ": " + why;
        return false;
    }
    for (const Band& b : reading.question.bands) {
        // A repeated option is reported before the count is checked.
        if (b.option == band.option) {
            message = "--band " + std::string(text) + ": a second band on " + study::parameterName(band.option) +
                      "; give one band an option";
            return false;
        }
    }
    if (reading.question.bands.size() >= static_cast<std::size_t>(kMostBands)) {
        message = "--band " + std::string(text) + ": at most " + std::to_string(kMostBands) + " bands";
        return false;
    }
    reading.question.bands.push_back(band);
    return true;
}

bool readBandSamples(Reading& reading, std::string_view text, std::string& message)
{
    std::uint64_t n = 0;
    // At least 2, since both ends of a band are among its samples.
    if (!readWhole(text, n) || n < 2 || n > kMostBandSamples) {
        message = "--band-samples " + std::string(text) + ": a whole number from 2 to " +
                  std::to_string(kMostBandSamples) + ", the values sampled in each band, its two ends among them";
        return false;
    }
    reading.question.bandSamples = static_cast<unsigned>(n);
    return true;
}

bool isSpectrumOption(std::string_view name)
{
    return name == "srs-freq" || name == "per-octave" || name == "srs-q" || name == "srs-kind";
}

namespace {

// A number of Hz, of Q: a plain decimal, finite.
bool readPlain(std::string_view name, std::string_view text, double& value, std::string& message)
{
    study::Written w;
    std::string why;
    if (!study::parseNumber(text, study::Suffix::None, w, why)) {
        message = std::string(name) + " " + std::string(text) + ": " + why;
        return false;
    }
    value = w.value;
    return true;
}

}  // namespace

bool readSpectrumOption(SpectrumReading& reading, std::string_view name, std::string_view text, std::string& message)
{
    const std::string option = "--" + std::string(name);
    const std::string written = option + " " + std::string(text);
    // Shared by the four options. It refuses a repeat and records the first spectrum option given.
    auto once = [&](bool& given) {
        if (given) {
            message = option + " given twice";
            return false;
        }
        given = true;
        if (reading.first.empty()) {
            reading.first = name == "srs-freq"     ? "--srs-freq"
                            : name == "per-octave" ? "--per-octave"
                            : name == "srs-q"      ? "--srs-q"
                                                   : "--srs-kind";
        }
        return true;
    };
    if (name == "srs-freq") {
        if (!once(reading.freqGiven)) return false;
        const std::size_t colon = text.find(':');
        std::string ignored;
        // Split at the first colon. The reader's own message is dropped in favour of the FROM:TO
        // one.
        if (colon == std::string_view::npos || !readPlain(option, text.substr(0, colon), reading.from, ignored) ||
            !readPlain(option, text.substr(colon + 1), reading.to, ignored)) {
            message = written + ": give FROM:TO in Hz";
            return false;
        }
        // TO may equal FROM.
        if (!(reading.from > 0.0) || !(reading.to >= reading.from)) {
            message = written + ": FROM must be above 0 and TO at least FROM";
            return false;
        }
        if (!(reading.from >= kLowestSpectrumFrequency) || !(reading.to <= kHighestSpectrumFrequency)) {
            message = written + ": give frequencies from 0.01 Hz to 100000 Hz";
            return false;
        }
        return true;
    }
    if (name == "per-octave") {
        if (!once(reading.octaveGiven)) return false;
        std::uint64_t n = 0;
        if (!readWhole(text, n) || n < 1 || n > 96) {
            message = written + ": give a whole number of frequencies, 1 to 96";
            return false;
        }
        reading.perOctave = static_cast<int>(n);
        return true;
    }
    if (name == "srs-q") {
        if (!once(reading.qGiven) || !readPlain(option, text, reading.q, message)) return false;
        // Q above 0.5 keeps zeta = 1/(2Q) below 1. For example, Q = 10 gives 0.05.
        if (!(reading.q > 0.5) || !std::isfinite(reading.q)) {
            message = written + ": Q must be above 0.5 (a damping ratio below 1)";
            return false;
        }
        return true;
    }
    if (name == "srs-kind") {
        if (!once(reading.kindGiven)) return false;
        if (text == "acc") {
            reading.kind = SpectrumKind::Acceleration;
        } else if (text == "pv") {
            reading.kind = SpectrumKind::PseudoVelocity;
        } else if (text == "disp") {
            reading.kind = SpectrumKind::Displacement;
        } else {
            message = written + ": give acc, pv or disp";
            return false;
        }
        return true;
    }
    message = "unknown option " + option;
    return false;
}

bool readThreads(std::string_view text, unsigned& threads, std::string& message)
{
    std::uint64_t n = 0;
    if (!readWhole(text, n) || n < 1 || n > study::kMostThreads) {
        message =
            "--threads " + std::string(text) + ": a whole number from 1 to " + std::to_string(study::kMostThreads);
        return false;
    }
    threads = static_cast<unsigned>(n);
    return true;
}

bool finishReading(Reading& reading, UnitSystem units, std::string& message)
{
    reading.study.units = units;
    for (const Band& b : reading.question.bands) {
        // With the drop, each duration has its own amplitude, so the amplitude cannot be banded.
        if (b.option == study::kAmp && reading.study.drop.given) {
            message = "--band " + b.written + ": the drop gives each duration its amplitude; band the duration";
            return false;
        }
    }
    // An interval band stands in place of its option's values: the option
    // itself may be left out (its first end then stands for it).
    for (const Band& b : reading.question.bands) {
        // For example, "--band dur=6ms:20ms" without --dur reads as "--dur 6ms". fromBand keeps
        // noteSlips from noting it twice.
        if (b.relative || reading.study.given[b.option]) continue;
        const std::string_view written = b.written;
        const std::string_view from = written.substr(written.find('=') + 1);
        if (!readStudyOption(reading, study::parameterName(b.option), from.substr(0, from.find(':')), message))
            return false;
        reading.fromBand[b.option] = true;
    }
    // The study is completed only after any band ends have stood in for missing options.
    if (!study::completeStudy(reading.study, message)) return false;
    const Question& q = reading.question;
    std::uint64_t box = 1;
    // box is samples^bands. With at most 3 bands and at most 1000 samples it stays within 10^9, so
    // it cannot overflow. 9 samples over 3 bands gives 729; 101 samples over 3 bands gives
    // 1030301, which is refused.
    for (std::size_t i = 0; i < q.bands.size(); ++i) box *= q.bandSamples;
    if (box > kMostBoxSamples) {
        message = "--band-samples " + std::to_string(q.bandSamples) + ": " + std::to_string(box) +
                  " samples a row over " + std::to_string(q.bands.size()) + " bands, more than " +
                  std::to_string(kMostBoxSamples) + "; give fewer samples or fewer bands";
        return false;
    }
    // In metric units, ends written in g become m/sec^2.
    const double gravity = units == kEnglish ? 1.0 : kStandardGravity;
    for (Band& b : reading.question.bands) {
        std::string why;
        if (b.relative) continue;
        if (!b.ends.resolve(gravity, why)) {
            message = "--band " + b.written + ": " + why;
            return false;
        }
        // Two equal ends are refused.
        if (!(b.ends.at(0) != b.ends.at(1))) {
            message = "--band " + b.written + ": a band of no width; give two different ends";
            return false;
        }
    }
    SpectrumJudging& judging = reading.question.spectrum;
    // The frequencies are built here, after every spectrum option is read and before any curve is
    // checked against them.
    judging.freq = spectrumFrequencies(judging.from, judging.to, judging.perOctave);
    for (std::size_t k = 0; k < reading.limitTexts.size(); ++k) {
        const std::string& text = reading.limitTexts[k];
        Limit limit;
        std::string why;
        const Quantity spectrum = spectrumNamed(std::string_view(text).substr(0, text.find('=')));
        if (spectrum != kNoQuantity) {
            // Guards the index when the curve list is shorter than the text list.
            const SpectrumCurve& curve = k < reading.limitCurves.size() ? reading.limitCurves[k] : SpectrumCurve{};
            if (curve.freq.empty()) {
                message = "--limit " + text +
                          ": a spectrum's limit takes its curve's breakpoints, from a file (pexmoor-sweep) or as "
                          "arrays (the C interface, Python)";
                return false;
            }
            bool inside = false;
            // A curve must contain at least one of the spectrum's frequencies. Otherwise every
            // allowed value would be not-a-number and the exceedance would stay at -1.
            for (double f : judging.freq) inside = inside || (f >= curve.freq.front() && f <= curve.freq.back());
            if (!inside) {
                message = "--limit " + text + ": the curve, from " + plainNumber(curve.freq.front()) + " to " +
                          plainNumber(curve.freq.back()) + " Hz, holds none of the spectrum's frequencies (" +
                          (judging.freq.empty() ? std::string("none")
                                                : plainNumber(judging.freq.front()) + " to " +
                                                      plainNumber(judging.freq.back()) + " Hz") +
                          "); give --srs-freq FROM:TO";
                return false;
            }
            limit.quantity = spectrum;
            // An exceedance of at most 1 meets the curve.
            limit.value = 1.0;
            limit.written = text;
            limit.curve = curve;
            limit.source = reading.limitSources[k];
            // Every curve takes the same margin, whichever order --srs-margin and the limits came
            // in.
            limit.marginDb = judging.marginDb;
            reading.question.limits.push_back(limit);
            continue;
        }
        if (!parseLimit(text, units, limit, why)) {
            message = "--limit " + text + ": " + why;
            return false;
        }
        reading.question.limits.push_back(limit);
    }
    // A spectrum's best is judged against its curve, so that spectrum needs a limit.
    if (isSpectrum(reading.question.best)) {
        bool limited = false;
        for (const Limit& l : reading.question.limits) limited = limited || l.quantity == reading.question.best;
        if (!limited) {
            const std::string name = quantityName(reading.question.best);
            message =
                "--best " + name + " is the largest margin below the spectrum's curve: give --limit " + name + "=FILE";
            return false;
        }
    }
    if (reading.marginGiven && !reading.question.spectral()) {
        message = "--srs-margin needs a limit on a spectrum: give --limit srs1=FILE (or srs0, srs2)";
        return false;
    }
    // Cleared so that a repeated call does not repeat the notes.
    reading.notes.clear();
    noteSlips(reading);
    return true;
}

}  // namespace pexmoor::design
