// The sweep's pictures, drawn by a real SVG renderer: each kind shows its
// curves in their panels, --until draws the window asked for, and cases
// without peaks are gaps listed under the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plot_png.h"
#include "sweep/svg_page.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

using pexmoor::plot::testing::decodePng;
using pexmoor::plot::testing::Image;

bool onPath(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Whether pixel column x of a panel shows a colour anywhere.
bool columnShows(const Image& image, int x, const Box& box, const char* hex)
{
    const int r = std::stoi(std::string(hex + 1, 2), nullptr, 16);
    const int g = std::stoi(std::string(hex + 3, 2), nullptr, 16);
    const int b = std::stoi(std::string(hex + 5, 2), nullptr, 16);
    const double sy = image.height / kPageHeight;
    for (int y = static_cast<int>(box.top * sy) + 4; y < static_cast<int>(box.bottom * sy) - 4; ++y) {
        const std::uint8_t* p = image.at(x, y);
        if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40) return true;
    }
    return false;
}

// The pixel columns inside a panel, left to right.
void panelColumns(const Image& image, const Box& box, int& first, int& end)
{
    const double sx = image.width / kPageWidth;
    first = static_cast<int>(box.left * sx) + 4;
    end = static_cast<int>(box.right * sx) - 4;
}

// The share of a panel's pixel columns that show a colour.
double columnsShowing(const Image& image, const Box& box, const char* hex)
{
    int first, end, count = 0;
    panelColumns(image, box, first, end);
    for (int x = first; x < end; ++x) count += columnShows(image, x, box, hex);
    return static_cast<double>(count) / (end - first);
}

// How far across a panel a colour reaches, as a share of its width.
double reach(const Image& image, const Box& box, const char* hex)
{
    int first, end;
    panelColumns(image, box, first, end);
    for (int x = end - 1; x >= first; --x) {
        if (columnShows(image, x, box, hex)) return static_cast<double>(x + 1 - first) / (end - first);
    }
    return 0.0;
}

struct Drawn {
    std::string svg;
    Image image;
};

// Runs the sweep with -o picture.svg and renders the picture.
void draw(const std::vector<std::string>& args, Drawn& drawn)
{
    TempFolder folder;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-o", "picture.svg"});
    const ChildRun run = runSweep(folder.path, all);
    ASSERT_EQ(run.status, 0) << run.err;
    drawn.svg = readFile(folder / "picture.svg");
    const std::string svg = (folder / "picture.svg").string(), png = (folder / "picture.png").string();
    ASSERT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
    ASSERT_EQ(std::system(("rsvg-convert -w 2376 -o " + png + " " + svg).c_str()), 0);
    std::string why;
    ASSERT_TRUE(decodePng(readFile(png), drawn.image, why)) << why;
}

const std::vector<std::string> kBox = {"--m1", "40", "--k1", "400000", "--m2", "12", "--zeta", "0.05", "--amp", "20g"};

