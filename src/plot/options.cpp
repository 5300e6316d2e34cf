/*
 * Turns the pexmoor-plot command line into PlotOptions and holds its usage text. parseOptions
 * walks argv once and tries each argument against a fixed chain of branches. The takes lambda
 * accepts an option's value in its separate, "=" or joined short form, and once records repeats.
 * Any message stops the walk after that argument. After the walk come the rules that join options:
 * --dur with --amp, spectrum options only with --srs, and --srs without --report or --until. Then
 * the picture and title defaults are filled in. Values in the sweep's grammar are read and checked
 * through the study functions.
 */
#include "plot/options.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "companion/input_platform.h"
#include "study/study.h"
#include "study/values.h"

namespace pexmoor::plot {

const char* usageText()
{
    // The adjacent literals join into one static string, so the returned pointer stays valid for
    // the whole run and is never freed.
    return "Usage: pexmoor-plot [FOLDER] [-o FILE] [--csv FILE] [--title TEXT] [--until T]\n"
           "                    [--names A,B] [--report FILE.html] [--zeta Z] [--dur T --amp A]\n"
           "       pexmoor-plot [FOLDER] --srs --dur T --amp A [--srs-freq FROM:TO]\n"
           "                    [--per-octave N] [--srs-q Q] [--srs-kind acc|pv|disp]\n"
           "                    [--csv FILE] [-o FILE.svg] [--title TEXT] [--names A,B]\n"
           "\n"
           "Draws the time histories of a pexmoor run and prints their peaks.\n"
           "\n"
           "Reads rel_disp.out, accel.out and quelby.out in FOLDER (default: the working\n"
           "folder) and writes the picture histories.svg there: the relative displacement\n"
           "of mass 1 and mass 2 with the spring deflection between them (mass 2 minus\n"
           "mass 1), and below it the acceleration of both masses, on one time axis, with\n"
           "the peak of each curve marked. Units come from quelby.out (metric: sec, m,\n"
           "m/sec^2; English: sec, in, G); without it the units are those of the run.\n"
           "\n"
           "Prints on standard output the number of lines, the time step and, for each\n"
           "file and mass and for the spring deflection, the largest and the smallest\n"
           "value with their times, of the whole record: one row each, in the same\n"
           "number of blank-separated fields.\n"

           "\n"
           "  -o, --output FILE  write the picture to FILE instead of FOLDER/histories.svg\n"
           "      --csv FILE     also write the record to FILE as CSV: time, both\n"
           "                     displacements, the spring deflection, both accelerations;\n"
           "                     non-finite values as inf, -inf and nan\n"
           "      --title TEXT   title of the picture (default: names the folder)\n"
           "      --until T      the picture shows the record up to T seconds (or T ms,\n"
           "                     as 50ms) only, where a short pulse would sit in the\n"
           "                     first pixels (the table and the CSV hold the whole record)\n"
           "      --names A,B    names of mass 1 and mass 2 in the picture, as in\n"
           "                     --names chassis,box\n"
           "      --report FILE.html\n"
           "                     also write a one-page report to hand over: the inputs,\n"
           "                     the modes, the picture and the peaks in G and mm (or in)\n"
           "                     with pexmoor's own digits beside them\n"
           "      --zeta Z       the run's damping ratio (0.05 for 5 %), for the report\n"
           "      --dur T        the run's half-sine duration in sec, or in ms as 11ms\n"
           "      --amp A        its amplitude in G (English) or m/sec^2 (metric), or in G\n"
           "                     for either as 20g; with --dur, the report and the picture\n"
           "                     draw the pulse with the accelerations\n"
           "\n"
           "The shock response spectra of the run (in place of the picture and the peaks):\n"
           "      --srs          the spectra of the base pulse (the run's, given by --dur\n"
           "                     and --amp) and of mass 1's and mass 2's absolute\n"
           "                     acceleration from the record's own samples, taken as\n"
           "                     ended after the last: the maximax of a one-mass\n"
           "                     oscillator, as CSV to standard output or --csv FILE\n"
           "                     (freq_hz,base_g,mass1_g,mass2_g, in G), and with -o\n"
           "                     their picture. The record's step limits the\n"
           "                     frequencies: 26 samples a period of the oscillator give\n"
           "                     the spectra within 0.5 %, so the default range, 10 Hz to\n"
           "                     2000 Hz, ends lower for a coarser step (said on standard\n"
           "                     error), and a higher TO is refused; pexmoor-sweep --srs\n"
           "                     computes the motion from the model, at any frequency\n"
           "      --srs-freq FROM:TO  the frequencies in Hz\n"
           "      --per-octave N      frequencies from FROM, each 2^(1/N) times the one\n"
           "                          before, up to TO (default 12)\n"
           "      --srs-q Q      the oscillator's Q, above 0.5 (default 10: 5 % damping)\n"
           "      --srs-kind acc|pv|disp\n"
           "                     maximax acceleration (the default), pseudo-velocity\n"
           "                     (_pv, in m/s or in/s) or relative displacement (_disp,\n"
           "                     in mm or in)\n"
           "\n"
           "  -h, --help         show this text\n"
           "      --version      show the version\n"
           "\n"
           "Examples:\n"
           "  pexmoor-plot results --csv results/record.csv\n"
           "  pexmoor-plot --until 0.05 --names chassis,box -o first-50ms.svg\n"
           "  pexmoor-plot results --report results/report.html --zeta 0.05 --dur 11ms --amp 30\n"
           "  pexmoor-plot results --srs --dur 11ms --amp 30 --csv srs.csv -o srs.svg\n"
           "\n"
           "Files are written whole or not at all, and together: a replaced file keeps its\n"
           "mode; a FIFO or a device is written in place. No output may be an input or\n"
           "another output. Messages go to standard error. Exit status: 0 on success, 1\n"
           "when the files cannot be read or written, 2 on a usage error (an output that\n"
           "names an input or another output included).\n";
}

namespace {

// Seconds, or milliseconds as 50ms, read as the sweep reads a duration.
bool readUntil(const std::string& text, double& until)
{
    study::Written w;
    std::string why;
    // Zero and negative times are refused as well as non-finite ones; on failure `until` is left
    // unchanged.
    if (!study::parseNumber(text, study::Suffix::Milliseconds, w, why) || !std::isfinite(w.value) || !(w.value > 0.0)) {
        return false;
    }
    until = w.value;
    return true;
}

bool readNames(const std::string& text, std::string& first, std::string& second)
{
    // Exactly one comma with text on both sides: "chassis,box" is taken, while "a,b,c", ",box" and
    // "chassis," are refused.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
    if (comma == 0 || comma + 1 == text.size()) return false;
    first = text.substr(0, comma);
    second = text.substr(comma + 1);
    return true;
}

// One value in the sweep's grammar; a message when it is not one, or when
// it is one no run of pexmoor takes (as the sweep notes it).
std::string readWritten(study::Parameter p, const std::string& text, study::Written& into, bool& given)
{
    // The option's name comes from study::parameterName, so every message spells it as the sweep
    // does.
    const std::string option = std::string("--") + study::parameterName(p);
    // A repeat is refused before its value is read.
    if (given) return option + " given twice";
    std::string why;
    if (!study::parseNumber(text, study::suffixOf(p), into, why)) return option + " " + text + ": " + why;
    // A value that parses can still be refused when study::runValueFault finds a fault for it, and
    // that fault text is named in the message.
    if (const std::string fault = study::runValueFault(p, text, into.value); !fault.empty()) {
        return option + " " + text + ": " + fault;
    }
    // `given` is set only for a value that was taken.
    given = true;
    return "";
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, PlotOptions& options, std::string& message)
{
    // These flags record which options were seen, for the repeat checks and for the rules checked
    // after the walk.
    bool folderGiven = false, titleGiven = false, optionsEnd = false, durGiven = false, ampGiven = false;
    bool pictureGiven = false, csvGiven = false, untilGiven = false, namesGiven = false, reportGiven = false;
    bool srsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option with its value, as "--csv FILE", "--csv=FILE" or "-oFILE".
        auto takes = [&](std::string_view shortName, std::string_view longName, std::string& into) {
            std::string_view given;
            if (arg == shortName || arg == longName) {
                // A missing value sets the message and returns false, like a mismatch. The later
                // branches then match nothing, the final branch keeps this message, and the check
                // after the chain stops the walk.
                if (i + 1 >= argc) {
                    message = std::string(arg) + " needs a value";
                    return false;
                }
                // The value is the next argument, which is consumed here so that the loop does not
                // read it as a folder.
                given = argv[++i];
            } else if (!shortName.empty() && arg.substr(0, 2) == shortName) {
                // A joined short form: "-ox.svg" gives "x.svg". Any argument starting with the
                // short name matches here.
                given = arg.substr(2);
            } else if (arg.size() > longName.size() && arg.substr(0, longName.size()) == longName &&
                       arg[longName.size()] == '=') {
                // "--csv=out.csv" gives "out.csv"; the '=' test keeps "--csvx" from matching
                // "--csv".
                given = arg.substr(longName.size() + 1);
            } else {
                return false;
            }
            into = std::string(given);
            return true;
        };
        // An option given twice is refused: neither value would be sure to win.
        auto once = [&](bool& given) {
            // The name for the message: a long option cut at '=', a short one cut to two
            // characters, so "--csv=a.csv" names "--csv" and "-oa.svg" names "-o".
            const std::string_view name = arg[1] == '-' ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
            // once only sets the message; the walk stops at the check after the chain.
            if (given) message = std::string(name) + " given twice";
            given = true;
        };
        // A plain word, a lone "-", an empty argument or anything after "--" is the folder. An
        // empty one is refused after the walk.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            if (folderGiven) {
                message = "more than one folder given: " + options.folder + " and " + std::string(arg);
                return false;
            }
            options.folder = std::string(arg);
            folderGiven = true;
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (takes("-o", "--output", options.picture)) {
            // A repeat's message from once replaces this one when both apply.
            if (options.picture.empty()) message = "the picture's file name is empty";
            once(pictureGiven);
        } else if (takes("", "--csv", options.csv)) {
            if (options.csv.empty()) message = "the CSV file name is empty";
            once(csvGiven);
        } else if (takes("", "--title", options.title)) {
            once(titleGiven);
        } else if (std::string text; takes("", "--until", text)) {
            once(untilGiven);
            // The value is read only when no repeat was found, so "given twice" is not replaced.
            if (message.empty() && !readUntil(text, options.until)) {
                message = "--until needs a time above 0 in seconds, or in ms as 50ms, not '" + text + "'";
            }
        } else if (std::string text; takes("", "--names", text)) {
            once(namesGiven);
            if (message.empty() && !readNames(text, options.mass1, options.mass2)) {
                message = "--names needs two names separated by a comma, as chassis,box, not '" + text + "'";
            }
        } else if (takes("", "--report", options.report)) {
            once(reportGiven);
            if (message.empty() && options.report.empty()) message = "the report's file name is empty";
        } else if (std::string text; takes("", "--zeta", text)) {
            // readWritten returns an empty text on success, which leaves the message empty and the
            // walk going.
            message = readWritten(study::kZeta, text, options.zeta, options.zetaGiven);
        } else if (std::string text; takes("", "--dur", text)) {
            message = readWritten(study::kDur, text, options.dur, durGiven);
        } else if (std::string text; takes("", "--amp", text)) {
            message = readWritten(study::kAmp, text, options.amp, ampGiven);
            // The amplitude is also kept as written, since its meaning depends on units known only
            // later.
            options.ampText = text;
        } else if (arg == "--srs") {
            once(srsGiven);
            options.srs = true;
        } else if (std::string text; takes("", "--srs-freq", text) || takes("", "--per-octave", text) ||
                                     takes("", "--srs-q", text) || takes("", "--srs-kind", text)) {
            // The name passed on is the argument without its leading "--" and without any
            // "=value": "--srs-q=10" and "--srs-q" both give "srs-q".
            const std::string_view name =
                arg.substr(2, arg.find('=') == std::string_view::npos ? std::string_view::npos : arg.find('=') - 2);
            design::readSpectrumOption(options.spectrum, name, text, message);
        } else if (message.empty()) {
            message = "unknown option " + std::string(arg);
        }
        if (!message.empty()) return false;
    }
    // The folder defaults to ".", so it is empty only when given empty.
    if (options.folder.empty()) {
        message = "the folder name is empty";
        return false;
    }
    // Exactly one of the two was given; the message names the missing one.
    if (durGiven != ampGiven) {
        message = std::string(durGiven ? "--amp" : "--dur") + " is missing: --dur and --amp give the pulse together";
        return false;
    }
    options.pulseGiven = durGiven;
    // When spectrum.first is not empty, its text is named as an option that needs --srs.
    if (!options.srs && !options.spectrum.first.empty()) {
        message = std::string(options.spectrum.first) + " changes the shock response spectrum only: give --srs";
        return false;
    }
    // This returns before the picture default below, so in this mode a picture file is set only by
    // -o.
    if (options.srs) {
        // The spectra are an output of their own: the record's picture, its
        // window and the report are not made.
        if (reportGiven || untilGiven) {
            message = std::string("--srs with ") + (reportGiven ? "--report" : "--until") +
                      ": the spectra are a table and a picture of their own";
            return false;
        }
        if (!options.pulseGiven) {
            message = "--srs needs the run's pulse, which the run's files do not hold: give --dur and --amp";
            return false;
        }
        // The default title names the folder as given, "." read as the working folder.
        if (!titleGiven) {
            options.title =
                "Shock response spectra in " + (options.folder == "." ? "the working folder" : options.folder);
        }
        return true;
    }
    // Without -o the picture goes to histories.svg in the given folder.
    if (options.picture.empty()) options.picture = companion::platform::inFolder(options.folder, "histories.svg");
    // The folder as given, never where it lies: the same command gives the
    // same picture in any folder and on any system.
    if (!titleGiven) {
        options.title = "Time histories in " + (options.folder == "." ? "the working folder" : options.folder);
    }
    return true;
}

}  // namespace pexmoor::plot
