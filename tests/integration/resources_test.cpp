// What a run costs the system: no more threads than the system grants (and
// the same report with fewer), and each folder read once for letter-case
// lookups within one report, however many paths in it are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "command_runner.h"
#include "platform/path_resolver.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

bool CanRunAsAnotherUser() {
    return geteuid() == 0 &&
           std::system("setpriv --version >/dev/null 2>&1 && prlimit --version >/dev/null 2>&1") ==
               0;
}

TEST(Resources, WorkersAreAsManyAsTheSystemGrants) {
    if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root, setpriv and prlimit";
    const CommandResult reference =
        RunLarkspan({"report", "--format", "json", "--jobs", "1", "tree"});
    ASSERT_EQ(reference.status, 1) << reference.err;  // the tree holds errors
    TempDir dir;
    // A user id no process has, so the process limit counts this run alone:
    // with 1 the run gets no thread beside its own, with 2 one worker. (The
    // leak checker of a sanitizer build needs a thread of its own at exit.)
    const std::string user = std::to_string(61000 + getpid() % 4000);
    for (const char* limit : {"1", "2", "3"}) {
        for (const char* jobs : {"--jobs 40", ""}) {
            const std::string command =
                "cd '" + FixturesDir().string() +
                "' && ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=" + limit + ":" + limit +
                " setpriv --reuid=" + user + " --regid=" + user + " --clear-groups '" +
                LARKSPAN_BINARY + "' report --format json " + jobs + " tree > '" +
                (dir.path() / "out").string() + "' 2> '" + (dir.path() / "err").string() + "'";
            const int status = std::system(command.c_str());
            const std::string what = std::string("process limit ") + limit + " " + jobs;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << what << ": " << status;
            EXPECT_EQ(ReadFile(dir.path() / "err"), "") << what;
            EXPECT_TRUE(ReadFile(dir.path() / "out") == reference.out) << what;
        }
    }
}

TEST(Resources, AReportReadsEachFolderOnceWhileTheLibraryLooksAfresh) {
    TempDir dir;
    const fs::path folder = dir.path() / "d";
    for (int i = 0; i < 1000; ++i) WriteFile(folder / ("file" + std::to_string(i) + ".txt"), "");
    std::string group = "VBGROUP 5.0\r\n";
    for (int i = 0; i < 2000; ++i) group += "Project=d/Missing" + std::to_string(i) + ".vbp\r\n";
    WriteFile(dir.path() / "All.vbg", group);
    std::string project = "Type=Exe\r\n";
    for (int i = 0; i < 100; ++i)
        project += "Module=m" + std::to_string(i) + "; missing" + std::to_string(i) + ".bas\r\n";
    WriteFile(folder / "P.vbp", project);

    const std::string missing = (folder / "missing.vbp").string();
    std::uint64_t before = platform::FolderListingsRead();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform::ResolvePath(missing), missing);
    EXPECT_EQ(platform::FolderListingsRead() - before, 3u) << "outside a report nothing is kept";

    cli::ReportOptions options;
    options.format = cli::ReportFormat::kJson;
    options.paths = {(dir.path() / "All.vbg").string(), (folder / "P.vbp").string()};
    options.output = (dir.path() / "report.json").string();
    options.jobs = 4;
    options.quiet = true;
    std::ostringstream err;
    before = platform::FolderListingsRead();
    EXPECT_EQ(cli::RunReportCommand(options, err), cli::RunResult::kReportHasErrors) << err.str();
    EXPECT_EQ(platform::FolderListingsRead() - before, 1u)
        << "2,000 missing projects and 100 missing members in one folder: one read of it";
    const auto report = ParseReport(ReadFile(dir.path() / "report.json"));
    ASSERT_EQ(report["projects"].size(), 2001u);
    EXPECT_EQ(report["projects"][0]["error"]["error"], 53);
    const auto& modules = report["projects"][2000]["modules"];
    ASSERT_EQ(modules.size(), 100u);
    EXPECT_EQ(modules[99]["metrics"]["total_lines"]["error"], 53);

    before = platform::FolderListingsRead();
    EXPECT_EQ(platform::ResolvePath(missing), missing);
    EXPECT_EQ(platform::FolderListingsRead() - before, 1u) << "after the report, afresh again";
}

}  // namespace
}  // namespace larkspan::testing
