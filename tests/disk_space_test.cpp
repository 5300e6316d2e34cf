// A record that cannot fit on the disk is refused before it is written: the
// free space of the file systems that hold the two time-history files,
// against the shortest lines they can take.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstdio>

#include "console/run.h"
#include "platform/disk_space.h"
#include "record/formats.h"
#include "run_harness.h"

namespace pexmoor::testing {
namespace {

// Checks historiesMayFit on its own, against made-up rooms rather than real disks: each case gives
// the room of the displacement file, then of the acceleration file, and the line count nt that
// each file would take.
TEST(DiskSpace, RecordsThatMayFit)
{
    // Rooms are counted in shortest lines, so each case sits exactly on its limit or one byte or
    // one line under it.
    constexpr std::uint64_t line = kShortestHistoryLine;
    // A default FileRoom has an unknown room, and the cases expect such a file to be left out of
    // the check instead of refusing the record.
    const FileRoom unknown{};
    struct Case {
        const char* name;
        // The middle number tells file systems apart: files with equal numbers share one room, so
        // 1000 lines each need room for 2000 lines there.
        FileRoom displacement, acceleration;
        std::int32_t nt;
        bool fits;
    };
    // With nt 1000 on one file system, 2000 * line - 1 bytes is one byte short of both files and
    // is refused; on two file systems, 999 * line is one line short of its own file; counts of
    // zero and below pass even with no free byte.
    const Case cases[] = {
        {"one file system, room for both", {true, 1, 2000 * line}, {true, 1, 2000 * line}, 1000, true},
        {"one file system, room for one", {true, 1, 2000 * line - 1}, {true, 1, 2000 * line - 1}, 1000, false},
        {"two file systems, room for one each", {true, 1, 1000 * line}, {true, 2, 1000 * line}, 1000, true},
        {"two file systems, one too small", {true, 1, 1000 * line}, {true, 2, 1000 * line - 1}, 1000, false},
        {"one file's room unknown", unknown, {true, 2, 1000 * line}, 1000, true},
        {"the other file too big for its own room", unknown, {true, 2, 999 * line}, 1000, false},
        {"neither room known", unknown, unknown, 2147483647, true},
        {"the largest record on a big disk",
         {true, 1, 0xFFFFFFFFFFFFull},
         {true, 1, 0xFFFFFFFFFFFFull},
         2147483647,
         true},
        {"no lines", {true, 1, 0}, {true, 1, 0}, 0, true},
        {"a refused count", {true, 1, 0}, {true, 1, 0}, -5, true},
    };
    for (const Case& c : cases) {
        const FileRoom room[2] = {c.displacement, c.acceleration};
        // The case name goes with the failure, so the row that broke is named.
        EXPECT_EQ(historiesMayFit(room, c.nt), c.fits) << c.name;
    }
}

// roomFor gives the room of the file system under an open stream, known only when the stream is a
// regular file.
TEST(DiskSpace, RoomOfOpenFiles)
{
    TempFolder folder;
    std::FILE* regular = std::fopen((folder / "file").c_str(), "wb");
    ASSERT_NE(regular, nullptr);
    const FileRoom room = roomFor(regular);
    struct statvfs space {};
    ASSERT_EQ(statvfs(folder.path.c_str(), &space), 0);
    EXPECT_TRUE(room.known);
    EXPECT_GT(room.freeBytes, 0u);
    // A real file system's free bytes can be no more than its whole size, its blocks times its
    // fragment size.
    EXPECT_LE(room.freeBytes, static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize);
    std::fclose(regular);

    std::FILE* device = std::fopen("/dev/null", "wb");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(roomFor(device).known) << "a device is not a regular file";
    std::fclose(device);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* pipeEnd = fdopen(ends[1], "wb");
    EXPECT_FALSE(roomFor(pipeEnd).known) << "a pipe is not a regular file";
    std::fclose(pipeEnd);
    // fclose closed only the write end that fdopen wrapped, so the read end is closed here.
    close(ends[0]);
    // A null stream gives an unknown room.
    EXPECT_FALSE(roomFor(nullptr).known);
}

// A small file system mounted over a folder for the length of a test, where
// the machine lets the test mount one (as root).
struct SmallFileSystem {
    std::filesystem::path at;
    bool mounted = false;
    SmallFileSystem(const std::filesystem::path& folder, const char* size) : at(folder)
    {
        const std::string options = std::string("size=") + size;
        // Mounting fails without privilege; mounted records that, so the test can skip and the
        // destructor knows whether there is anything to unmount.
        mounted = mount("pexmoor-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        // Unmounts only what this object mounted.
        if (mounted) umount(at.c_str());
    }
    // Copying is deleted so that one object alone unmounts the folder, and only once.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
};

const char* const kMetricAnswers = "2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0\n";

// The metric example writes 10166 lines to each file: at least 467,636
// bytes each, 935,272 together. A 512 KiB file system takes one file of it,
// not both.
TEST(DiskSpace, RecordRefusedOnASmallFileSystem)
{
    struct Case {
        const char* name;
        const char* displacementFile;  // a link in place of rel_disp.out, or null
        const char* answers;
        // Zero means the record is expected to be refused, with nothing written to either file.
        std::size_t lines;  // in each file; 0: refused
    };
    TempFolder outside;
    const std::string outsideFile = (outside / "rel_disp.out").string();
    // With both files on the small file system, 935,272 bytes exceed 512 KiB (524,288) and the
    // record is refused; linking rel_disp.out to another folder or to /dev/null leaves only
    // accel.out counted against it, and its 467,636 bytes fit.
    const Case cases[] = {
        {"both files on it", nullptr, kMetricAnswers, 0},
        {"the displacement file elsewhere", outsideFile.c_str(), kMetricAnswers, 10166},
        {"the displacement file a device", "/dev/null", kMetricAnswers, 10166},
        {"a shorter record", nullptr, "2 1 0 1 2 -1 1 0.05 0.05 20.0 1.0\n", 618},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SmallFileSystem small(folder.path, "512k");
        // Without a mount, the case would measure the ordinary disk, so it is skipped instead.
        if (!small.mounted) GTEST_SKIP() << "this machine does not let the test mount a file system";
        // The link is made before the run, so the program opens the displacement file through it.
        if (c.displacementFile != nullptr) std::filesystem::create_symlink(c.displacementFile, folder / "rel_disp.out");
        ProgramRun run = runProgram(folder, c.answers);
        const std::string refusal = " Time history too large for the free disk space: no lines written. \r\n";
        if (c.lines == 0) {
            // The refusal must stand between the mass report ending in kg and the list of output
            // files.
            EXPECT_NE(run.console.find("kg\r\n\r\n" + refusal + "\r\n\r\n Output Files:"), std::string::npos)
                << run.console;
            EXPECT_EQ(readFile(folder / "rel_disp.out"), "");
            EXPECT_EQ(readFile(folder / "accel.out"), "");
        } else {
            EXPECT_EQ(run.console.find(refusal), std::string::npos);
            EXPECT_EQ(run.console.find("Failed"), std::string::npos) << run.console;
            EXPECT_EQ(splitLines(readFile(folder / "accel.out")).size(), c.lines);
        }
        // The results file is written whether or not the histories are refused.
        EXPECT_NE(readFile(folder / "quelby.out").find("Total Modal Mass"), std::string::npos);
        EXPECT_EQ(run.status, 255);
    }
}

}  // namespace
}  // namespace pexmoor::testing
