// One table of wrong options and likely slips (tests/option_messages.txt),
// driven through pexmoor-sweep's command line and the C interface: each face
// refuses or notes with the same message, and a note stands in the answer
// when one is asked. python/tests/test_slips.py drives Python through the
// same table.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pexmoor.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

// One row of the option table: the kind chooses which checks run, the line is kept only to name
// the row in a failure, and the message is the text the faces must print or return.
struct FaceCase {
    std::string kind;  // error, note or none
    std::string line;  // as the table writes it, for a failure
    std::vector<std::string> args;
    std::string message;
    // Set when any word of the row is --limit, --worst or --best; the answer and JSON checks run
    // only for such rows.
    bool asks = false;  // a design question among the options
};

// Splitting on single spaces leaves empty pieces where spaces repeat; dropping them keeps the
// arguments from getting empty strings.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& w : splitText(text, ' '))
        if (!w.empty()) out.push_back(w);
    return out;
}

// Rows that are empty or start with '#' are skipped, and every other row must have three
// tab-separated fields. A "study" row sets the words that replace the STUDY token, and only for
// the rows after it. A row without three fields adds a failure and is skipped, so the rest of the
// table still runs. A table that cannot be opened yields no cases, which the check at the end
// reports.
std::vector<FaceCase> faceCases()
{
    std::ifstream in(PEXMOOR_OPTION_MESSAGES);
    std::vector<FaceCase> cases;
    std::vector<std::string> study;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = splitText(line, '\t');
        if (fields.size() != 3) {
            ADD_FAILURE() << "not three fields: " << line;
            continue;
        }
        if (fields[0] == "study") {
            study = words(fields[1]);
            continue;
        }
        // The arguments start empty and are filled below; the third field is the message, and asks
        // stays false until a question word is seen.
        FaceCase c{fields[0], line, {}, fields[2]};
        for (const std::string& w : words(fields[1])) {
            if (w == "STUDY")
                c.args.insert(c.args.end(), study.begin(), study.end());
            else
                c.args.push_back(w);
            // The test is on the row's own word, so a question option that comes only from the
            // STUDY expansion does not set asks.
            if (w == "--limit" || w == "--worst" || w == "--best") c.asks = true;
        }
        cases.push_back(c);
    }
    EXPECT_FALSE(cases.empty()) << PEXMOOR_OPTION_MESSAGES;
    return cases;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(Faces, TheCommandLineRefusesNotesAndWithStrictRefusesSlips)
{
    for (const FaceCase& c : faceCases()) {
        SCOPED_TRACE(c.line);
        TempFolder folder;
        // rfind with position 0 matches only at the start, so the message must be the first thing
        // on standard error.
        if (c.kind == "error") {
            const ChildRun run = runSweep(folder.path, c.args);
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_EQ(run.err.rfind("pexmoor-sweep: " + c.message + "\n", 0), 0u) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(folder.names().empty());
            continue;
        }
        // With --csv the table goes to a file, so standard output holds only an answer or its
        // checks.
        const ChildRun run = runSweep(folder.path, with(c.args, {"--csv", "t.csv"}));
        EXPECT_EQ(run.status, 0) << run.err;
        // The strict run writes to its own file name, so its absence can be checked while the
        // first run's t.csv still exists.
        const ChildRun strict = runSweep(folder.path, with(c.args, {"--strict", "--csv", "strict.csv"}));
        if (c.kind == "none") {
            EXPECT_EQ(run.err.find("note:"), std::string::npos) << run.err;
            EXPECT_EQ(run.out.find("Check:"), std::string::npos) << run.out;
            EXPECT_EQ(strict.status, 0) << strict.err;
            continue;
        }
        EXPECT_NE(run.err.find("pexmoor-sweep: note: " + c.message + "\n"), std::string::npos) << run.err;
        // --strict: the slip is refused, nothing computed or written.
        EXPECT_EQ(strict.status, 2) << strict.err;
        EXPECT_EQ(strict.err, "pexmoor-sweep: refused with --strict: " + c.message + "\nTry 'pexmoor-sweep --help'.\n");
        EXPECT_EQ(strict.out, "");
        EXPECT_FALSE(std::filesystem::exists(folder / "strict.csv"));
        if (c.asks) {
            // The answer opens with the note, above what it concludes.
            EXPECT_EQ(run.out.rfind("Check: " + c.message + "\nVaried: ", 0), 0u) << run.out;
            const ChildRun json = runSweep(folder.path, with(c.args, {"--json"}));
            EXPECT_EQ(json.status, 0) << json.err;
            // The notes array must be the last member of the JSON object and must hold this one
            // message.
            EXPECT_NE(json.out.find(",\"notes\":[\"" + c.message + "\"]}\n"), std::string::npos) << json.out;
        } else {
            // Without a question standard output is the table, and only that.
            const ChildRun table = runSweep(folder.path, c.args);
            EXPECT_EQ(table.out.rfind("case,", 0), 0u) << table.out;
            EXPECT_EQ(table.out.find("Check:"), std::string::npos);
        }
    }
}

