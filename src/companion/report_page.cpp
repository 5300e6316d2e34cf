/*
 * Accumulates a self-contained HTML page in html_. The constructor writes the head, the inline
 * stylesheet and the title heading. The members append paragraphs, headings, tables, figures and
 * side-by-side blocks in call order, and finish closes the document and moves the text out.
 * tableHtml is const and returns a string, so a table can be built before it is placed, for
 * instance inside beside. heading escapes its text, while facts, paragraph, captions and table
 * cells are appended as given HTML. utcText and reportDate date the report in UTC without the C
 * library's time zone.
 */
#include "companion/report_page.h"

#include <cstdlib>
#include <ctime>

#include "companion/xml_text.h"

namespace pexmoor::companion {

namespace {

// Past this many characters a title takes more than a line at 14 pt.
constexpr std::size_t kLongTitle = 60;

// One stylesheet for every report, in the pictures' look. A4 portrait with
// 12 mm margins leaves 186 mm by 273 mm; a picture (A4 landscape, scaled to
// 164 mm wide) takes 164 mm by 116 mm of it.
constexpr const char* kStyle =
    "@page{size:A4 portrait;margin:12mm}\n"
    "html{font-family:\"DejaVu Sans\",Verdana,Arial,Helvetica,sans-serif;color:#1a1a1a;font-size:8.5pt;"
    "line-height:1.3;background:white}\n"
    "body{margin:0}\n"
    "@media screen{body{max-width:186mm;margin:8mm auto;padding:0 4mm}}\n"
    "h1{font-size:14pt;margin:0 0 1mm;overflow-wrap:break-word}\n"
    "h1.long{font-size:10pt}\n"
    "h2{font-size:10pt;margin:2mm 0 0.8mm;break-after:avoid;page-break-after:avoid}\n"
    "p{margin:0 0 1.5mm}\n"
    "p.facts{color:#555555;margin-bottom:2mm;overflow-wrap:break-word}\n"
    "p.note{font-style:italic}\n"
    "p.small{font-size:7.5pt}\n"
    "table{border-collapse:collapse;break-inside:avoid;page-break-inside:avoid;margin:0 0 1mm}\n"
    "th,td{padding:0.3mm 1.6mm;border-bottom:0.2mm solid #dddddd;text-align:left;vertical-align:top}\n"
    "th{border-bottom:0.3mm solid #333333;font-weight:bold}\n"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "table.cases{font-size:7pt}\n"
    "table.peaks td,table.peaks th{white-space:nowrap}\n"
    "table.cases td,table.cases th{padding:0.15mm 1.2mm}\n"
    ".pexmoor{color:#555555;font-size:7pt}\n"
    "caption,.caption{caption-side:bottom;text-align:left;color:#555555;padding-top:0.5mm}\n"
    "figure{margin:1mm 0 2mm;break-inside:avoid;page-break-inside:avoid}\n"
    "figure svg{display:block;width:164mm;height:116mm;margin:0 auto}\n"
    "figcaption{color:#555555}\n"
    ".beside{display:flex;flex-wrap:wrap;gap:0 8mm;break-inside:avoid;page-break-inside:avoid}\n"
    ".beside>div{flex:1 1 80mm}\n"
    "pre.answer{font-family:inherit;white-space:pre-wrap;margin:0 0 1.5mm;break-inside:avoid}\n"
    ".good{color:#006b4f}\n"
    ".bad{color:#b34700;font-weight:bold}\n";

// Days since 1970-01-01 to the civil date, for every day of the Gregorian
// calendar, without the C library's time zone.
void civilDate(long long days, long long& year, int& month, int& day)
{
    // Years are counted from March: m = 0 is March (month = m + 3), and January and February come
    // as m = 10 and 11 of the previous count, hence the year + 1 for them. era is a floor
    // division, so days before the epoch land in the right 146097-day cycle.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long m = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
    month = static_cast<int>(m < 10 ? m + 3 : m - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

std::string twoDigits(long long n)
{
    // Pads a single digit with a leading zero: 7 gives "07".
    std::string text = n < 10 ? "0" : "";
    text += std::to_string(n);
    return text;
}

}  // namespace

std::string htmlText(const std::string& text) { return xmlText(text); }

std::string utcText(long long seconds)
{
    // Floor division keeps inDay within 0 to 86399 for times before 1970. Example: seconds = -1
    // gives days = -1 and inDay = 86399, which is 1969-12-31 23:59 UTC.
    const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const long long inDay = seconds - days * 86400;
    long long year = 0;
    int month = 0, day = 0;
    civilDate(days, year, month, day);
    // Seconds are dropped; the text ends at the minute.
    return std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day) + " " + twoDigits(inDay / 3600) + ":" +
           twoDigits(inDay / 60 % 60) + " UTC";
}

std::string reportDate(std::string& warning)
{
    warning.clear();
    // A set, non-empty SOURCE_DATE_EPOCH fixes the date, so the same inputs give the same report
    // text.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] != '\0') {
        const std::string text = epoch;
        long long seconds = 0;
        // At most 15 digits, so the value stays well inside long long. A sign, a space or any
        // other non-digit makes it not whole.
        bool whole = text.size() <= 15;
        for (char c : text) {
            whole = whole && c >= '0' && c <= '9';
            if (whole) seconds = seconds * 10 + (c - '0');
        }
        if (whole) return utcText(seconds);
        // An invalid value falls back to the current time and leaves a message for the caller to
        // show.
        warning = "SOURCE_DATE_EPOCH '" + text + "' is not a whole number of seconds: the report is dated now";
    }
    return utcText(static_cast<long long>(std::time(nullptr)));
}

ReportPage::ReportPage(const std::string& title)
{
    html_ =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        htmlText(title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n" +
        // A title of more than a line is set smaller, to keep its lines few.
        (shortenedText(title, kLongTitle) != title ? "<h1 class=\"long\">" : "<h1>") +
        htmlText(shortenedText(title, kMostTitle)) + "</h1>\n";
}

void ReportPage::facts(const std::string& html) { html_ += "<p class=\"facts\">" + html + "</p>\n"; }

void ReportPage::heading(const std::string& text) { html_ += "<h2>" + htmlText(text) + "</h2>\n"; }

void ReportPage::paragraph(const std::string& html, const char* kind)
{
    // An empty kind gives a bare paragraph with no class.
    html_ += std::string("<p") + (kind[0] ? std::string(" class=\"") + kind + "\"" : "") + ">" + html + "</p>\n";
}

std::string ReportPage::tableHtml(const HtmlTable& t) const
{
    // Columns past the end of the numeric list are plain and left aligned.
    auto numeric = [&](std::size_t column) { return column < t.numeric.size() && t.numeric[column]; };
    std::string out = std::string("<table") + (t.kind[0] ? std::string(" class=\"") + t.kind + "\"" : "") + ">\n";
    // The caption comes before the head in the markup, and the stylesheet shows it below the
    // table. Caption, head and cells are inserted as HTML.
    if (!t.caption.empty()) out += "<caption>" + t.caption + "</caption>\n";
    if (!t.head.empty()) {
        out += "<thead><tr>";
        for (std::size_t c = 0; c < t.head.size(); ++c) {
            out += numeric(c) ? "<th class=\"n\">" : "<th>";
            out += t.head[c] + "</th>";
        }
        out += "</tr></thead>\n";
    }
    out += "<tbody>\n";
    for (const std::vector<std::string>& row : t.rows) {
        out += "<tr>";
        for (std::size_t c = 0; c < row.size(); ++c) {
            out += numeric(c) ? "<td class=\"n\">" : "<td>";
            out += row[c] + "</td>";
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    return out;
}

void ReportPage::table(const HtmlTable& t) { html_ += tableHtml(t); }

void ReportPage::picture(const std::string& svg, const std::string& caption)
{
    std::string element = svg;
    // The SVG's XML declaration and the line breaks after it are cut, so the SVG stands as an
    // element inside the page. With no closing "?>", the whole text is dropped.
    if (element.rfind("<?xml", 0) == 0) {
        const std::size_t end = element.find("?>");
        element.erase(0, end == std::string::npos ? element.size() : element.find_first_not_of("\r\n", end + 2));
    }
    html_ += "<figure>\n" + element;
    if (!caption.empty()) html_ += "<figcaption>" + caption + "</figcaption>\n";
    html_ += "</figure>\n";
}

void ReportPage::beside(const std::string& left, const std::string& right)
{
    html_ += "<div class=\"beside\">\n<div>\n" + left + "</div>\n<div>\n" + right + "</div>\n</div>\n";
}

std::string ReportPage::finish()
{
    html_ += "</body>\n</html>\n";
    // Moves the text out, so finish must be the last call on a page.
    return std::move(html_);
}

}  // namespace pexmoor::companion
