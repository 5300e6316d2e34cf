#pragma once
// A report as a reader's browser shows it: printed to PDF by headless
// Chromium (Debian's chromium), its pages counted with pdfinfo and its text
// taken with pdftotext (poppler-utils), and its HTML parsed by html5lib in
// strict mode (python3-html5lib). test.sh installs all three.
//
// How the page is watched: Chromium runs with --enable-logging=stderr --v=0,
// which writes every console message of the page as a line with ":CONSOLE"
// in it, and a blocked load among them: the page's content security policy
// (default-src 'none') refuses every request for anything outside the page,
// and Chromium reports each refusal on the console. So a page that logs no
// console line made no request and ran no script. Chromium's own start-up
// chatter on standard error (D-Bus, GPU) is no console line and is ignored.
#include <filesystem>
#include <string>
#include <vector>

#include "plot_harness.h"

namespace pexmoor::testing {

inline constexpr const char* kChromium = "/usr/bin/chromium";

struct Printed {
    bool started = false;  // Chromium ran and wrote the PDF
    std::string why;       // why not
    int pages = 0;
    bool a4 = false;
    std::string text;                  // pdftotext's, with -layout
    std::vector<std::string> console;  // the page's console lines
};

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Prints `html` to `html`.pdf with a fresh profile in `work`.
inline Printed printToPdf(const std::filesystem::path& html, const std::filesystem::path& work)
{
    using pexmoor::plot::testing::runChild;
    Printed p;
    if (!std::filesystem::exists(kChromium)) {
        p.why = "no Chromium at /usr/bin/chromium (test.sh installs Debian's chromium)";
        return p;
    }
    const std::filesystem::path profile = work / "chromium-profile";
    std::filesystem::create_directories(profile);
    const std::filesystem::path pdf = html.string() + ".pdf";
    const auto run =
        runChild(work,
                 {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--user-data-dir=" + profile.string(), "--enable-logging=stderr", "--v=0", "--no-pdf-header-footer",
                  "--print-to-pdf=" + pdf.string(), "file://" + std::filesystem::absolute(html).string()},
                 "", 120);
    std::filesystem::remove_all(profile);
    if (!std::filesystem::exists(pdf) || std::filesystem::file_size(pdf) == 0) {
        p.why = "Chromium did not start or wrote no PDF (status " + std::to_string(run.status) +
                "): " + run.err.substr(0, 2000);
        return p;
    }
    p.started = true;
    for (const std::string& line : linesOf(run.err)) {
        if (line.find(":CONSOLE") != std::string::npos) p.console.push_back(line);
    }
    const auto info = runChild(work, {"/usr/bin/pdfinfo", pdf.string()});
    for (const std::string& line : linesOf(info.out)) {
        if (line.rfind("Pages:", 0) == 0) p.pages = std::atoi(line.c_str() + 6);
        if (line.rfind("Page size:", 0) == 0) p.a4 = line.find("(A4)") != std::string::npos;
    }
    p.text = runChild(work, {"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}).out;
    // No-break spaces, which keep a value beside its unit, read as blanks.
    for (std::size_t at = p.text.find("\u00a0"); at != std::string::npos; at = p.text.find("\u00a0", at))
        p.text.replace(at, 2, " ");
    return p;
}

// The page parsed by html5lib in strict mode: empty, or the parse error.
inline std::string strictParseError(const std::filesystem::path& html, const std::filesystem::path& work)
{
    using pexmoor::plot::testing::runChild;
    const auto run = runChild(work, {"/usr/bin/python3", "-c",
                                     "import sys, html5lib\n"
                                     "html5lib.HTMLParser(strict=True).parse(open(sys.argv[1], 'rb'))\n",
                                     std::filesystem::absolute(html).string()});
    return run.status == 0 ? "" : "status " + std::to_string(run.status) + ": " + run.err;
}

}  // namespace pexmoor::testing