// The options as the C interface takes them: named without the dashes.
struct COptions {
    std::vector<pexmoor_option> all, study;
    std::vector<const char*> limits;
    const char* worst = nullptr;
    const char* best = nullptr;
    bool budget = false;  // --refine-steps, which pexmoor_design does not take
    int units = PEXMOOR_METRIC;
};

// Each argument other than --english and --metric is taken as a name with its two leading dashes
// dropped, followed by its value, which ++i consumes. The name and text point into the strings of
// c.args, so the FaceCase must outlive the result. Every pair goes into all. Question options go
// to limits, worst or best, --refine-steps sets budget, and the rest form the study for
// pexmoor_design.
COptions cOptions(const FaceCase& c)
{
    COptions o;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        if (a == "--english" || a == "--metric") {
            o.units = a == "--english" ? PEXMOOR_ENGLISH : PEXMOOR_METRIC;
            continue;
        }
        const pexmoor_option option{a.c_str() + 2, c.args[++i].c_str()};
        o.all.push_back(option);
        const std::string name = option.name;
        if (name == "limit")
            o.limits.push_back(option.text);
        else if (name == "worst")
            o.worst = option.text;
        else if (name == "best")
            o.best = option.text;
        else if (name == "refine-steps")
            o.budget = true;
        else
            o.study.push_back(option);
    }
    return o;
}

