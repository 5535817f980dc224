// Many threads at once, each with its own projects: every thread's answers
// equal the answers of a single thread, and the CurrentProjectPath of one
// thread never shows in another.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/project.h"
#include "object_walk.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::TempDir;
using testing::WalkProject;

constexpr int kThreads = 16;
constexpr int kRounds = 20;
constexpr int kAssignments = 2000;

const char* const kSharedProjects[] = {
    LARKSPAN_FIXTURES "/normal/Normal.vbp", LARKSPAN_FIXTURES "/paths/Paths.vbp",
    LARKSPAN_FIXTURES "/edge/Edge.vbp", LARKSPAN_FIXTURES "/nomembers/NoMembers.vbp",
    LARKSPAN_EXAMPLES "/Inventory.vbp"};

// A project of the thread's own: its title, its member count and its line
// counts differ from every other thread's, so an answer read from another
// thread's project shows.
std::string OwnProject(const TempDir& dir, int thread) {
    const std::string folder = "t" + std::to_string(thread) + "/";
    std::vector<std::string> lines{"Type=Exe", "Title=\"Thread " + std::to_string(thread) + "\"",
                                   "MajorVer=" + std::to_string(thread)};
    for (int i = 0; i <= thread; ++i) {
        std::string body = "Attribute VB_Name = \"mod" + std::to_string(i) + "\"\r\n";
        for (int k = 0; k < thread + i; ++k) body += "Dim v" + std::to_string(k) + "\r\n";
        dir.Write(folder + "mod" + std::to_string(i) + ".bas", body);
        lines.push_back("Module=mod" + std::to_string(i) + "; mod" + std::to_string(i) + ".bas");
    }
    return dir.Write(
        folder + "Own.vbp", CrLf({}) + [&] {
            std::string text;
            for (const auto& line : lines) text += line + "\r\n";
            return text;
        }());
}

TEST(Threads, EachThreadAnswersAsASingleThreadDoes) {
    TempDir dir;
    std::vector<std::string> own(kThreads);
    for (int t = 0; t < kThreads; ++t) own[t] = OwnProject(dir, t);

    // The single-threaded answers, on a thread of their own so this one
    // stays untouched.
    std::vector<std::string> shared_expected(std::size(kSharedProjects));
    std::vector<std::string> own_expected(kThreads);
    std::thread([&] {
        for (std::size_t p = 0; p < std::size(kSharedProjects); ++p)
            shared_expected[p] = WalkProject(kSharedProjects[p]);
        for (int t = 0; t < kThreads; ++t) own_expected[t] = WalkProject(own[t]);
    }).join();
    ASSERT_NE(own_expected[1], own_expected[2]);

    std::vector<std::vector<std::string>> faults(kThreads);
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!start) std::this_thread::yield();
            const std::size_t shared = static_cast<std::size_t>(t) % std::size(kSharedProjects);
            for (int round = 0; round < kRounds; ++round) {
                // Alternate the thread's two projects, so its CurrentProjectPath
                // changes all the time while the other threads change theirs.
                const bool use_own = (round + t) % 2 == 0;
                const std::string& path = use_own ? own[t] : kSharedProjects[shared];
                const std::string answers = WalkProject(path);
                if (answers != (use_own ? own_expected[t] : shared_expected[shared]))
                    faults[t].push_back("round " + std::to_string(round) + " on " + path + ":\n" +
                                        answers);
                if (CurrentProjectPath() != path)
                    faults[t].push_back("CurrentProjectPath " + CurrentProjectPath() +
                                        ", expected " + path);
            }
        });
    }
    start = true;
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (const auto& fault : faults[t]) ADD_FAILURE() << "thread " << t << ": " << fault;
}

// A thread that never assigns a path sees none, however many other threads
// assign theirs meanwhile: its collections fail as with no project.
TEST(Threads, CurrentProjectPathNeverLeaksIntoAnotherThread) {
    std::atomic<bool> done{false};
    std::atomic<int> assignments{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads - 1; ++t) {
        writers.emplace_back([&, t] {
            ProjectBasics project;
            for (int round = 0; round < kAssignments; ++round) {
                project.SetProjectPath(kSharedProjects[(t + round) % std::size(kSharedProjects)]);
                ++assignments;
            }
        });
    }
    std::vector<std::string> seen;
    std::vector<int> collection_errors;
    std::thread observer([&] {
        while (!done) {
            if (!CurrentProjectPath().empty()) seen.push_back(CurrentProjectPath());
            try {
                FormCollection forms;
                collection_errors.push_back(0);
            } catch (const Error& error) {
                collection_errors.push_back(error.number());
            }
            ProjectBasics fresh;
            try {
                fresh.GetProjectTitle();
                collection_errors.push_back(0);
            } catch (const Error& error) {
                collection_errors.push_back(error.number());
            }
        }
    });
    for (auto& writer : writers) writer.join();
    done = true;
    observer.join();
    EXPECT_EQ(assignments, (kThreads - 1) * kAssignments);
    EXPECT_TRUE(seen.empty()) << seen.front();
    ASSERT_FALSE(collection_errors.empty());
    for (std::size_t i = 0; i < collection_errors.size(); ++i)
        EXPECT_EQ(collection_errors[i], i % 2 == 0 ? kPathFileAccessError : kProjectPathNotSet);
}

}  // namespace
}  // namespace larkspan
