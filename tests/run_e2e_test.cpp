// The built program end to end: a fresh folder, no controlling terminal,
// answers on standard input; console and file bytes against expected text.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstring>

#include "numeric/version.h"
#include "run_harness.h"

namespace pexmoor::testing {
namespace {

// The banner opens both the console and quelby.out, so every expected text below starts with it;
// lines end in CR LF, the line end that splitLines counts.
const std::string kBanner =
    "\r\n\r\n pexmoor  ver 1.0 \r\n August 17, 2005\r\n"
    " Two-mass half-sine base response; see README.md for its use \r\n";

// The introduction goes only to the console: MetricWorkedExample expects it there and not in
// quelby.out.
const std::string kIntroduction =
    "\r\n\r\n This program calculates the response of a "
    "\r\n two-degree-of-freedom system to a half-sine pulse \r\n"
    "\r\n base excitation. \r\n"
    "\r\n The two-degree-of-freedom system consists of one mass \r\n"
    "\r\n mounted on top of another mass. \r\n"
    "\r\n Assume that the base excitation is appled to mass 1. \r\n";

// The report on opening the three output files comes between the introduction and the unit prompt;
// OutputFilesThatCannotBeOpened expects its middle line replaced by a failure line.
const std::string kFilesOpened =
    "\r\n"
    " File: quelby.out opened. \r\n"
    " File: rel_disp.out opened. \r\n"
    " File: accel.out opened. \r\n"
    "\r\n";

// Builds the dialogue as the console shows it when answers come from a file, with no answer text
// in it. The mass label follows m11, m12 and m22, and the acceleration label follows the amplitude
// prompt; for example, prompts("(kg)", "(m/sec^2)") yields " Enter m11 (kg)\r\n", which the pipe
// test also waits for.
std::string prompts(const std::string& mass, const std::string& acceleration)
{
    return "\r\n Select units \r\n"
           "\r\n 1=English  2=metric \r\n"
           "\r\n Assume symmetric mass and stiffness matrices. "
           "\r\n\r\n Enter m11 " +
           mass +
           "\r\n"
           "\r\n\r\n Enter m12 " +
           mass +
           "\r\n"
           "\r\n\r\n Enter m22 " +
           mass +
           "\r\n"
           "\r\n\r\n Enter k11 \r\n"
           "\r\n\r\n Enter k12 \r\n"
           "\r\n\r\n Enter k22 \r\n"
           "\r\n\r\n Enter modal damping ratio 1 \r\n"
           "\r\n\r\n Enter modal damping ratio 2 \r\n"
           "\r\n"
           "\r\n\r\n Enter the half-sine duration (sec) \r\n"
           "\r\n\r\n Enter the half-sine amplitude " +
           acceleration + " \r\n";
}

// The console's closing text. The displacement label follows rel_disp.out and the acceleration
// label follows accel.out, while quelby.out has none. It ends with the key prompt, so a console's
// last bytes can be checked against its tail.
std::string fileList(const std::string& displacement, const std::string& acceleration)
{
    return "\r\n Output Files: \r\n\r\n"
           " quelby.out \r\n"
           " rel_disp.out  " +
           displacement +
           "\r\n"
           " accel.out  " +
           acceleration +
           "\r\n"
           "\r\n\r\n Press any key to exit.\r\n\r\n";
}

// Answers in dialogue order: units 2, m11 1, m12 0, m22 1, k11 2, k12 -1, k22 1, damping ratios
// 0.05 and 0.05, duration 1.0 and amplitude 1.0.
const char* const kMetricAnswers = "2\n1\n0\n1\n2\n-1\n1\n0.05\n0.05\n1.0\n1.0\n";

// The matrices are echoed as symmetric, so m12 and k12 each appear twice.
const std::string kMetricEcho =
    "\r\n\r\n Mass matrix \r\n"
    "      1.0000        0.0000  \r\n"
    "      0.0000        1.0000  \r\n"
    "\r\n\r\n Stiffness matrix \r\n"
    "      2.0000       -1.0000  \r\n"
    "     -1.0000        1.0000  \r\n";

const std::string kMetricEigen =
    "\r\n eig1 =         0.3820"
    "\r\n eig2 =         2.6180"
    "\r\n\r\n omegan1 =         0.6180 rad/sec"
    "\r\n omegan2 =         1.6180 rad/sec\r\n"
    "\r\n\r\n fn1 =         0.0984 Hz"
    "\r\n fn2 =         0.2575 Hz\r\n";

// The columns are scaled so that their second entry is 1. For eig1, (K − 0.3820 I)(0.6180, 1) =
// (1.618·0.618 − 1, …), which is zero.
const std::string kMetricEigenvectors =
    "\r\n\r\n Eigenvectors (column format)\r\n\r\n      1             2  \r\n\r\n"
    "      0.6180        -1.6180   \r\n"
    "      1.0000         1.0000   \r\n";

const std::string kMetricChecksQ =
    "\r\n\r\n Let Q = eigenvector matrix. \r\n"
    "\r\n\r\n QTMQ \r\n"
    "      1.3820        0.0000  \r\n"
    "      0.0000        3.6180  \r\n"
    "\r\n\r\n scale1 =       0.8507 "
    "\r\n scale2 =       0.5257 \r\n";

// Each column of Q times its scale: 0.618·0.8507 = 0.5257 and −1.618·0.5257 = −0.8507.
const std::string kMetricNormalized =
    "\r\n\r\n Normalized Eigenvectors (column format)\r\n\r\n      1             2  \r\n\r\n"
    "      0.5257        -0.8507   \r\n"
    "      0.8507         0.5257   \r\n";

// Only in quelby.out. PTMP comes out as the identity, and PTKP holds the eigenvalues on its
// diagonal.
const std::string kMetricChecksP =
    "\r\n Let P = normalized eigenvector matrix. \r\n"
    "\r\n\r\n Verify PTMP \r\n"
    "      1.0000        0.0000  \r\n"
    "      0.0000        1.0000  \r\n"
    "\r\n\r\n Verify PTKP \r\n"
    "      0.3820        0.0000  \r\n"
    "      0.0000        2.6180  \r\n";

// The factors are Pᵀ M (1, 1): 0.5257 + 0.8507 = 1.3764 and −0.8507 + 0.5257 ≈ −0.3249. The
// effective masses are their squares, 1.8944 and 0.1056, whose sum 2.0000 matches the total m11 +
// m22.
const std::string kMetricParticipation =
    "\r\n\r\n Particpation Factors \r\n\r\n"
    "      1.3764   \r\n"
    "     -0.3249   \r\n\r\n"
    "\r\n\r\n Effective Modal Mass \r\n\r\n"
    "      1.8944   \r\n"
    "      0.1056   \r\n\r\n";

TEST(RunEndToEnd, MetricWorkedExample)
{
    TempFolder folder;
    ProgramRun run = runProgram(folder, kMetricAnswers);

    // The console carries the dialogue and the modal report but leaves out the Q and P check
    // blocks, which quelby.out alone gets.
    EXPECT_EQ(run.console, kBanner + kIntroduction + kFilesOpened + prompts("(kg)", "(m/sec^2)") + kMetricEcho +
                               kMetricEigen + kMetricEigenvectors + kMetricNormalized + kMetricParticipation +
                               "\r\n\r\n Total Modal Mass =       2.0000 kg\r\n\r\n" + "\r\n" +
                               fileList("(m)", "(m/sec^2)"));
    // quelby.out has no introduction, prompts or file list, and it ends at the total-mass line.
    EXPECT_EQ(readFile(folder / "quelby.out"),
              kBanner + kMetricEcho + kMetricEigen + kMetricEigenvectors + kMetricChecksQ + kMetricNormalized +
                  kMetricChecksP + kMetricParticipation + "\r\n\r\n Total Modal Mass =       2.0000 kg\r\n");
    EXPECT_EQ(splitLines(readFile(folder / "rel_disp.out")).size(), 10166u);
    EXPECT_EQ(splitLines(readFile(folder / "accel.out")).size(), 10166u);
    // An exit value of −1 reaches the parent as its low eight bits, 255.
    EXPECT_EQ(run.status, 255) << "no terminal: the key wait gives -1";
}

// --help and --version answer before the dialogue and leave the files of an
// earlier run alone; any other argument is ignored, as it always was.
TEST(RunEndToEnd, HelpAndVersionAnswerWithoutTheDialogueOrAnyFile)
{
    // Holds one command line and the text the console must begin with.
    struct Case {
        std::vector<std::string> arguments;
        std::string starts;
    };
    const std::string version = std::string("pexmoor ") + kVersion + "\n";
    // --version is still answered when another argument comes before it, and it wins over a --help
    // after it.
    const Case cases[] = {
        {{"--help"}, "Usage: pexmoor [--help | --version]\n"},
        {{"--version"}, version},
        {{"results", "--version"}, version},
        {{"--version", "--help"}, version},
    };
    // Each case gets a fresh folder, prefilled with the three output names, so that any write or
    // truncation by the program would show.
    for (const Case& c : cases) {
        TempFolder folder;
        for (const char* name : {"quelby.out", "rel_disp.out", "accel.out"})
            writeFile(folder / name, "an earlier run\n");
        RunOptions options;
        options.arguments = c.arguments;
        const ProgramRun run = runProgram(folder, kMetricAnswers, options);
        EXPECT_EQ(run.status, 0) << c.arguments[0];
        // An rfind at position 0 equals 0 only when the console starts with the expected text.
        EXPECT_EQ(run.console.rfind(c.starts, 0), 0u) << run.console;
        EXPECT_EQ(run.console.find("pexmoor  ver"), std::string::npos) << "the dialogue started";
        // Help is checked only at its start; the version line must be the whole console.
        if (c.starts == version) {
            EXPECT_EQ(run.console, version);
        }
        // The same three names remain, so no file has been added or removed.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"accel.out", "quelby.out", "rel_disp.out"}));
        for (const char* name : {"quelby.out", "rel_disp.out", "accel.out"}) {
            EXPECT_EQ(readFile(folder / name), "an earlier run\n") << name;
        }
    }

    // The help or the version that reaches no one is a failed write: a
    // standard output that is closed when the program starts.
    for (const char* argument : {"--version", "--help"}) {
        TempFolder folder;
        RunOptions options;
        options.console = Console::Closed;
        options.arguments = {argument};
        // Exit status 1 stands for a help or version text that could not be written; the folder
        // stays empty.
        EXPECT_EQ(runProgram(folder, kMetricAnswers, options).status, 1) << argument;
        EXPECT_TRUE(folder.names().empty());
    }

    // Two folders keep the runs from sharing output files. An unknown argument must change neither
    // the status, the console nor quelby.out.
    TempFolder plain, other;
    RunOptions options;
    options.arguments = {"--colour", "red"};
    const ProgramRun without = runProgram(plain, kMetricAnswers);
    const ProgramRun with = runProgram(other, kMetricAnswers, options);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.console, without.console);
    EXPECT_EQ(readFile(other / "quelby.out"), readFile(plain / "quelby.out"));
}

TEST(RunEndToEnd, EnglishWorkedExample)
{
    TempFolder folder;
    // These are the metric answers with unit 1.
    ProgramRun run = runProgram(folder, "1\n1\n0\n1\n2\n-1\n1\n0.05\n0.05\n1.0\n1.0\n");

    // English masses are divided by 386, so 1 lbm is stored as 1/386 ≈ 0.0026.
    const std::string echo =
        "\r\n\r\n Mass matrix \r\n"
        "      0.0026        0.0000  \r\n"
        "      0.0000        0.0026  \r\n"
        "\r\n\r\n Stiffness matrix \r\n"
        "      2.0000       -1.0000  \r\n"
        "     -1.0000        1.0000  \r\n";
    // M is I/386, so every eigenvalue is 386 times its metric one: 0.3820·386 ≈ 147.4389. Then
    // omegan = 12.1424 and fn = 12.1424 / 2π = 1.9325.
    const std::string eigen =
        "\r\n eig1 =       147.4389"
        "\r\n eig2 =      1010.5611"
        "\r\n\r\n omegan1 =        12.1424 rad/sec"
        "\r\n omegan2 =        31.7893 rad/sec\r\n"
        "\r\n\r\n fn1 =         1.9325 Hz"
        "\r\n fn2 =         5.0594 Hz\r\n";
    // QTMQ shrinks by 386 (1.3820 / 386 ≈ 0.0036), and each scale grows by √386 ≈ 19.647
    // (0.8507·19.647 ≈ 16.7126).
    const std::string checksQ =
        "\r\n\r\n Let Q = eigenvector matrix. \r\n"
        "\r\n\r\n QTMQ \r\n"
        "      0.0036        0.0000  \r\n"
        "      0.0000        0.0094  \r\n"
        "\r\n\r\n scale1 =      16.7126 "
        "\r\n scale2 =      10.3290 \r\n";
    const std::string normalized =
        "\r\n\r\n Normalized Eigenvectors (column format)\r\n\r\n      1             2  \r\n\r\n"
        "     10.3290       -16.7126   \r\n"
        "     16.7126        10.3290   \r\n";
    const std::string checksP =
        "\r\n Let P = normalized eigenvector matrix. \r\n"
        "\r\n\r\n Verify PTMP \r\n"
        "      1.0000        0.0000  \r\n"
        "      0.0000        1.0000  \r\n"
        "\r\n\r\n Verify PTKP \r\n"
        "    147.4389        0.0000  \r\n"
        "      0.0000     1010.5611  \r\n";
    // The factors shrink by √386 (1.3764 / 19.647 ≈ 0.0701), and the masses by 386 (2 / 386 ≈
    // 0.0052 for the total).
    const std::string participation =
        "\r\n\r\n Particpation Factors \r\n\r\n"
        "      0.0701   \r\n"
        "     -0.0165   \r\n\r\n"
        "\r\n\r\n Effective Modal Mass \r\n\r\n"
        "      0.0049   \r\n"
        "      0.0003   \r\n\r\n";

    // The unnormalized eigenvectors are the metric ones, because M is still a multiple of I. The
    // English total line has two spaces before its unit.
    EXPECT_EQ(run.console, kBanner + kIntroduction + kFilesOpened + prompts("(lbm)", "(G)") + echo + eigen +
                               kMetricEigenvectors + normalized + participation +
                               "\r\n\r\n Total Modal Mass =       0.0052  lbf sec^2/in \r\n\r\n" + "\r\n" +
                               fileList("(in)", "(G)"));
    EXPECT_EQ(readFile(folder / "quelby.out"), kBanner + echo + eigen + kMetricEigenvectors + checksQ + normalized +
                                                   checksP + participation +
                                                   "\r\n\r\n Total Modal Mass =       0.0052  lbf sec^2/in \r\n");
}

// The console from the prompts to the matrix echo, for one set of answers.
std::string dialogueAndEcho(const std::string& console)
{
    // Finds the span from the unit prompt up to, but not including, the first eigenvalue line.
    std::size_t from = console.find("\r\n Select units");
    std::size_t to = console.find("\r\n eig1 =");
    return console.substr(from, to - from);
}

// Each argument is one printed field, with its two trailing spaces. m12 and k12 fill both
// off-diagonal places.
std::string echoOf(const char* m11, const char* m12, const char* m22, const char* k11, const char* k12, const char* k22)
{
    return std::string("\r\n\r\n Mass matrix \r\n") + m11 + m12 + "\r\n" + m12 + m22 + "\r\n" +
           "\r\n\r\n Stiffness matrix \r\n" + k11 + k12 + "\r\n" + k12 + k22 + "\r\n";
}

TEST(RunEndToEnd, UnitAnswersAndTheirLabels)
{
    struct Case {
        const char* answers;
        bool english;
        std::string echo;
    };
    const std::string metricEcho = echoOf("      1.0000  ", "      0.0000  ", "      1.0000  ", "      2.0000  ",
                                          "     -1.0000  ", "      1.0000  ");
    // Every unit answer except 1 (here 2, 0, 3 and −1) gives metric labels. For English, 386 lbm
    // echoes as 1.0000 and 193 as 0.5000.
    const Case cases[] = {
        {"2\n1\n0\n1\n2\n-1\n1\n0\n0\n1\n1\n", false, metricEcho},
        {"0\n1\n0\n1\n2\n-1\n1\n0\n0\n1\n1\n", false, metricEcho},
        {"3\n1\n0\n1\n2\n-1\n1\n0\n0\n1\n1\n", false, metricEcho},
        {"-1\n1\n0\n1\n2\n-1\n1\n0\n0\n1\n1\n", false, metricEcho},
        // English masses are typed in lbm and stored divided by 386.
        {"1\n386\n0\n193\n2\n-1\n1\n0\n0\n1\n1\n", true,
         echoOf("      1.0000  ", "      0.0000  ", "      0.5000  ", "      2.0000  ", "     -1.0000  ",
                "      1.0000  ")},
        // 1.5: the unit answer 1 leaves ".5" behind, the m11 answer (0.5 lbm).
        {"1.5\n0\n1\n2\n-1\n1\n0\n0\n1\n1\n", true,
         echoOf("      0.0013  ", "      0.0000  ", "      0.0026  ", "      2.0000  ", "     -1.0000  ",
                "      1.0000  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        TempFolder folder;
        ProgramRun run = runProgram(folder, c.answers);
        const std::string prompt = c.english ? prompts("(lbm)", "(G)") : prompts("(kg)", "(m/sec^2)");
        EXPECT_EQ(dialogueAndEcho(run.console), prompt + c.echo);
        const std::string list = c.english ? fileList("(in)", "(G)") : fileList("(m)", "(m/sec^2)");
        // The console must end with the file list for the chosen units.
        EXPECT_EQ(run.console.substr(run.console.size() - list.size()), list);
        // No prompt text reaches quelby.out.
        EXPECT_EQ(readFile(folder / "quelby.out").find("Enter"), std::string::npos);
    }
}

TEST(RunEndToEnd, AnswersOnOneLineGiveTheSameRun)
{
    TempFolder perLine, oneLine;
    ProgramRun a = runProgram(perLine, kMetricAnswers);
    // The same tokens separated by spaces, with no final newline, must give identical console and
    // files.
    ProgramRun b = runProgram(oneLine, "2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0");
    EXPECT_EQ(a.console, b.console);
    for (const char* name : {"quelby.out", "rel_disp.out", "accel.out"}) {
        EXPECT_EQ(readFile(perLine / name), readFile(oneLine / name)) << name;
    }
}

TEST(RunEndToEnd, WordInsteadOfAnAnswerLeavesTheRestAtZero)
{
    TempFolder folder;
    // "abc" is the m12 answer; m11 = 1 has already been read.
    ProgramRun run = runProgram(folder, "2\n1\nabc\n1\n2\n-1\n1\n0.05\n0.05\n1.0\n1.0\n");
    EXPECT_EQ(dialogueAndEcho(run.console),
              prompts("(kg)", "(m/sec^2)") + echoOf("      1.0000  ", "      0.0000  ", "      0.0000  ",
                                                    "      0.0000  ", "      0.0000  ", "      0.0000  "));
    // M singular and K zero: the modal report is not-a-number, and dur = 0
    // gives no time-history lines; the run still reaches its end.
    EXPECT_NE(run.console.find(" eig1 =        -1.#IND"), std::string::npos) << run.console;
    // Both time-history files stay empty.
    EXPECT_EQ(readFile(folder / "rel_disp.out"), "");
    EXPECT_EQ(readFile(folder / "accel.out"), "");
    EXPECT_EQ(run.status, 255);
}

TEST(RunEndToEnd, EmptyInputRunsToTheEnd)
{
    // A closed input and an empty one must each leave every answer at zero.
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "standard input closed" : "empty standard input");
        TempFolder folder;
        ProgramRun run = runProgram(folder, "", {.closedInput = closed});
        EXPECT_EQ(dialogueAndEcho(run.console),
                  prompts("(kg)", "(m/sec^2)") + echoOf("      0.0000  ", "      0.0000  ", "      0.0000  ",
                                                        "      0.0000  ", "      0.0000  ", "      0.0000  "));
        // Only the last 30 bytes of the file list are compared, which covers the key prompt.
        EXPECT_EQ(run.console.substr(run.console.size() - 30),
                  fileList("(m)", "(m/sec^2)").substr(fileList("(m)", "(m/sec^2)").size() - 30));
        EXPECT_EQ(readFile(folder / "rel_disp.out"), "");
        EXPECT_EQ(run.status, 255);
    }
}

TEST(RunEndToEnd, LargeMassWidensItsField)
{
    TempFolder folder;
    ProgramRun run =
        runProgram(folder, "2\n10000000\n0\n123456789.125\n20000000\n-10000000\n10000000\n0.05\n0.05\n1.0\n1.0\n");
    // Values wider than the twelve-character field shown elsewhere print whole with no leading
    // spaces, and the two trailing spaces stay.
    const std::string echo =
        "\r\n\r\n Mass matrix \r\n"
        "10000000.0000        0.0000  \r\n"
        "      0.0000  123456789.1250  \r\n"
        "\r\n\r\n Stiffness matrix \r\n"
        "20000000.0000  -10000000.0000  \r\n"
        "-10000000.0000  10000000.0000  \r\n";
    EXPECT_NE(run.console.find(echo), std::string::npos) << run.console;
    EXPECT_NE(readFile(folder / "quelby.out").find(echo), std::string::npos);
}

TEST(RunEndToEnd, OutputFilesThatCannotBeOpened)
{
    TempFolder folder;
    // A directory under the output name makes opening that name as a file fail.
    std::filesystem::create_directory(folder / "rel_disp.out");
    ProgramRun run = runProgram(folder, kMetricAnswers);
    // The failure line takes the place of the opened line, and the order of the three lines is
    // kept.
    EXPECT_NE(run.console.find("\r\n"
                               " File: quelby.out opened. \r\n"
                               " Failed to open file: rel_disp.out \r\n"
                               " File: accel.out opened. \r\n"
                               "\r\n"),
              std::string::npos);
    // The run goes on: the other files are complete and the list still names all three.
    EXPECT_EQ(splitLines(readFile(folder / "accel.out")).size(), 10166u);
    EXPECT_NE(run.console.find(fileList("(m)", "(m/sec^2)")), std::string::npos);
    EXPECT_EQ(run.status, 255);
}

TEST(RunEndToEnd, ExistingLongerFileIsEmptied)
{
    TempFolder folder;
    writeFile(folder / "rel_disp.out", std::string(5'000'000, 'x'));
    // A duration of 20.0 makes the run write fewer lines than the 5,000,000 bytes already there,
    // so any leftover 'x' would show that the old file was not emptied.
    runProgram(folder, "2\n1\n0\n1\n2\n-1\n1\n0.05\n0.05\n20.0\n1.0\n");
    const std::string text = readFile(folder / "rel_disp.out");
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_EQ(splitLines(text).size(), 618u);
}

TEST(RunEndToEnd, WriteFailureIsReportedBeforeTheFileList)
{
    TempFolder folder;
    // On Linux, /dev/full opens normally but fails every write for lack of space.
    std::filesystem::create_symlink("/dev/full", folder / "rel_disp.out");
    ProgramRun run = runProgram(folder, kMetricAnswers);
    EXPECT_NE(run.console.find(" File: rel_disp.out opened. \r\n"), std::string::npos);
    // The write failure is reported just before the file list.
    EXPECT_NE(run.console.find("\r\n Failed to write file: rel_disp.out \r\n" + fileList("(m)", "(m/sec^2)")),
              std::string::npos)
        << run.console;
    // Only the failing file is reported; accel.out is still written in full.
    EXPECT_EQ(run.console.find("Failed to write file: accel.out"), std::string::npos);
    EXPECT_EQ(splitLines(readFile(folder / "accel.out")).size(), 10166u);
    EXPECT_EQ(run.status, 255);
}

// A program that drives the dialogue through pipes: it answers each prompt
// only once it has read it. Every prompt must therefore leave before the
// program waits for its answer; a prompt held back would hang both.
TEST(RunEndToEnd, PromptsThroughPipesComeBeforeTheirReads)
{
    TempFolder folder;
    int toProgram[2], fromProgram[2];
    ASSERT_EQ(pipe(toProgram), 0);
    ASSERT_EQ(pipe(fromProgram), 0);
    const pid_t child = fork();
    if (child == 0) {
        // A new session leaves the child with no controlling terminal, as runProgram does.
        setsid();
        // Exit codes 120 and 121 tell a failed chdir apart from a failed exec.
        if (chdir(folder.path.c_str()) != 0) _exit(120);
        dup2(toProgram[0], 0);
        dup2(fromProgram[1], 1);
        // After dup2, the child closes all four ends. If it kept toProgram[1] open, its standard
        // input would never reach end of file after the test closes its side.
        for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]}) close(fd);
        execl(PEXMOOR_EXE, PEXMOOR_EXE, static_cast<char*>(nullptr));
        _exit(121);
    }
    // The parent closes the ends it does not use, so a read sees end of file once the program
    // exits.
    close(toProgram[0]);
    close(fromProgram[1]);

    // One deadline covers the whole dialogue and the wait for exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string console;
    // Reads the console until it holds `text` behind `from` (with no text:
    // until it ends); false when that does not come in time or the console
    // ends first.
    auto readUntil = [&](const std::string& text, std::size_t from) {
        char buffer[4096];
        while (text.empty() || console.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{fromProgram[0], POLLIN, 0};
            // Polling in 50 ms steps lets the deadline be checked while no bytes arrive.
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(fromProgram[0], buffer, sizeof buffer);
            // A zero from read means the program closed its standard output.
            if (n <= 0) return false;
            console.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };

    struct Exchange {
        const char* prompt;
        const char* answer;
    };
    const Exchange dialogue[] = {
        {" 1=English  2=metric \r\n", "2\n"},
        {" Enter m11 (kg)\r\n", "1\n"},
        {" Enter m12 (kg)\r\n", "0\n"},
        {" Enter m22 (kg)\r\n", "1\n"},
        {" Enter k11 \r\n", "2\n"},
        {" Enter k12 \r\n", "-1\n"},
        {" Enter k22 \r\n", "1\n"},
        {" Enter modal damping ratio 1 \r\n", "0.05\n"},
        {" Enter modal damping ratio 2 \r\n", "0.05\n"},
        {" Enter the half-sine duration (sec) \r\n", "1.0\n"},
        {" Enter the half-sine amplitude (m/sec^2) \r\n", "1.0\n"},
    };
    std::size_t from = 0;
    for (const Exchange& e : dialogue) {
        SCOPED_TRACE(e.prompt);
        ASSERT_TRUE(readUntil(e.prompt, from)) << "the prompt did not come; console so far:\n" << console;
        // Moving past the prompt just found means later searches only see newer output.
        from = console.find(e.prompt, from) + std::strlen(e.prompt);
        // Nothing after this prompt may contain a further prompt before the answer is written,
        // which shows the program did not print ahead.
        EXPECT_EQ(console.find("Enter", from), std::string::npos) << "a prompt came before its answer was given";
        const std::size_t length = std::strlen(e.answer);
        ASSERT_EQ(write(toProgram[1], e.answer, length), static_cast<ssize_t>(length));
    }
    // Closing the write end gives the program end of input, so the key wait gets no key.
    close(toProgram[1]);
    EXPECT_TRUE(readUntil("Press any key to exit.\r\n\r\n", from)) << console;
    // Drains the rest of the console until end of file.
    readUntil("", from);
    close(fromProgram[0]);

    int status = 0;
    // Polls for the child's exit without blocking, and kills it once the deadline passes.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the program did not end";
        }
        usleep(10000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255);
    // Only when the bytes leave has changed: the console is the console of
    // a run with all answers waiting in a file.
    TempFolder other;
    // The console must match a file-fed run byte for byte.
    EXPECT_EQ(console, runProgram(other, kMetricAnswers).console);
}

}  // namespace
}  // namespace pexmoor::testing
