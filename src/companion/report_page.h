#pragma once
// The page of every companion's report: one self-contained HTML5 file in
// UTF-8, its one stylesheet inline (the pictures' look: DejaVu Sans, the
// same ink and rules), the pictures as inline SVG, no script, and a content
// security policy under which nothing outside the page can load. Printed, it
// fills A4 portrait pages; no table and no picture is split across two.
#include <string>
#include <vector>

#include "companion/xml_text.h"

namespace pexmoor::companion {

// Text made safe for HTML, as for XML (xmlText): markup characters escaped,
// control bytes and malformed UTF-8 replaced.
std::string htmlText(const std::string& text);

// The time a report is written, "2026-12-13 05:48 UTC": SOURCE_DATE_EPOCH
// when it is set (so that a report can be made again byte for byte), else
// the clock. `warning` is set when SOURCE_DATE_EPOCH is set but not a whole
// number of seconds, and then the clock is used.
std::string reportDate(std::string& warning);

// The same for a time in seconds since 1970, in UTC.
std::string utcText(long long seconds);

// A table: its cells are HTML (text through htmlText); the columns marked
// numeric are aligned right.
struct HtmlTable {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> numeric;  // per column; missing columns are text
    std::string caption;        // HTML, under the table; none when empty
    const char* kind = "";      // a class for the table, "" for none
};

class ReportPage {
public:
    // The head, the stylesheet and the title.
    explicit ReportPage(const std::string& title);

    // A line of facts under the title (HTML).
    void facts(const std::string& html);
    void heading(const std::string& text);
    void raw(const std::string& html) { html_ += html; }
    void paragraph(const std::string& html, const char* kind = "");
    void table(const HtmlTable& table);
    // A picture the picture writers made: its XML declaration dropped, the
    // SVG element itself inline.
    void picture(const std::string& svg, const std::string& caption);
    // Two blocks side by side (each HTML); they wrap where the page is narrow.
    void beside(const std::string& left, const std::string& right);

    std::string tableHtml(const HtmlTable& table) const;

    // The page, closed.
    std::string finish();

private:
    std::string html_;
};

}  // namespace pexmoor::companion
