// Member files larger than the memory the run may have: scanned exactly in
// constant memory, or, when an answer itself cannot be held, failed alone
// with error 7 while the rest of the report is whole. Run under an address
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

// A project of a small module, a big one and a class, the big one made
// 2 GB long by NUL bytes after its text (a sparse file, no disk taken).
struct BigProject {
    TempDir dir;
    fs::path big = dir.path() / "big.bas";

    explicit BigProject(std::string_view big_text) {
        WriteFile(dir.path() / "P.vbp",
                  CrLf({"Type=Exe", "Module=small; small.bas", "Module=big; big.bas",
                        "Class=after; after.cls", "Title=\"Limited\""}));
        WriteFile(dir.path() / "small.bas", CrLf({"Attribute VB_Name = \"small\"", "Dim a", "'x"}));
        WriteFile(dir.path() / "after.cls",
                  CrLf({"VERSION 1.0 CLASS", "BEGIN", "END", "Attribute VB_Name = \"after\"",
                        "Public Sub Go()", "End Sub"}));
        WriteFile(big, std::string(big_text));
        fs::resize_file(big, std::uintmax_t{2} << 30);
    }

    // The JSON report's project, made under an address space limit of
    // 1.5 GB; status: the exit status the run must end with.
    nlohmann::ordered_json ReportUnderLimit(int status) const {
        const fs::path out = dir.path() / "report.json";
        const ShellResult run = RunShell(
            "cd '" + dir.path().string() + "' && prlimit --as=1500000000 '" + LARKSPAN_BINARY +
            "' report --format json --output '" + out.string() + "' P.vbp");
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == status)
            << run.status << " " << run.out;
        return ParseReport(ReadFile(out))["projects"][0];
    }
};

// Two gigabytes without a line end are one line, scanned in pieces in the
// memory of one buffer: every metric exact, as for the same line of three
// bytes.
TEST(LargeMember, TwoGigabytesWithoutLineEndsAreScannedExactly) {
#ifdef LARKSPAN_SANITIZED
    GTEST_SKIP() << "an address space limit does not go with a sanitizer's runtime";
#endif
    if (!CanLimitMemory()) GTEST_SKIP() << "needs prlimit and truncate";
    const BigProject project("");
    const auto big = project.ReportUnderLimit(0);
    EXPECT_EQ(big["settings"]["title"], "Limited");
    ASSERT_EQ(big["modules"].size(), 2u);
    EXPECT_EQ(big["modules"][1]["metrics"]["total_lines"], 1);
    EXPECT_EQ(big["modules"][1]["metrics"]["code_lines"], 1);
    EXPECT_EQ(big["modules"][1]["metrics"]["declared_name"], "Not Found");

    fs::resize_file(project.big, 3);
    const auto reference = project.ReportUnderLimit(0);
    EXPECT_EQ(big["modules"], reference["modules"]);
    EXPECT_EQ(big["classes"], reference["classes"]);
}

// A member whose answer, the quoted name of 2 GB, cannot be held fails
// alone, with error 7; the report is whole.
TEST(LargeMember, AnAnswerTooLargeForTheMemoryFailsThatMemberOnly) {
#ifdef LARKSPAN_SANITIZED
    GTEST_SKIP() << "an address space limit does not go with a sanitizer's runtime";
#endif
    if (!CanLimitMemory()) GTEST_SKIP() << "needs prlimit and truncate";
    const BigProject project("Attribute VB_Name = \"");
    const auto failed = project.ReportUnderLimit(1);  // errors reported
    EXPECT_EQ(failed["settings"]["title"], "Limited");
    ASSERT_EQ(failed["modules"].size(), 2u);
    const nlohmann::ordered_json out_of_memory = {{"error", 7}, {"message", "Out of memory"}};
    ASSERT_FALSE(failed["modules"][1]["metrics"].empty());
    for (const auto& [key, value] : failed["modules"][1]["metrics"].items())
        EXPECT_EQ(value, out_of_memory) << key;

    // The other members are as in a report where the big member is empty.
    fs::resize_file(project.big, 0);
    const auto reference = project.ReportUnderLimit(1);
    EXPECT_EQ(failed["modules"][0], reference["modules"][0]);
    EXPECT_EQ(failed["classes"], reference["classes"]);
    EXPECT_EQ(failed["modules"][0]["metrics"]["declared_name"], "small");
}

}  // namespace
}  // namespace larkspan::testing
