/*
 * Takes the modal analysis entries from a results file's text by finding each heading and keeping
 * the words that follow it, as text. modalTextsOf calls take once per heading; take gets the words
 * from wordsAfter and stores only those numberWord accepts into the ModalTexts entries in order.
 * readModalTexts reads the file through readResultsText and then does the same. An entry whose
 * heading is missing, or whose word is not a number, keeps its empty value.
 */
#include "plot/modal_record.h"

#include <string_view>
#include <vector>

#include "plot/history_reader.h"
#include "plot/units.h"
#include "record/report_formats.h"

namespace pexmoor::plot {

namespace {

// The blank-separated words after `heading` at its first place in the
// text, up to `count` of them, each of at most a number's length.
std::vector<std::string> wordsAfter(std::string_view text, std::string_view heading, std::size_t count)
{
    std::vector<std::string> words;
    // Only the first place the heading appears is used.
    std::size_t at = text.find(heading);
    if (at == std::string_view::npos) return words;
    at += heading.size();
    while (words.size() < count && at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
        const std::size_t end = text.find_first_of(" \t\r\n", at);
        const std::string_view word = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        // An empty word (the text ended) or one over 40 characters ends the taking early; the
        // words taken so far are kept.
        if (word.empty() || word.size() > 40) break;
        words.emplace_back(word);
        at += word.size();
    }
    return words;
}

// Only words that are numbers as the reports write them (digits, sign,
// point, or the spellings of infinities and not-a-numbers) are taken.
bool numberWord(const std::string& word)
{
    if (word.empty()) return false;
    for (char c : word) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '#' || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

void take(std::string_view text, std::string_view heading, std::initializer_list<std::string*> into)
{
    const std::vector<std::string> words = wordsAfter(text, heading, into.size());
    std::size_t i = 0;
    for (std::string* to : into) {
        // Word i goes only to target i: a word that is not a number leaves its own target
        // unchanged and shifts nothing, and targets beyond the words found stay as they are.
        if (i < words.size() && numberWord(words[i])) *to = words[i];
        ++i;
    }
}

}  // namespace

companion::ModalTexts modalTextsOf(const std::string& results)
{
    companion::ModalTexts m;
    const std::string_view text = results;
    // The four words are taken row by row, so the first two fill the first row of M.
    take(text, kMassMatrixHeading, {&m.M[0][0], &m.M[0][1], &m.M[1][0], &m.M[1][1]});
    take(text, kStiffnessMatrixHeading, {&m.K[0][0], &m.K[0][1], &m.K[1][0], &m.K[1][1]});
    for (int j = 0; j < 2; ++j) {
        // The frequencies are taken one label per mode, for modes 0 and 1.
        take(text, kOmeganLabel[j], {&m.omegan[j]});
        take(text, kFnLabel[j], {&m.fn[j]});
    }
    // The heading is joined with a blank line in CR LF and the column line, so the words taken are
    // the numbers under the columns, not the column names; the text must match the file byte for
    // byte.
    take(text, std::string(kNormalizedShapesHeading) + "\r\n\r\n" + kShapeColumnsLine,
         {&m.P[0][0], &m.P[0][1], &m.P[1][0], &m.P[1][1]});
    take(text, kParticipationHeading, {&m.factor[0], &m.factor[1]});
    take(text, kEffectiveMassHeading, {&m.effective[0], &m.effective[1]});
    take(text, kTotalModalMassLabel, {&m.total});
    return m;
}

bool readModalTexts(const std::string& resultsPath, const std::string& name, companion::ModalTexts& modes,
                    std::string& message)
{
    // Cleared first, so a failed read leaves empty entries rather than the caller's old ones.
    modes = {};
    std::string text;
    if (!readResultsText(resultsPath, name, text, message)) return false;
    modes = modalTextsOf(text);
    return true;
}

}  // namespace pexmoor::plot
