// The companions' files on every platform (also in the portable unit tests of
// the Windows and ARM64 builds): inputs read as their bytes, without waiting
// on what is not a file; outputs that replace a file whole, never an input,
// and leave nothing behind when abandoned; paths in UTF-8 throughout.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "companion/input_platform.h"
#include "companion/outputs.h"
#include "plot/history_reader.h"
#include "portable_folder.h"

namespace pexmoor::companion::testing {
namespace {

namespace fs = std::filesystem;
namespace files = companion::platform;
using pexmoor::testing::contentOf;
using pexmoor::testing::Folder;
using pexmoor::testing::put;
using pexmoor::testing::utf8;

// Lines as pexmoor writes them, and a lone CR and LF that a text mode would change.
const std::string kBytes = "  0.00000e+000  1.0000e+000 -2.0000e+000\r\n  1.00000e-002  \r3\n\x1a end\r\n";

TEST(CompanionFiles, InputsAreReadAsTheirBytes)
{
    Folder folder;
    put(folder.path / "in.out", kBytes);
    int fd = -1;
    files::FileKind kind = files::FileKind::Other;
    ASSERT_EQ(files::openForReading(utf8(folder.path / "in.out"), fd, kind), 0);
    EXPECT_EQ(kind, files::FileKind::Regular);
    EXPECT_EQ(files::sizeOf(fd), static_cast<std::int64_t>(kBytes.size()));

    // A read at an offset leaves the sequential reads where they were.
    char head[10];
    int error = 0;
    ASSERT_EQ(files::readSome(fd, head, sizeof head, error), 10);
    char tail[6];
    ASSERT_TRUE(files::readAt(fd, tail, sizeof tail, static_cast<std::int64_t>(kBytes.size() - 6)));
    EXPECT_EQ(std::string(tail, 6), kBytes.substr(kBytes.size() - 6));
    EXPECT_FALSE(files::readAt(fd, tail, sizeof tail, static_cast<std::int64_t>(kBytes.size() - 5)));
    std::string rest;
    char chunk[7];
    for (std::int64_t got; (got = files::readSome(fd, chunk, sizeof chunk, error)) > 0;) {
        rest.append(chunk, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(std::string(head, 10) + rest, kBytes);
    files::closeInput(fd);
}

TEST(CompanionFiles, WhatIsNotAFileIsToldApart)
{
    Folder folder;
    fs::create_directory(folder.path / "rel_disp.out");
    int fd = -1;
    files::FileKind kind = files::FileKind::Other;
    ASSERT_EQ(files::openForReading(utf8(folder.path / "rel_disp.out"), fd, kind), 0);
    EXPECT_EQ(kind, files::FileKind::Folder);
    files::closeInput(fd);
    EXPECT_EQ(files::openForReading(utf8(folder.path / "accel.out"), fd, kind), ENOENT);

    // The history reader names the file and what stands in its place.
    plot::HistoryReader reader;
    std::string message;
    EXPECT_FALSE(reader.open(utf8(folder.path / "rel_disp.out"), "rel_disp.out", message));
    EXPECT_EQ(message, "rel_disp.out: not a file but a folder");
    plot::HistoryReader missing;
    EXPECT_FALSE(missing.open(utf8(folder.path / "accel.out"), "accel.out", message));
    EXPECT_EQ(message, "accel.out: no such file (pexmoor writes it in the folder where it runs)");
}

TEST(CompanionFiles, PathsJoinWithASlashAfterTheFolderAsGiven)
{
    const struct {
        const char* folder;
        const char* joined;
    } cases[] = {
        {".", "./histories.svg"},
        {"results", "results/histories.svg"},
        {"results/", "results/histories.svg"},
        {"/data/run 1", "/data/run 1/histories.svg"},
        {"Pr\xc3\xbc"
         "fstand",
         "Pr\xc3\xbc"
         "fstand/histories.svg"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::inFolder(c.folder, "histories.svg"), c.joined) << c.folder;
}

TEST(CompanionFiles, AnOutputReplacesAFileWhole)
{
    Folder folder;
    put(folder.path / "picture.svg", std::string(100000, 'o'));
    {
        Outputs outputs;
        const int picture = outputs.addOutput(utf8(folder.path / "picture.svg"));
        std::string message;
        ASSERT_EQ(outputs.check(message), kSuccess) << message;
        ASSERT_TRUE(outputs.open(message)) << message;
        outputs.write(picture, "new\r\nbytes\n");
        // Until the end, the old file stands as it was.
        EXPECT_EQ(contentOf(folder.path / "picture.svg"), std::string(100000, 'o'));
        ASSERT_TRUE(outputs.commit(message)) << message;
    }
    EXPECT_EQ(contentOf(folder.path / "picture.svg"), "new\r\nbytes\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"picture.svg"});
}

TEST(CompanionFiles, AnAbandonedOutputLeavesNothing)
{
    Folder folder;
    put(folder.path / "kept.csv", "old");
    {
        Outputs outputs;
        const int kept = outputs.addOutput(utf8(folder.path / "kept.csv"));
        const int fresh = outputs.addOutput(utf8(folder.path / "fresh.svg"));
        std::string message;
        ASSERT_EQ(outputs.check(message), kSuccess) << message;
        ASSERT_TRUE(outputs.open(message)) << message;
        outputs.write(kept, std::string(3 << 20, 'k'));
        outputs.write(fresh, "fresh");
    }
    EXPECT_EQ(contentOf(folder.path / "kept.csv"), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.csv"});
}

TEST(CompanionFiles, AnOutputThatIsAnInputIsRefused)
{
    Folder folder;
    fs::create_directory(folder.path / "sub");
    put(folder.path / "rel_disp.out", kBytes);
    const std::string input = utf8(folder.path / "rel_disp.out");
    // The same file by other names: through a folder and back, and with '/'
    // where the system may write its own separator.
    const std::string spellings[] = {
        utf8(folder.path / "sub" / ".." / "rel_disp.out"),
        utf8(folder.path) + "/./rel_disp.out",
    };
    for (const std::string& output : spellings) {
        SCOPED_TRACE(output);
        Outputs outputs;
        outputs.addInput(input);
        outputs.addOutput(output);
        std::string message;
        EXPECT_EQ(outputs.check(message), kWrongUsage);
        EXPECT_EQ(message, output + ": is the input " + input + ": an output never replaces a file that is read");
        EXPECT_FALSE(outputs.open(message));
    }
    EXPECT_EQ(contentOf(folder.path / "rel_disp.out"), kBytes);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"rel_disp.out", "sub"}));
}

TEST(CompanionFiles, AnOutputInAMissingFolderNamesThatFolder)
{
    Folder folder;
    // With the system's own separators, as a path given on its command line may have them.
    const std::string output = utf8(folder.path / "none" / "x.svg");
    Outputs outputs;
    outputs.addOutput(output);
    std::string message;
    EXPECT_EQ(outputs.check(message), kFailed);
    EXPECT_EQ(message, output + ": cannot be written (no such folder: " + utf8(folder.path / "none") + ")");
    EXPECT_TRUE(folder.names().empty());
}

TEST(CompanionFiles, AFolderWithANonAsciiNameWorks)
{
    Folder folder;
    const fs::path place = folder.path / fs::path(u8"Pr\u00fcfstand \u00b5s");
    fs::create_directory(place);
    put(place / "rel_disp.out", kBytes);
    const std::string name = utf8(place);

    int fd = -1;
    files::FileKind kind = files::FileKind::Other;
    ASSERT_EQ(files::openForReading(files::inFolder(name, "rel_disp.out"), fd, kind), 0);
    EXPECT_EQ(kind, files::FileKind::Regular);
    files::closeInput(fd);

    Outputs outputs;
    outputs.addInput(files::inFolder(name, "rel_disp.out"));
    const int picture = outputs.addOutput(files::inFolder(name, "histories.svg"));
    std::string message;
    ASSERT_EQ(outputs.check(message), kSuccess) << message;
    ASSERT_TRUE(outputs.open(message)) << message;
    outputs.write(picture, "<svg/>\n");
    ASSERT_TRUE(outputs.commit(message)) << message;
    EXPECT_EQ(contentOf(place / "histories.svg"), "<svg/>\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Pr\xc3\xbc"
                                                       "fstand \xc2\xb5s"});
}

}  // namespace
}  // namespace pexmoor::companion::testing
