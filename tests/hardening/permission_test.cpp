// Files and folders the caller may not read give error 70 and leave nothing
// open. CI runs as root, for whom every file is readable, so the answers
// come from a probe program run as the unprivileged user "nobody".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "hardening_support.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::TempDir;

constexpr std::string_view kModule = "Attribute VB_Name = \"m\"\r\nDim a\r\nDim b\r\n";

// Runs the probe on project_path as an unprivileged user; the probe is
// copied into dir first, so that user can run it whatever the build
// folder's permissions.
testing::ProgramResult RunProbe(const TempDir& dir, const std::string& project_path) {
    std::string probe = dir.Path("hardening_probe");
    std::filesystem::copy_file(LARKSPAN_HARDENING_PROBE, probe);
    ::chmod(probe.c_str(), 0755);
    std::string command = testing::ShellQuote(probe) + " " + testing::ShellQuote(project_path);
    if (::geteuid() == 0)
        command = "setpriv --reuid=nobody --regid=nogroup --clear-groups " + command;
    return testing::RunProgram(command + " 2>&1");
}

bool CanDropPrivileges() {
    return ::geteuid() != 0 || testing::RunProgram("setpriv --version >/dev/null 2>&1").status == 0;
}

struct PermissionCase {
    const char* name;
    // Lays out the project below dir (which everybody may enter) and
    // returns the project path.
    std::string (*layout)(const TempDir& dir);
    const char* expected;  // the probe's output
};

std::string UnreadableProjectFile(const TempDir& dir) {
    std::string path = dir.Write("P.vbp", CrLf({"Type=Exe", "Module=m; m.bas"}));
    ::chmod(path.c_str(), 0000);
    return path;
}

std::string ProjectInAFolderWithoutSearchRight(const TempDir& dir) {
    std::string path = dir.Write("closed/P.vbp", CrLf({"Type=Exe"}));
    ::chmod(dir.Path("closed").c_str(), 0600);
    return path;
}

std::string UnreadableMemberFile(const TempDir& dir) {
    ::chmod(dir.Write("m.bas", kModule).c_str(), 0000);
    ::chmod(dir.Write("f.frm", "VERSION 5.00\r\nEnd\r\nDim a\r\n").c_str(), 0200);
    return dir.Write("P.vbp", CrLf({"Type=Exe", "Form=f.frm", "Module=m; m.bas"}));
}

std::string MemberInAFolderWithoutSearchRight(const TempDir& dir) {
    dir.Write("closed/m.bas", kModule);
    ::chmod(dir.Path("closed").c_str(), 0600);
    return dir.Write("P.vbp", CrLf({"Type=Exe", "Module=m; closed\\m.bas"}));
}

// A folder that may be entered but not listed: an exact name still opens
// (only a letter-case search needs the listing).
std::string MemberInAFolderThatCannotBeListed(const TempDir& dir) {
    dir.Write("hidden/m.bas", kModule);
    dir.Write("hidden/Other.bas", kModule);
    ::chmod(dir.Path("hidden").c_str(), 0711);
    return dir.Write("P.vbp",
                     CrLf({"Type=Exe", "Module=m; hidden\\m.bas", "Module=o; hidden\\other.bas"}));
}

const PermissionCase kPermissionCases[] = {
    {"UnreadableProjectFile", UnreadableProjectFile, "project E70\ndescriptors-left 0\n"},
    {"ProjectInAFolderWithoutSearchRight", ProjectInAFolderWithoutSearchRight,
     "project E70\ndescriptors-left 0\n"},
    {"UnreadableMemberFiles", UnreadableMemberFile,
     "project ok\nform 1 fused=E70 separate=E70\nmodule 1 fused=E70 separate=E70\n"
     "descriptors-left 0\n"},
    {"MemberInAFolderWithoutSearchRight", MemberInAFolderWithoutSearchRight,
     "project ok\nmodule 1 fused=E70 separate=E70\ndescriptors-left 0\n"},
    {"MemberInAFolderThatCannotBeListed", MemberInAFolderThatCannotBeListed,
     "project ok\nmodule 1 fused=2 separate=2\nmodule 2 fused=E53 separate=E53\n"
     "descriptors-left 0\n"},
};

// Test names in ctest carry the case's name, not its bytes.
void PrintTo(const PermissionCase& value, std::ostream* out) {
    *out << value.name;
}

class PermissionTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTest, ProbeAsUnprivilegedUser) {
    if (!CanDropPrivileges()) GTEST_SKIP() << "setpriv is not installed";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string project_path = GetParam().layout(dir);
    const auto result = RunProbe(dir, project_path);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Hardening, PermissionTest, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
