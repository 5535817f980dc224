// Starting a program: directly from its path, without waiting, reaped.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "larkspan/error.h"
#include "ui_test_support.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

// Polls condition for up to ten seconds (a bound for a hung run, not a speed check).
template <typename Condition>
bool Eventually(Condition condition) {
    // The steady clock keeps the bound the same even if the system time is set while a test waits.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        // The time is looked at only after the condition has failed, so the condition is tried at
        // least once and a late success still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The framework builds a new fixture for each test, so scripts and their ".ran" files from one
// test cannot satisfy another.
class ProcessTest : public ::testing::Test {
  protected:
    test_support::TemporaryFolder folder_;

    // A script that records its arguments in "<its path>.ran".
    fs::path Script(const std::string& name, fs::perms perms = fs::perms::owner_all) {
        fs::path path = folder_.path() / name;
        // The name may hold folders, as in "tools/msinfo32", and the stream below would not create
        // them.
        fs::create_directories(path.parent_path());
        // "$#" is the number of arguments, so a run without any leaves the line "0". The temporary
        // stream closes the file at the end of this statement; a script still open for writing
        // could not be executed.
        std::ofstream(path) << "#!/bin/sh\necho \"$#\" > \"$0.ran\"\n";
        fs::permissions(path, perms);
        return path;
    }
};

TEST_F(ProcessTest, StartsTheProgramWithoutArgumentsAndReapsIt) {
    fs::path script = Script("tools/msinfo32");
    int pid = StartProgram(script.string());
    ASSERT_GT(pid, 0);
    fs::path ran = script.string() + ".ran";
    // The shell creates the ".ran" file before echo writes to it, so waiting for the file alone
    // could catch it empty. The wait is for a line with text in it.
    ASSERT_TRUE(Eventually([&] {
        std::ifstream in(ran);
        std::string count;
        return std::getline(in, count) && !count.empty();
    }));
    std::ifstream in(ran);
    std::string count;
    std::getline(in, count);
    EXPECT_EQ(count, "0") << "the program got arguments";
    // Once it has ended, nothing of it is left, not even a zombie.
    fs::path proc = "/proc/" + std::to_string(pid);
    // A zombie keeps its /proc entry until its parent waits for it, so the entry going away shows
    // that the child was reaped as well as ended.
    EXPECT_TRUE(Eventually([&] { return !fs::exists(proc); })) << "child not reaped";
}

TEST_F(ProcessTest, TheProgramGetsNoneOfTheCallersOpenFiles) {
    // Opened without close-on-exec, as a careless caller might.
    int leaked = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY);
    // Descriptors 0 to 2 are the standard streams, which a program may rightly have open. The
    // check also catches a failed open, which gives -1.
    ASSERT_GE(leaked, 3);
    fs::path script = folder_.path() / "fds";
    // The descriptor's number is written into the script, which looks it up under its own process
    // id ("$$").
    std::ofstream(script) << "#!/bin/sh\nif [ -e /proc/$$/fd/" << leaked
                          << " ]; then r=open; else r=closed; fi\necho $r > \"$0.ran\"\n";
    fs::permissions(script, fs::perms::owner_all);
    StartProgram(script.string());
    fs::path ran = script.string() + ".ran";
    std::string result;
    EXPECT_TRUE(Eventually([&] {
        std::ifstream in(ran);
        return std::getline(in, result) && !result.empty();
    }));
    // The descriptor is still open in this process here, so "closed" can only come from how the
    // child was started.
    EXPECT_EQ(result, "closed");
    ::close(leaked);
}

TEST_F(ProcessTest, ThePathIsResolvedAsEveryPathIs) {
    fs::path script = Script("Tools/MsInfo32");
    // The folder and file differ in case from those on disk and the separator is a backslash. The
    // ".ran" file is expected beside the spelling on disk, since the script derives its name from
    // the path it was started with.
    StartProgram((folder_.path() / "tools\\MSINFO32").string());
    EXPECT_TRUE(Eventually([&] { return fs::exists(script.string() + ".ran"); }));
}

TEST_F(ProcessTest, NothingOfThePathReachesAShell) {
    fs::path script = Script("prog");
    std::string marker = (folder_.path() / "injected").string();
    // The first three would create the marker if a shell saw them. The last would run the script
    // with an argument if the path were split at the space, and so leave a ".ran" file.
    const std::string paths[] = {
        script.string() + "; touch " + marker,
        script.string() + " && touch " + marker,
        "$(touch " + marker + ")",
        script.string() + " " + marker,
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        try {
            StartProgram(path);
            ADD_FAILURE() << "started";
        } catch (const Error& e) {
            // The whole text, punctuation and spaces included, is looked up as one file name, and
            // no such file exists.
            EXPECT_EQ(e.number(), kFileNotFound);
        }
    }
    // StartProgram does not wait for its program, so one started by mistake needs a moment before
    // its traces can be ruled out.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(script.string() + ".ran"));
}

TEST_F(ProcessTest, FailuresAreErrors) {
    Script("not-executable", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(folder_.path() / "folder");
    fs::path garbage = folder_.path() / "garbage";
    std::ofstream(garbage) << "\x01\x02\x03 not a program\n";
    // With the execute permission granted, this file gets past the permission check and fails only
    // because its content is no program.
    fs::permissions(garbage, fs::perms::owner_all);
    struct Case {
        std::string path;
        int number;
    };
    // The length 11 covers the 9 characters of "/bin/true", the NUL and the "x". Without it the
    // literal would end at the NUL and name a plain path.
    const Case cases[] = {
        {"", kInvalidProcedureCall},
        {std::string("/bin/true\0x", 11), kInvalidProcedureCall},
        {(folder_.path() / "missing").string(), kFileNotFound},
        {(folder_.path() / "missing/deeper").string(), kFileNotFound},
        {(folder_.path() / "not-executable").string(), kPermissionDenied},
        {(folder_.path() / "folder").string(), kPermissionDenied},
        {garbage.string(), kPathFileAccessError},  // never handed to a shell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            StartProgram(c.path);
            ADD_FAILURE() << "started";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << e.description();
            EXPECT_EQ(e.source(), "Larkspan");
        }
    }
}

}  // namespace
}  // namespace larkspan::platform
