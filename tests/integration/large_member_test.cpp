// A member file too large for the memory the run may have: it fails alone,
// with error 7, and the rest of the report is whole. Run under an address
// space limit, so only in builds without sanitizers (their runtimes reserve
// more address space than the limit allows).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "command_runner.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

bool CanLimitMemory() {
    return RunShell("prlimit --version >/dev/null 2>&1 && truncate --version >/dev/null 2>&1")
               .status == 0;
}

TEST(LargeMember, TwoGigabytesWithoutLineEndsFailThatMemberOnly) {
#ifdef LARKSPAN_SANITIZED
    GTEST_SKIP() << "an address space limit does not go with a sanitizer's runtime";
#endif
    if (!CanLimitMemory()) GTEST_SKIP() << "needs prlimit and truncate";
    TempDir dir;
    WriteFile(dir.path() / "P.vbp",
              CrLf({"Type=Exe", "Module=small; small.bas", "Module=big; big.bas",
                    "Class=after; after.cls", "Title=\"Limited\""}));
    WriteFile(dir.path() / "small.bas", CrLf({"Attribute VB_Name = \"small\"", "Dim a", "'x"}));
    WriteFile(dir.path() / "after.cls",
              CrLf({"VERSION 1.0 CLASS", "BEGIN", "END", "Attribute VB_Name = \"after\"",
                    "Public Sub Go()", "End Sub"}));
    // Two gigabytes of NUL bytes, none of them a line end, taking no disk.
    const fs::path big = dir.path() / "big.bas";
    ASSERT_EQ(RunShell("truncate -s 2G '" + big.string() + "'").status, 0);

    const auto report_under_limit = [&] {
        const fs::path out = dir.path() / "report.json";
        const ShellResult run = RunShell(
            "cd '" + dir.path().string() + "' && prlimit --as=1500000000 '" + LARKSPAN_BINARY +
            "' report --format json --output '" + out.string() + "' P.vbp");
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1)  // errors reported
            << run.status << " " << run.out;
        return ParseReport(ReadFile(out))["projects"][0];
    };
    const auto project = report_under_limit();
    EXPECT_EQ(project["settings"]["title"], "Limited");
    ASSERT_EQ(project["modules"].size(), 2u);
    const nlohmann::ordered_json out_of_memory = {{"error", 7}, {"message", "Out of memory"}};
    ASSERT_FALSE(project["modules"][1]["metrics"].empty());
    for (const auto& [key, value] : project["modules"][1]["metrics"].items())
        EXPECT_EQ(value, out_of_memory) << key;

    // The other members are as in a report where the big member is empty.
    fs::resize_file(big, 0);
    const auto reference = report_under_limit();
    EXPECT_EQ(project["modules"][0], reference["modules"][0]);
    EXPECT_EQ(project["classes"], reference["classes"]);
    EXPECT_EQ(project["modules"][0]["metrics"]["declared_name"], "small");
}

}  // namespace
}  // namespace larkspan::testing
