/*
 * Turns a command line into SweepOptions for pexmoor-sweep and holds the usage text that describes
 * it. parseOptions reads each argument once, in order. Study, limit, band and spectrum options go
 * into a design::Reading, and the picture, output and sharding options go straight into the
 * options. After the loop, finishReading builds the study and the design question, which are
 * copied into the options. Checks of options that do not go together then run in a fixed order,
 * ending with the --merge checks and the spectrum checks. A --limit that names a curve file gets
 * its text through readCurve, either from an in-memory map of texts or from disk, capped at a
 * megabyte.
 */
#include "sweep/options.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "companion/input_platform.h"
#include "companion/xml_text.h"
#include "design/reading.h"
#include "study/runner.h"

namespace pexmoor::sweep {

namespace {

// --merge puts the tables of every shard together, computing nothing: it
// draws no picture and writes no report. `pictureOption` names the first of
// the picture's own options given, or is empty.
bool mergeable(const SweepOptions& o, bool shardGiven, std::string_view pictureOption, std::string& message)
{
    // The checks run in this order, so the message names the first conflict found: no parts, then
    // --shard, then -o, --report and the picture's own options.
    if (o.parts.empty()) {
        message = "--merge needs the parts: give the table of each shard";
        return false;
    }
    // This tests shardGiven, not o.shards > 1, so --shard 1/1 is refused as well, even though it
    // leaves shards at 1.
    if (shardGiven) {
        message = "--shard with --merge: give the options of the whole sweep, without --shard";
        return false;
    }
    if (!o.picture.empty()) {
        message = "-o with --merge: the merge draws no picture";
        return false;
    }
    if (!o.report.empty()) {
        message = "--report with --merge: the merge writes no report";
        return false;
    }
    // pictureOption is chosen in a fixed order (--title, then --until, then --names), not in
    // command-line order, so --names a,b --title T is reported as --title.
    if (!pictureOption.empty()) {
        message = std::string(pictureOption) + " with --merge: the merge draws no picture";
        return false;
    }
    return true;
}

// Small texts only: a curve is a few lines.
constexpr std::size_t kMostCurveBytes = 1 << 20;

// The cap is inclusive: 1048576 bytes pass and 1048577 bytes fail. In-memory texts and files share
// this check, so both sources are held to the same limit.
bool curveSizeFits(const std::string& name, std::size_t size, std::string& message)
{
    if (size <= kMostCurveBytes) return true;
    message = name + ": more than a megabyte: not a file of breakpoints";
    return false;
}

// A file of breakpoints, whole: false with a message naming the file.
bool readCurveFile(const std::string& path, std::string& text, std::string& message)
{
    namespace files = companion::platform;
    // Before the open, the descriptor is -1 and the kind is Other. openForReading sets both when
    // it succeeds.
    int fd = -1;
    files::FileKind kind = files::FileKind::Other;
    // A nonzero return is an errno-style code, which strerror turns into the message's reason.
    if (const int error = files::openForReading(path, fd, kind)) {
        message = path + ": cannot read the curve's breakpoints: " + std::strerror(error);
        return false;
    }
    // A directory or device is closed before the return, so refusing it leaves no descriptor open.
    if (kind != files::FileKind::Regular) {
        files::closeInput(fd);
        message = path + ": cannot read the curve's breakpoints: not a regular file";
        return false;
    }
    // The buffer is one byte larger than the cap. Filling it completely shows that the file is
    // over the cap without reading any further: a 5 MB file stops after 1048577 bytes.
    text.assign(kMostCurveBytes + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        int error = 0;
        // Each read goes into the space still free after `size`. A partial read just loops for
        // more.
        const std::int64_t got = files::readSome(fd, text.data() + size, text.size() - size, error);
        if (got < 0) {
            files::closeInput(fd);
            message = path + ": cannot read the curve's breakpoints: " + std::strerror(error);
            return false;
        }
        // Zero bytes read means end of file.
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
        // A full buffer means size is kMostCurveBytes + 1. The loop stops there, and curveSizeFits
        // below refuses the file.
        if (size == text.size()) break;
    }
    files::closeInput(fd);
    // The descriptor is closed before the size check, so a file that is too large leaves nothing
    // open either.
    if (!curveSizeFits(path, size, message)) return false;
    // Trims the zero padding to the bytes actually read.
    text.resize(size);
    return true;
}

// A curve's text by its name: the one given in memory, or the file's. A
// name given no text is a file that is not there.
bool readCurve(const std::string& name, const CurveTexts* curves, std::string& text, std::string& message)
{
    // With no map of texts, every curve name is a path on disk.
    if (curves == nullptr) return readCurveFile(name, text, message);
    const auto given = curves->find(name);
    if (given == curves->end()) {
        // A name missing from the map gets the same wording as a missing file, using ENOENT's
        // text.
        message = name + ": cannot read the curve's breakpoints: " + std::strerror(ENOENT);
        return false;
    }
    if (!curveSizeFits(name, given->second.size(), message)) return false;
    text = given->second;
    return true;
}

// The spectrum's options: given without --srs, or with what --srs does not
// make. The spectra take a picture of their own with -o (and in the
// report), which has no time window.
bool spectrumAsked(const SweepOptions& o, std::string_view srsOption, bool kindGiven, bool untilGiven,
                   std::string& message)
{
    // Without --srs, spectrum options are allowed only to serve a limit on a spectrum.
    if (!o.srs) {
        // A limit on a spectrum takes the spectrum's frequencies and Q; it
        // judges the acceleration's.
        if (!srsOption.empty() && (kindGiven || !o.question.spectral())) {
            // When --srs-kind was read, the message names it even if another spectrum option came
            // first. Otherwise it names the recorded spectrum option, for example --srs-freq given
            // without any spectrum limit.
            message = std::string(kindGiven ? "--srs-kind" : srsOption) +
                      " changes the shock response spectrum only: give --srs";
            return false;
        }
        // A spectrum limit needs each case's spectra, so a shard or a merge, which works on tables
        // alone, is refused.
        if (o.question.spectral() && (o.shards > 1 || o.merge)) {
            message = std::string(o.merge ? "--merge" : "--shard") +
                      " with a limit on a spectrum: its meets column needs each case's spectra, computed with the "
                      "whole sweep";
            return false;
        }
        return true;
    }
    // The one case's spectra may be judged against curves: limits on
    // spectra alone.
    bool peakLimit = false;
    // Set when any limit is on a peak quantity rather than a spectrum. One such limit is enough.
    for (const design::Limit& l : o.question.limits) peakLimit = peakLimit || !design::isSpectrum(l.quantity);
    const design::Question& q = o.question;
    // The first conflict wins: --merge, then --shard, then any option of the peak question.
    // nullptr means none of them was given.
    const char* other = o.merge        ? "--merge"
                        : o.shards > 1 ? "--shard"
                        : peakLimit || q.worst != kParameterCount || !q.bands.empty() || q.best != design::kNoQuantity
                            ? "--limit on a peak, --worst, --band or --best"
                            : nullptr;
    if (other != nullptr) {
        message = std::string("--srs with ") + other +
                  ": the spectra are a table of their own, of one case (judged against a spectrum's limit only)";
        return false;
    }
    // The limit curves are in G of acceleration, so pseudo-velocity or displacement spectra cannot
    // be judged against them.
    if (q.spectral() && o.srsKind != pexmoor::SpectrumKind::Acceleration) {
        message = "--srs-kind with a limit on a spectrum: the curves are of acceleration in G; give --srs-kind acc";
        return false;
    }
    // --until is refused only here, with --srs. Without --srs it is checked with the picture's
    // other options.
    if (untilGiven) {
        message = "--until with --srs: the spectra's picture has no time axis";
        return false;
    }
    return true;
}

}  // namespace

// Returns a string literal, so the pointer stays valid for the whole program and must not be
// freed.
const char* usageText()
{
    // The text describes rules that parseOptions enforces (which options combine, what --merge
    // refuses, the exit statuses), so changing one without the other makes the help inaccurate.
    return "Usage: pexmoor-sweep MODEL --zeta Z --dur T --amp A [--english | --metric]\n"
           "                     [--csv FILE] [-o FILE.svg] [--threads N] [--shard K/N]\n"
           "       pexmoor-sweep MODEL --zeta Z --dur T --amp A [--english | --metric]\n"
           "                     [--csv FILE] --merge PART...\n"
           "       pexmoor-sweep MODEL --zeta Z --dur T --amp A [--english | --metric]\n"
           "                     --srs [--srs-freq FROM:TO] [--per-octave N] [--srs-q Q]\n"
           "                     [--srs-kind acc|pv|disp] [--csv FILE] [-o FILE.svg]\n"
           "                     [--report FILE.html] [--limit srsN=FILE [--srs-margin M]]\n"
           "In place of --amp A, a drop: --drop H [--rebound E], or --dv V.\n"
           "\n"
           "Computes the peak response of the two-mass system to the half-sine base pulse\n"
           "for every combination of the values given, as pexmoor computes one case, and\n"
           "writes a table of the peaks. No time-history files are written.\n"
           "\n"
           "The model, in one of two forms (units: lbm and lbf/in with --english, kg and\n"
           "N/m with --metric, the default):\n"
           "  --m1 --k1 --m2 --k2       chain: mass 1 on the base through spring k1, mass 2\n"
           "                            on mass 1 through spring k2\n"
           "  --m11 --m12 --m22 --k11 --k12 --k22\n"
           "                            the symmetric mass and stiffness matrices\n"
           "  --zeta Z                  damping ratio of both modes (0.05 for 5 %), or\n"
           "  --zeta1 Z1 --zeta2 Z2     of each mode\n"
           "  --dur T                   half-sine duration in sec, or in ms as 11ms\n"
           "  --amp A                   half-sine amplitude in G (English) or m/sec^2\n"
           "                            (metric), or in G for either as 20g\n"
           "  --drop H [--rebound E]    in place of --amp, a drop: the height H with its\n"
           "                            unit (76cm, 760mm, 0.76m, 30in, 2.5ft) and the\n"
           "                            coefficient of restitution E, 0 to 1 (default 0),\n"
           "                            give the velocity change dV = (1 + E) sqrt(2 g H),\n"
           "                            g = 9.80665 m/sec^2; each duration's half-sine has\n"
           "                            that dV: amp = pi dV / (2 dur), so a shorter pulse\n"
           "                            hits harder\n"
           "  --dv V                    in place of --amp, the velocity change itself, as\n"
           "                            3.9m/s or 150in/s\n"
           "\n"
           "Every numeric option takes a value, a range from:to:count of evenly spaced\n"
           "values or from:to:count:log of geometrically spaced ones, or a list a,b,c of\n"
           "values and ranges, in the order written; both ends of a range are exactly the\n"
           "values given (a comma separates list values: 0.05, not 0,05). Several options\n"
           "with more than one value make the grid of all combinations; cases are\n"
           "numbered from 1, the last such option on the command line changing fastest.\n"
           "\n"
           "  --csv FILE       write the table to FILE instead of standard output\n"
           "  -o, --output FILE.svg\n"
           "                   draw a picture: the time histories of one case, or the\n"
           "                   peaks against the one or two options that vary\n"
           "  --report FILE.html\n"
           "                   write a report to hand over: one case on one A4 page (its\n"
           "                   inputs, its modes as pexmoor reports them, the picture and\n"
           "                   the peaks in G and mm or in), a study on at most three\n"
           "                   (its inputs, the design curves, a table of up to 60 cases)\n"
           "      --title TEXT the picture's and the report's title\n"
           "      --until T    the one-case picture shows the first T sec (or Tms)\n"
           "      --names A,B  the names of mass 1 and mass 2 in the picture\n"
           "  --threads N      cases computed on N threads (default: one for each CPU the\n"
           "                   process may run on); the table is the same for any N\n"
           "  --shard K/N      only the cases whose number is K modulo N, K from 1 to N\n"
           "  --merge PART...  no computing: the tables of the shards, checked and put\n"
           "                   together into the whole table; the same model and grid\n"
           "                   options (and --limit) as the shards were given, without\n"
           "                   --shard; each part a file\n"
           "  -h, --help       show this text\n"
           "  --version        show the version\n"
           "\n"
           "The design question (with any of these, standard output carries the answer,\n"
           "for a person in G and mm or in, and the table goes only to --csv):\n"
           "  --limit Q=VALUE  the largest magnitude of Q must stay at most VALUE, for Q\n"
           "                   one of disp1, disp2, defl, acc1, acc2; an acceleration in\n"
           "                   the amplitude's unit or in G as 10g, a displacement in in\n"
           "                   or m, or as 30mm, 30m or 1.2in; repeatable. The table gains\n"
           "                   a last column meets (yes, no, or - for a case not ok)\n"
           "  --limit srsN=FILE  the shock response spectrum of the base pulse (srs0),\n"
           "                   of mass 1 (srs1) or of mass 2 (srs2), its maximax absolute\n"
           "                   acceleration at the --srs frequencies and Q, must stay under\n"
           "                   the curve of FILE: breakpoints, one a line, frequency in Hz\n"
           "                   and acceleration in G separated by a comma or spaces ('#'\n"
           "                   lines and one header line of words skipped), joined straight\n"
           "                   on log-log axes and judged from its first frequency to its\n"
           "                   last only. A case's margin is the smallest, in dB, with its\n"
           "                   frequency; --srs-freq, --per-octave and --srs-q apply\n"
           "      --srs-margin M  the curves lowered by M dB, as 6dB (default 0)\n"
           "  --worst OPTION   the values of OPTION (as dur) are conditions to survive\n"
           "                   all at once: each quantity's worst over them, for each\n"
           "                   combination of the other options (an envelope row)\n"
           "      --envelope FILE  write the envelope rows (or the rows over bands) to\n"
           "                   FILE as CSV\n"
           "  --band OPTION=P%  each row stands for every value within P per cent of\n"
           "                   OPTION's (as k2=20%): each peak the worst over the band\n"
           "  --band OPTION=FROM:TO  every value from FROM to TO in place of OPTION's\n"
           "                   (as dur=6ms:20ms; OPTION may then be left out); repeatable,\n"
           "                   at most 3 bands, one an option. Each band is sampled (its\n"
           "                   ends among the samples) and each largest value refined\n"
           "                   between its neighbours, to 1e-4 of the option's value\n"
           "      --band-samples N  values sampled in each band (default 9)\n"
           "  --best Q         the case (or envelope row) that meets every limit with the\n"
           "                   smallest magnitude of Q; for srs0, srs1 or srs2 (limited),\n"
           "                   with the largest margin below its curve\n"
           "  --json           the answer as one JSON object, in the table's units\n"
           "  --strict         refuse the likely slips that are otherwise noted on\n"
           "                   standard error (and, with a question, above the answer):\n"
           "                   a duration above 1 without ms, a damping ratio of 1 or\n"
           "                   more, a mass m1, m2, m11 or m22 not above 0, in metric\n"
           "                   units an amplitude or a limit without a unit\n"
           "  --refine-steps N the most steps a case computed between grid values may\n"
           "                   take (default: four times the grid's longest case)\n"
           "When one option still varies and its values are strictly monotone, each\n"
           "limit's crossing is found between the grid values that straddle it (both\n"
           "ok), each largest value between grid values is looked for where a limit\n"
           "holds about it, and the best is refined between its grid neighbours, to\n"
           "1e-4 of the value; the answer says where refining stopped short, and why.\n"
           "The peaks jump slightly where the number of steps inside the pulse changes\n"
           "(the time step follows the second mode's period), so a crossing is located\n"
           "to within such a jump.\n"
           "\n"
           "The table is CSV with LF line ends: a header, then one row per case in case\n"
           "order: case, m1,k1,m2,k2 (chain form), units, m11,m12,m22,k11,k12,k22,\n"
           "zeta1,zeta2,dur,amp (with a drop, each duration's own), fn1,fn2 (Hz), dt,nt,\n"
           "status (ok, refused, no steps or not finite), then Q_max,Q_max_t,Q_min,\n"
           "Q_min_t for Q = disp1, disp2, defl (mass 2 minus mass 1), acc1, acc2, and\n"
           "gain1,gain2: the largest absolute acceleration of each mass over the\n"
           "absolute amplitude.\n"
           "\n"
           "The shock response spectra of one case (in place of its table of peaks):\n"
           "  --srs            the spectra of the base pulse and of the absolute\n"
           "                   acceleration of mass 1 and mass 2 (the maximax: the largest\n"
           "                   response of a one-mass oscillator over its whole motion),\n"
           "                   as CSV to standard output or --csv: freq_hz,base_g,\n"
           "                   mass1_g,mass2_g, in G in both unit systems. The masses'\n"
           "                   input is their motion over the record, ended after it.\n"
           "                   With -o FILE.svg also their picture, log-log, with the\n"
           "                   three spectra together (--title, --names as for the others);\n"
           "                   --report FILE.html reports the case with that picture.\n"
           "                   With --limit srsN=FILE (and --srs-margin), each spectrum\n"
           "                   is judged against its curve: its margin on standard error,\n"
           "                   the curve (and the curve lowered) in the picture\n"
           "      --srs-freq FROM:TO  the frequencies in Hz (default 10:2000)\n"
           "      --per-octave N      frequencies from FROM, each 2^(1/N) times the one\n"
           "                          before, up to TO (default 12)\n"
           "      --srs-q Q    the oscillator's Q, above 0.5 (default 10: 5 % damping)\n"
           "      --srs-kind acc|pv|disp\n"
           "                   maximax acceleration (the default), pseudo-velocity\n"
           "                   (columns _pv, in m/s or in/s) or relative displacement\n"
           "                   (columns _disp, in mm or in)\n"
           "\n"
           "Examples:\n"
           "  pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 20000:200000:7:log \\\n"
           "                --zeta 0.05 --dur 2ms,5ms,11ms,20ms,50ms --amp 20g --csv study.csv\n"
           "  pexmoor-sweep --english --m11 200 --m12 0 --m22 50 --k11 7000 --k12 -2000 \\\n"
           "                --k22 2000 --zeta 0.05 --dur 11ms --amp 30 -o case.svg --until 0.1\n"
           "  pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 20000:200000:60:log \\\n"
           "                --zeta 0.05 --dur 6ms:20ms:15 --amp 20g --worst dur \\\n"
           "                --limit acc2=10g --limit defl=30mm --best acc2 -o design.svg\n"
           "  pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 60000 --zeta 0.05 \\\n"
           "                --dur 11ms --amp 20g --srs --csv srs.csv -o srs.svg\n"
           "  pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 60000 --zeta 0.05 \\\n"
           "                --dur 6ms,11ms --drop 76cm --rebound 0.5 --csv drop.csv\n"
           "\n"
           "The number of cases and of threads is said on standard error before the work\n"
           "starts. Exit status: 0 when every case was computed (whatever its status), 1\n"
           "when an output cannot be written or a part to merge is missing a case, has\n"
           "one twice, is damaged or is another grid's, 2 on a wrong command line.\n"
           "Outputs are written whole or not at all.\n";
}

// Returns true with o filled, or false with one message. On true with help or version set, the
// rest of o is not filled in from the reading. curves, when not null, replaces the disk for curve
// files.
bool parseOptions(int argc, const char* const* argv, SweepOptions& o, std::string& message, const CurveTexts* curves)
{
    // These flags record options that may appear only once, and options whose presence matters
    // after the loop even though they store nothing in o.
    bool english = false, metric = false, titleGiven = false, untilGiven = false, namesGiven = false;
    bool threadsGiven = false, shardGiven = false, csvGiven = false, pictureGiven = false, reportGiven = false;
    bool worstGiven = false, bestGiven = false, jsonGiven = false, envelopeGiven = false, budgetGiven = false;
    bool marginGiven = false;
    bool bandSamplesGiven = false;
    design::Reading reading;
    // argv[0] is the program name and is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // "--name VALUE" or "--name=VALUE"
        std::string_view name = arg, value;
        bool hasValue = false;
        // Only arguments starting with -- are split, at the first '='. So -o=x stays whole and is
        // refused as the unknown option -o=x.
        if (arg.size() > 2 && arg.substr(0, 2) == "--" && arg.find('=') != std::string_view::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            hasValue = true;
        }
        // The next argument is taken whatever it looks like: --csv --merge makes --merge the file
        // name and does not turn merging on.
        auto takeValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                message = std::string(name) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Uses the option's name as written in the message, so --output twice reads "--output
        // given twice".
        auto once = [&](bool& given) {
            if (given) {
                message = std::string(name) + " given twice";
                return false;
            }
            given = true;
            return true;
        };
        // Refuses an attached value such as --help=yes. It sets the message only when there is a
        // value.
        auto flag = [&]() {
            if (hasValue) message = std::string(name) + " takes no value";
            return !hasValue;
        };

        // Study options are tried first, so any name that isStudyOption accepts never reaches the
        // branches below.
        if (name.substr(0, 2) == "--" && design::isStudyOption(name.substr(2))) {
            if (!takeValue() || !design::readStudyOption(reading, name.substr(2), value, message)) return false;
        } else if (name == "-h" || name == "--help") {
            if (!flag()) return false;
            o.help = true;
        } else if (name == "--version") {
            if (!flag()) return false;
            o.version = true;
        } else if (name == "--merge") {
            // o.merge is both the result and its own once-flag.
            if (!flag() || !once(o.merge)) return false;
        } else if (name == "--english" || name == "--metric") {
            // Both flags may be set here. That conflict is reported only after the loop.
            if (!flag()) return false;
            (name == "--english" ? english : metric) = true;
        } else if (name == "--limit") {
            // Repeatable. A value that names a curve file becomes a spectrum limit. Any other
            // value goes to readLimit, and no message is set here.
            if (!takeValue()) return false;
            const std::string file = design::spectrumFileOf(value);
            if (!file.empty()) {
                std::string text;
                // The curve's text is read first and then parsed against the limit's value. A
                // failure in either step stops parsing.
                if (!readCurve(file, curves, text, message) || !design::readSpectrumFile(reading, value, text, message))
                    return false;
            } else {
                design::readLimit(reading, value);
            }
        } else if (name == "--worst") {
            if (!takeValue() || !once(worstGiven) || !design::readWorst(reading, value, message)) return false;
        } else if (name == "--best") {
            if (!takeValue() || !once(bestGiven) || !design::readBest(reading, value, message)) return false;
        } else if (name == "--refine-steps") {
            if (!takeValue() || !once(budgetGiven) || !design::readStepBudget(reading, value, message)) return false;
        } else if (name == "--srs") {
            if (!flag() || !once(o.srs)) return false;
        } else if (name == "--srs-kind") {
            // Records --srs-kind as the spectrum option only if no earlier option was recorded, so
            // spectrumAsked names the first one seen.
            if (reading.spectrumOption.empty()) reading.spectrumOption = "--srs-kind";
            if (!takeValue() || !design::readSpectrumOption(reading.spectrumRead, "srs-kind", value, message))
                return false;
        } else if (design::isSpectrumLimitOption(name)) {
            // Only --srs-margin is held to once here. The other spectrum-limit options may repeat
            // as far as this branch goes.
            if (!takeValue() || (name == "--srs-margin" && !once(marginGiven)) ||
                !design::readSpectrumOption(reading, name, value, message))
                return false;
        } else if (name == "--band") {
            if (!takeValue() || !design::readBand(reading, value, message)) return false;
        } else if (name == "--band-samples") {
            if (!takeValue() || !once(bandSamplesGiven) || !design::readBandSamples(reading, value, message))
                return false;
        } else if (name == "--strict") {
            if (!flag() || !once(o.strict)) return false;
        } else if (name == "--json") {
            if (!flag() || !once(jsonGiven)) return false;
            o.json = true;
        } else if (name == "--envelope") {
            if (!takeValue() || !once(envelopeGiven)) return false;
            // An empty name, as in --envelope=, is refused rather than written as a file.
            if (value.empty()) {
                message = "--envelope: the file name is empty";
                return false;
            }
            o.envelope = std::string(value);
        } else if (name == "--csv" || name == "-o" || name == "--output") {
            // -o and --output share pictureGiven, so -o a.svg --output b.svg is "given twice".
            if (!takeValue() || !once(name == "--csv" ? csvGiven : pictureGiven)) return false;
            if (value.empty()) {
                message = std::string(name) + ": the file name is empty";
                return false;
            }
            (name == "--csv" ? o.csv : o.picture) = std::string(value);
        } else if (name == "--report") {
            if (!takeValue() || !once(reportGiven)) return false;
            if (value.empty()) {
                message = "--report: the file name is empty";
                return false;
            }
            o.report = std::string(value);
        } else if (name == "--title") {
            if (!takeValue() || !once(titleGiven)) return false;
            o.title = std::string(value);
        } else if (name == "--until") {
            if (!takeValue() || !once(untilGiven)) return false;
            Written w;
            std::string why;
            // The ms suffix is accepted, so 100ms becomes 0.1. The test !(value > 0) also rejects
            // 0, negatives and NaN.
            if (!parseNumber(value, Suffix::Milliseconds, w, why) || !(w.value > 0.0)) {
                message = "--until " + std::string(value) + ": " + (why.empty() ? "must be above 0" : why);
                return false;
            }
            o.until = w.value;
        } else if (name == "--names") {
            if (!takeValue() || !once(namesGiven)) return false;
            const std::size_t comma = value.find(',');
            // Exactly one comma with text on both sides: "A,B" passes, while ",B", "A," and
            // "A,B,C" are refused.
            if (comma == std::string_view::npos || comma == 0 || comma + 1 == value.size() ||
                value.find(',', comma + 1) != std::string_view::npos) {
                message = "--names " + std::string(value) + ": give two names, A,B";
                return false;
            }
            o.names[0] = std::string(value.substr(0, comma));
            o.names[1] = std::string(value.substr(comma + 1));
        } else if (name == "--threads") {
            // readThreads writes o.threads directly. threadsGiven then keeps the default from
            // replacing it.
            if (!takeValue() || !once(threadsGiven) || !design::readThreads(value, o.threads, message)) return false;
        } else if (name == "--shard") {
            if (!takeValue() || !once(shardGiven)) return false;
            const std::size_t slash = value.find('/');
            std::uint64_t k = 0, n = 0;
            // Both K and N must be whole numbers with 1 <= K <= N: 2/4 and 1/1 pass, while 0/4,
            // 3/2 and 2 (no slash) fail.
            if (slash == std::string_view::npos || !design::readWhole(value.substr(0, slash), k) ||
                !design::readWhole(value.substr(slash + 1), n) || n < 1 || k < 1 || k > n) {
                message = "--shard " + std::string(value) + ": give K/N with K from 1 to N";
                return false;
            }
            o.shard = k;
            o.shards = n;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            message = "unknown option " + std::string(name);
            return false;
        } else {
            // Every bare argument is collected during the loop. Whether any are allowed is decided
            // after it.
            o.parts.push_back(std::string(arg));  // only --merge takes them
        }
    }
    // Help and version return as soon as every argument has been read without error, before any
    // combination is checked.
    if (o.help || o.version) return true;
    // Reported by the first stray argument.
    if (!o.merge && !o.parts.empty()) {
        message = "unexpected argument '" + o.parts.front() + "'";
        return false;
    }
    if (english && metric) {
        message = "both --english and --metric given";
        return false;
    }
    // Metric is the default when neither --english nor --metric is given.
    if (!design::finishReading(reading, english ? kEnglish : kMetric, message)) return false;
    // Assigns only the Study base of o, leaving the sweep's own fields untouched.
    static_cast<Study&>(o) = reading.study;
    o.question = reading.question;
    o.notes = reading.notes;
    // The spectrum settings are copied into o's flat fields, which are read separately from the
    // question.
    o.srsFrom = o.question.spectrum.from;
    o.srsTo = o.question.spectrum.to;
    o.perOctave = o.question.spectrum.perOctave;
    o.srsQ = o.question.spectrum.q;
    // All notes are refused together. The first line has no prefix, and each later one starts with
    // "pexmoor-sweep: ". With two notes A and B: "refused with --strict: A\npexmoor-sweep: refused
    // with --strict: B".
    if (o.strict && !o.notes.empty()) {
        // Every slip at once, each on a line of its own.
        message.clear();
        for (const std::string& note : o.notes)
            message += (message.empty() ? "" : "\npexmoor-sweep: ") + ("refused with --strict: " + note);
        return false;
    }
    // Long texts are shown shortened, in the pictures and the report alike.
    if (companion::shortenedText(o.title, companion::kMostTitle) != o.title) {
        o.textNotes.push_back("the title is shown shortened to " + std::to_string(companion::kMostTitle) +
                              " characters");
    }
    for (std::string& name : o.names) {
        const std::string shown = companion::shortenedText(name, companion::kMostName);
        if (shown == name) continue;
        o.textNotes.push_back("the name " + shown + " is shown shortened to " + std::to_string(companion::kMostName) +
                              " characters");
        name = shown;
    }
    // --json and --envelope report an answer, so without a question they have nothing to write.
    if (!o.question.asked() && (o.json || !o.envelope.empty())) {
        message =
            std::string(o.json ? "--json" : "--envelope") + " needs a design question: --limit, --worst or --best";
        return false;
    }
    // An envelope exists only over --worst or over bands. A limit or --best alone gives none.
    if (!o.envelope.empty() && o.question.worst == kParameterCount && o.question.bands.empty()) {
        message = "--envelope writes the worst over an option: give --worst OPTION";
        return false;
    }
    // The band sample count would have no band to apply to.
    if (bandSamplesGiven && o.question.bands.empty()) {
        message = "--band-samples needs a band: give --band OPTION=P% or OPTION=FROM:TO";
        return false;
    }
    // Band rows need every case of the grid, which a shard does not have and a merge does not
    // compute.
    if (!o.question.bands.empty() && (o.shards > 1 || o.merge)) {
        message = std::string(o.merge ? "--merge" : "--shard") +
                  " with --band: each row is the worst over its bands, judged with every case of the grid at once";
        return false;
    }
    // A shard's table and a merged one take --limit (its meets column); the
    // answer needs every case at once.
    const bool answerAsked =
        o.question.worst != kParameterCount || o.question.best != design::kNoQuantity || o.json || !o.envelope.empty();
    // --limit alone is still allowed here, because a table gets its meets column per case.
    if (answerAsked && (o.shards > 1 || o.merge)) {
        message = std::string(o.merge ? "--merge" : "--shard") +
                  " with --worst, --best, --json or --envelope: the answer needs every case of the grid at once; a "
                  "table with --limit has its meets column";
        return false;
    }
    // The same fixed order as the picture check below, so both report the same option first.
    const std::string_view pictureOption = titleGiven   ? "--title"
                                           : untilGiven ? "--until"
                                           : namesGiven ? "--names"
                                                        : "";
    // Runs before the picture check, so --merge --title T gets the merge's message rather than the
    // advice to give -o.
    if (o.merge && !mergeable(o, shardGiven, pictureOption, message)) return false;
    // The picture's own options need a picture or a report.
    if (o.picture.empty() && o.report.empty() && (titleGiven || untilGiven || namesGiven)) {
        message = std::string(titleGiven   ? "--title"
                              : untilGiven ? "--until"
                                           : "--names") +
                  " changes the picture only: give -o FILE.svg (or --report FILE.html, which holds the picture)";
        return false;
    }
    // Set before spectrumAsked, which compares it against Acceleration.
    o.srsKind = reading.spectrumRead.kind;
    if (!spectrumAsked(o, reading.spectrumOption, reading.spectrumRead.kindGiven, untilGiven, message)) return false;
    // The default thread count is applied only when --threads was not given, so it never overrides
    // one that was.
    if (!threadsGiven) o.threads = study::defaultThreads();
    return true;
}

}  // namespace pexmoor::sweep