TEST(Faces, TheCInterfaceRefusesAndNotesAsTheCommandLineDoes)
{
    for (const FaceCase& c : faceCases()) {
        SCOPED_TRACE(c.line);
        const COptions o = cOptions(c);
        char message[512];
        char* notes = nullptr;
        size_t count = 0;
        // The same reading as the command line, done on all options: a status, the note text and
        // the number of notes.
        const int noted = pexmoor_notes(o.all.data(), o.all.size(), o.units, &notes, &count, message, sizeof message);
        const std::string noteText = notes != nullptr ? notes : "";
        // The note text is copied before it is freed, so later checks do not touch the freed
        // buffer.
        pexmoor_free(notes);
        std::string answer;
        int answered = PEXMOOR_OK;
        if (c.asks) {
            char* json = nullptr;
            size_t length = 0;
            answered = pexmoor_answer(o.all.data(), o.all.size(), o.units, 1, nullptr, nullptr, &json, &length, message,
                                      sizeof message);
            // The JSON is copied by its returned length rather than read up to a terminator.
            if (json != nullptr) answer.assign(json, length);
            pexmoor_free(json);
        }
        if (c.kind == "error") {
            // Refused by the reading, or by the question once read.
            const int status = noted != PEXMOOR_OK ? noted : answered;
            EXPECT_EQ(status, PEXMOOR_ERROR_VALUE);
            EXPECT_STREQ(message, c.message.c_str());
            continue;
        }
        ASSERT_EQ(noted, PEXMOOR_OK) << message;
        EXPECT_EQ(noteText, c.kind == "note" ? c.message + "\n" : "");
        EXPECT_EQ(count, c.kind == "note" ? 1u : 0u);
        if (!c.asks) continue;
        ASSERT_EQ(answered, PEXMOOR_OK) << message;
        const std::string notesKey = c.kind == "note" ? "\"notes\":[\"" + c.message + "\"]}\n" : "\"notes\":[]}\n";
        // This checks that the answer ends with the notes key: its last position must equal the
        // answer's size less the key's. The min keeps the subtraction from wrapping when the key
        // is longer than the answer; then 0 is expected and npos fails the check.
        EXPECT_EQ(answer.size() - std::min(answer.size(), notesKey.size()), answer.rfind(notesKey)) << answer;
        // pexmoor_design does not take --refine-steps, so rows with that option cannot be asked as
        // a struct.
        if (o.budget) continue;
        // The question as a struct gives the same answer, notes and all.
        const pexmoor_question question{o.limits.data(), o.limits.size(), o.worst, o.best};
        // A buffer one larger than the answer leaves room for a terminator; only the returned
        // length is compared.
        std::vector<char> json(answer.size() + 1);
        size_t length = 0;
        ASSERT_EQ(pexmoor_design(o.study.data(), o.study.size(), o.units, &question, 1, nullptr, nullptr, json.data(),
                                 json.size(), &length, message, sizeof message),
                  PEXMOOR_OK)
            << message;
        EXPECT_EQ(std::string(json.data(), length), answer);
    }
}

// Five slips in one command line, with their notes in the fixed order of the list below, which is
// not the order of the options.
TEST(Faces, EverySlipAtOnce)
{
    const std::vector<std::string> slips = {"--m1",  "40",  "--k1",    "400000",  "--m2",    "12",
                                            "--k2",  "6e4", "--zeta",  "0,05",    "--dur",   "11",
                                            "--amp", "20",  "--limit", "acc2=10", "--limit", "defl=30"};
    const std::vector<std::string> notes = {
        "--dur 11 is 11 s; 11ms is 11 milliseconds",
        "--zeta 0,05: a damping ratio of 05 is 1 or more, and pexmoor's formulas need a ratio below 1: those cases "
        "are not finite; a comma separates the values of a list (0.05, not 0,05)",
        "--amp 20 is 20 m/sec^2 = 2.04 G; 20g is 20 G",
        "--limit acc2=10 is 10 m/sec^2 = 1.02 G; acc2=10g is 10 G",
        "--limit defl=30 is 30 m = 30000 mm; defl=30mm is 30 mm",
    };
    TempFolder folder;
    // Every one refused, each on its line.
    const ChildRun strict = runSweep(folder.path, with(slips, {"--strict", "--report", "r.html"}));
    std::string refused;
    for (const std::string& note : notes) refused += "pexmoor-sweep: refused with --strict: " + note + "\n";
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.err, refused + "Try 'pexmoor-sweep --help'.\n");
    EXPECT_TRUE(folder.names().empty());
    // Every one noted above the answer, in the answer's report as well.
    const ChildRun run = runSweep(folder.path, with(slips, {"--report", "r.html"}));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string checks;
    for (const std::string& note : notes) checks += "Check: " + note + "\n";
    // The note on "0,05" holds because the comma splits it into the values 0 and 05, so zeta
    // varies over two values from 0 to 5.
    EXPECT_EQ(run.out.rfind(checks + "Varied: zeta from 0 to 5, 2 values\n", 0), 0u) << run.out;
    EXPECT_NE(readFile(folder / "r.html").find("Check: --amp 20 is 20 m/sec^2 = 2.04 G; 20g is 20 G"),
              std::string::npos);
}

}  // namespace
}  // namespace pexmoor::sweep::testing