std::vector<std::string> box(const std::vector<std::string>& more)
{
    std::vector<std::string> args = kBox;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(SweepPicture, EachKindShowsItsCurvesInTheirPanels)
{
    ASSERT_TRUE(onPath("rsvg-convert")) << "rsvg-convert is missing: apt-get install librsvg2-bin";
    ASSERT_TRUE(onPath("xmllint")) << "xmllint is missing: apt-get install libxml2-utils";
    Box narrow[2] = {kUpperPanel, kLowerPanel};
    narrow[0].right = narrow[1].right = 1030.0;  // room for the key of the curves
    struct Curve {
        int panel;
        const char* colour;
        double least;  // share of the panel's columns it must show in
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool key;
        std::vector<Curve> curves;
    };
    const Case cases[] = {
        {"one case",
         box({"--k2", "20000", "--dur", "11ms"}),
         false,
         {{0, kBlue, 0.6},
          {0, kOrange, 0.6},
          {0, kGreen, 0.6},
          {1, kBlue, 0.6},
          {1, kOrange, 0.6},
          {1, kPurple, 0.002}}},
        {"one varied option",
         box({"--k2", "20000:200000:7:log", "--dur", "11ms"}),
         false,
         {{0, kBlue, 0.9}, {0, kOrange, 0.9}, {0, kGreen, 0.6}, {1, kBlue, 0.9}, {1, kOrange, 0.9}}},
        {"two varied options",
         box({"--k2", "20000:200000:7:log", "--dur", "2ms,11ms,50ms"}),
         true,
         {{0, kBlue, 0.6}, {0, kOrange, 0.6}, {0, kGreen, 0.6}, {1, kBlue, 0.6}, {1, kOrange, 0.6}, {1, kGreen, 0.6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn drawn;
        draw(c.args, drawn);
        if (HasFatalFailure()) return;
        const Box* panels = c.key ? narrow : nullptr;
        for (const Curve& curve : c.curves) {
            const Box& panel = panels ? panels[curve.panel] : (curve.panel == 0 ? kUpperPanel : kLowerPanel);
            EXPECT_GE(columnsShowing(drawn.image, panel, curve.colour), curve.least)
                << curve.colour << " in panel " << curve.panel;
        }
        // Curves told apart in greyscale: line styles and markers.
        EXPECT_NE(drawn.svg.find("stroke-dasharray"), std::string::npos);
        if (!c.key) continue;
        EXPECT_NE(drawn.svg.find("<circle"), std::string::npos);
        EXPECT_NE(drawn.svg.find("<rect x="), std::string::npos);
    }
}

TEST(SweepPicture, TwoOptionsWithLimitsDrawAMapOfWhereTheyHold)
{
    // k2 and zeta together: cells that meet every limit and cells that
    // break one, each limit's edge between them, the best marked.
    Drawn drawn;
    draw({"--m1",   "40",         "--k1",     "400000",     "--m2",
          "12",     "--amp",      "20g",      "--k2",       "20000:200000:12:log",
          "--zeta", "0.02:0.2:7", "--dur",    "6ms:11ms:3", "--worst",
          "dur",    "--limit",    "acc2=14g", "--limit",    "defl=30mm",
          "--best", "acc2"},
         drawn);
    if (HasFatalFailure()) return;
    const Box map{110.0, 110.0, 960.0, 730.0};
    EXPECT_GE(columnsShowing(drawn.image, map, "#9ecae1"), 0.5);     // meets every limit
    EXPECT_GE(columnsShowing(drawn.image, map, "#e0e0e0"), 0.5);     // breaks a limit
    EXPECT_GE(columnsShowing(drawn.image, map, kVermillion), 0.01);  // the edge of acc2 <= 14 G
    EXPECT_GE(columnsShowing(drawn.image, map, kBlue), 0.3);         // where every limit holds, refined
    EXPECT_NE(drawn.svg.find("Where every limit holds: k2 (N/m) against zeta"), std::string::npos);
    EXPECT_NE(drawn.svg.find("best: k2 = "), std::string::npos);
    EXPECT_NE(drawn.svg.find("defl \u2264 30 mm: its edge"), std::string::npos);
}

TEST(SweepPicture, UntilDrawsOnlyTheFirstSeconds)
{
    // An 11 ms pulse in a record of about 1.6 s sits in the first pixels;
    // in the first 20 ms it fills more than half the axis.
    Drawn whole, window;
    draw(box({"--k2", "20000", "--dur", "11ms"}), whole);
    draw(box({"--k2", "20000", "--dur", "11ms", "--until", "20ms"}), window);
    if (HasFatalFailure()) return;
    EXPECT_LE(reach(whole.image, kLowerPanel, kPurple), 0.02);
    EXPECT_GE(reach(window.image, kLowerPanel, kPurple), 0.53);
    EXPECT_LE(reach(window.image, kLowerPanel, kPurple), 0.57);
    EXPECT_NE(window.svg.find("the first 0.01991 sec shown"), std::string::npos);
    // Mass 1 peaks within the window, mass 2 after it: only the first is marked.
    EXPECT_NE(window.svg.find("mass 1 peak "), std::string::npos);
    EXPECT_EQ(window.svg.find("mass 2 peak "), std::string::npos);
    EXPECT_NE(whole.svg.find("mass 2 peak "), std::string::npos);
}

TEST(SweepPicture, NamesLogAxesAndGaps)
{
    Drawn drawn;
    draw({"--m1", "40", "--k1", "400000", "--m2", "12", "--amp", "20g", "--names", "chassis,box", "--k2",
          "20000:200000:7:log", "--zeta", "0.05,1", "--dur", "11ms"},
         drawn);
    if (HasFatalFailure()) return;
    // Ticks of the logarithmic axis at 1, 2 and 5 times the powers of ten.
    for (const char* tick : {">20000</text>", ">50000</text>", ">100000</text>", ">200000</text>"}) {
        EXPECT_NE(drawn.svg.find(tick), std::string::npos) << tick;
    }
    for (const char* name : {">chassis</text>", ">box</text>", ">deflection, box \u2212 chassis</text>"}) {
        EXPECT_NE(drawn.svg.find(name), std::string::npos) << name;
    }
    // Critical damping has no finite peaks: every other case is a gap, listed
    // under the picture, six of them and a count of the rest.
    EXPECT_NE(drawn.svg.find("Gaps, cases without peaks: case 2, k2 = 20000 N/m, zeta = 1: not finite; case 4, k2 = "),
              std::string::npos);
    EXPECT_NE(drawn.svg.find("and 1 more (see the table)"), std::string::npos);
    // The ok curve of each quantity is drawn, the other one is not.
    Box upper = kUpperPanel;
    upper.right = 1030.0;
    EXPECT_GT(columnsShowing(drawn.image, upper, kBlue), 0.9);
    EXPECT_LT(columnsShowing(drawn.image, upper, kOrange), 0.02);
}

}  // namespace
}  // namespace pexmoor::sweep::testing
