// The companions' outputs on Windows (run under wine by .ci/windows): Ctrl+C
// waits while outputs take their places, and a program that ends before its
// outputs are complete, interrupted or killed, leaves no temporary file and
// the file it would have replaced as it was. Wine cannot send Ctrl+C to a
// program, so the child calls the handler itself and then ends as the
// default handler ends it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "companion/output_platform.h"
#include "companion/outputs.h"
#include "companion/windows_files.h"
#include "portable_folder.h"

namespace pexmoor::companion::testing {
namespace {

using pexmoor::testing::contentOf;
using pexmoor::testing::Folder;
using pexmoor::testing::put;
using pexmoor::testing::utf8;

constexpr DWORD kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

TEST(CompanionWindows, InterruptionWaitsWhileOutputsTakeTheirPlaces)
{
    platform::holdSignals();
    std::atomic<int> returned{-1};
    std::thread handler([&] { returned = platform::onInterruption(CTRL_C_EVENT); });
    Sleep(300);
    EXPECT_EQ(returned.load(), -1) << "the handler did not wait";
    platform::releaseSignals();
    handler.join();
    // FALSE: the default handler then ends the program.
    EXPECT_EQ(returned.load(), FALSE);

    // With no output taking its place, it does not wait at all.
    EXPECT_EQ(platform::onInterruption(CTRL_BREAK_EVENT), FALSE);
}

TEST(CompanionWindows, OutputsThatDifferInCaseOnlyAreOneFile)
{
    // Neither exists yet: the names alone tell that the second would replace the first.
    Folder folder;
    Outputs outputs;
    const std::string first = utf8(folder.path / "Plot.svg"), second = utf8(folder.path / "plot.SVG");
    outputs.addOutput(first);
    outputs.addOutput(second);
    std::string message;
    EXPECT_EQ(outputs.check(message), kWrongUsage);
    EXPECT_EQ(message, first + " and " + second + " are the same file: each output needs its own");
}

// Run as a child by the test below: writes two outputs in the folder that
// PEXMOOR_CHILD_FOLDER names, says so with a file "ready", then ends as
// PEXMOOR_CHILD_END says: "interrupted" or waiting to be killed.
TEST(CompanionWindows, DISABLED_ChildEndsWhileWriting)
{
    const char* folder = std::getenv("PEXMOOR_CHILD_FOLDER");
    const char* end = std::getenv("PEXMOOR_CHILD_END");
    ASSERT_TRUE(folder != nullptr && end != nullptr);
    Outputs outputs;
    const int picture = outputs.addOutput(std::string(folder) + "/picture.svg");
    const int table = outputs.addOutput(std::string(folder) + "/table.csv");
    std::string message;
    ASSERT_EQ(outputs.check(message), kSuccess) << message;
    ASSERT_TRUE(outputs.open(message)) << message;
    outputs.write(picture, std::string(3 << 20, 'p'));
    outputs.write(table, "case\n");
    put(std::string(folder) + "/ready", "");
    if (std::string(end) == "interrupted") {
        if (!platform::onInterruption(CTRL_C_EVENT)) ExitProcess(kControlCExit);
        std::_Exit(5);  // the handler took the interruption for itself
    }
    Sleep(INFINITE);
}

struct Child {
    PROCESS_INFORMATION process{};
    bool started = false;
};

Child startChild(const Folder& folder, const char* end)
{
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring line = std::wstring(L"\"") + program +
                        L"\" --gtest_filter=CompanionWindows.DISABLED_ChildEndsWhileWriting "
                        L"--gtest_also_run_disabled_tests";
    SetEnvironmentVariableW(L"PEXMOOR_CHILD_FOLDER", folder.path.wstring().c_str());
    SetEnvironmentVariableW(L"PEXMOOR_CHILD_END", platform::widePath(end).c_str());
    // The child's report of its one test goes to the null device.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    Child child;
    child.started = CreateProcessW(program, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                   nullptr, &startup, &child.process) != 0;
    CloseHandle(null);
    return child;
}

TEST(CompanionWindows, AProgramEndedWhileWritingLeavesNoTemporary)
{
    for (const char* end : {"interrupted", "killed"}) {
        SCOPED_TRACE(end);
        Folder folder;
        put(folder.path / "picture.svg", "old picture");
        Child child = startChild(folder, end);
        ASSERT_TRUE(child.started) << GetLastError();
        for (int i = 0; i < 600 && !std::filesystem::exists(folder.path / "ready"); ++i) Sleep(100);
        ASSERT_TRUE(std::filesystem::exists(folder.path / "ready"));
        if (std::string(end) == "killed") {
            // While it writes, both temporaries stand beside their places.
            std::vector<std::string> during = folder.names();
            ASSERT_EQ(during.size(), 4u);
            // Sorted: the two temporaries (pexmoor-XXXXXX.tmp) come first.
            for (int i : {0, 1}) {
                EXPECT_EQ(during[i].rfind("pexmoor-", 0), 0u) << during[i];
                EXPECT_EQ(during[i].size(), 18u) << during[i];
            }
            EXPECT_EQ(during[2], "picture.svg");
            TerminateProcess(child.process.hProcess, 9);
        }
        ASSERT_EQ(WaitForSingleObject(child.process.hProcess, 60000), WAIT_OBJECT_0);
        DWORD status = 0;
        GetExitCodeProcess(child.process.hProcess, &status);
        CloseHandle(child.process.hProcess);
        CloseHandle(child.process.hThread);
        EXPECT_EQ(status, std::string(end) == "killed" ? DWORD{9} : kControlCExit);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"picture.svg", "ready"}));
        EXPECT_EQ(contentOf(folder.path / "picture.svg"), "old picture");
    }
}

}  // namespace
}  // namespace pexmoor::companion::testing
