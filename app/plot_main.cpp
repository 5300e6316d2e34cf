// pexmoor-plot: the picture, the peaks and a CSV of a pexmoor run's time histories.
#include <cstdio>
#include <filesystem>
#include <string>

#include "plot/csv_writer.h"
#include "plot/options.h"
#include "plot/output_file.h"
#include "plot/peak_table.h"
#include "plot/record.h"
#include "plot/svg_writer.h"
#include "plot/units.h"

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "pexmoor-plot: %s\n", message.c_str());
    return 1;
}

std::string inFolder(const std::string& folder, const char* name)
{
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace pexmoor::plot;
    PlotOptions options;
    std::string message;
    if (!parseOptions(argc, argv, options, message)) {
        std::fprintf(stderr, "pexmoor-plot: %s\nTry 'pexmoor-plot --help'.\n", message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    const Units units = readUnits(inFolder(options.folder, "quelby.out"));
    // Both outputs are opened first, so that a folder that cannot take them
    // is known before the pass; they keep their names only once complete.
    OutputFile picture;
    CsvWriter csv;
    const bool withCsv = !options.csv.empty();
    if (!picture.create(options.picture, message)) return fail(message);
    if (withCsv && !csv.create(options.csv, message)) return fail(message);
    if (withCsv) csv.header(units);

    Record record;
    const RecordFiles files{inFolder(options.folder, "rel_disp.out"), inFolder(options.folder, "accel.out"),
                            inFolder(options.folder, "rel_disp.out"), inFolder(options.folder, "accel.out")};
    if (!readRecord(files, kPlotColumns, withCsv ? &csv : nullptr, record, message)) return fail(message);

    picture.write(svgPicture(record, units, options.title));
    if (withCsv && !csv.commit(message)) return fail(message);
    if (!picture.commit(message)) return fail(message);

    std::string report = peakTable(record, units, options.folderShown);
    report += "\nPicture: " + options.picture + "\n";
    if (withCsv) report += "CSV: " + options.csv + "\n";
    std::fputs(report.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
