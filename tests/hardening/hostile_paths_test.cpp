// Paths that name no readable file: FIFOs, devices, folders, sockets, link
// loops, names far too long. Given as the project path or as a member path,
// each fails at once with its error (never a hang), leaves nothing open and
// changes nothing the failing call does not own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "hardening_support.h"
#include "larkspan/code_page.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/members.h"
#include "larkspan/metrics.h"
#include "larkspan/project.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::ErrorNumberOf;
using testing::OpenDescriptorCount;
using testing::TempDir;

// Makes the hostile entry below dir and returns its path relative to dir.
using MakeEntry = std::function<std::string(const TempDir& dir)>;

struct HostilePath {
    const char* name;
    MakeEntry make;
    int expected;
};

std::string MakeFifo(const TempDir& dir) {
    EXPECT_EQ(::mkfifo(dir.Path("pipe.frm").c_str(), 0644), 0);
    return "pipe.frm";
}

std::string MakeDeviceLink(const TempDir& dir) {
    EXPECT_EQ(::symlink("/dev/zero", dir.Path("zero.frm").c_str()), 0);
    return "zero.frm";
}

std::string MakeFolder(const TempDir& dir) {
    std::filesystem::create_directories(dir.Path("folder.frm"));
    return "folder.frm";
}

std::string MakeSocket(const TempDir& dir) {
    const std::string path = dir.Path("socket.frm");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the socket file stays
    return "socket.frm";
}

std::string MakeLinkLoop(const TempDir& dir) {
    EXPECT_EQ(::symlink("loop-b.frm", dir.Path("loop-a.frm").c_str()), 0);
    EXPECT_EQ(::symlink("loop-a.frm", dir.Path("loop-b.frm").c_str()), 0);
    return "loop-a.frm";
}

std::string MakeLoopOnTheWay(const TempDir& dir) {
    EXPECT_EQ(::symlink("self", dir.Path("self").c_str()), 0);
    return "self/Forms/frmMain.frm";
}

std::string MakeDanglingLink(const TempDir& dir) {
    EXPECT_EQ(::symlink("nowhere.frm", dir.Path("dangling.frm").c_str()), 0);
    return "dangling.frm";
}

std::string LongName(const TempDir&) {
    return std::string(10000, 'n');  // one name far past any limit
}

// 10,000 characters of folders that exist, ending in a file: every part is
// fine, the whole is too long to open.
std::string LongPathOfRealFolders(const TempDir& dir) {
    const std::string part(199, 'd');
    std::string relative;
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    while (relative.size() < 10000) {
        EXPECT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        relative += part + "/";
    }
    int file = ::openat(fd, "m.frm", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(::write(file, "VERSION 5.00\r\n", 14), 14);
    ::close(file);
    ::close(fd);
    return relative + "m.frm";
}

const HostilePath kHostilePaths[] = {
    {"Fifo", MakeFifo, kPathFileAccessError},
    {"DevZero", MakeDeviceLink, kPathFileAccessError},
    {"Folder", MakeFolder, kPathFileAccessError},
    {"Socket", MakeSocket, kPathFileAccessError},
    {"SymlinkLoop", MakeLinkLoop, kPathFileAccessError},
    {"SymlinkLoopOnTheWay", MakeLoopOnTheWay, kPathFileAccessError},
    {"DanglingSymlink", MakeDanglingLink, kFileNotFound},
    {"NameOf10000Characters", LongName, kPathFileAccessError},
    {"PathOf10000CharactersThroughRealFolders", LongPathOfRealFolders, kPathFileAccessError},
};

// Test names in ctest carry the case's name, not its bytes.
void PrintTo(const HostilePath& value, std::ostream* out) {
    *out << value.name;
}

class HostilePathTest : public ::testing::TestWithParam<HostilePath> {};

TEST_P(HostilePathTest, AsProjectPathFailsAndKeepsTheEarlierProject) {
    TempDir dir;
    const std::string good =
        dir.Write("Good.vbp", CrLf({"Type=Exe", "Title=\"Good\"", "Form=a.frm"}));
    const std::string hostile = dir.Path(GetParam().make(dir));
    ProjectBasics project;
    project.SetProjectPath(good);
    const int descriptors = OpenDescriptorCount();

    EXPECT_EQ(ErrorNumberOf([&] { project.SetProjectPath(hostile); }), GetParam().expected);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(project.ProjectPath(), hostile);  // the stored path is kept
    EXPECT_EQ(CurrentProjectPath(), good);
    EXPECT_EQ(project.GetProjectTitle(), "Good");
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    // ProjectType reads the stored path anew.
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectType(); }), GetParam().expected);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST_P(HostilePathTest, AsMemberPathFailsEveryMetric) {
    TempDir dir;
    const std::string relative = GetParam().make(dir);
    const std::string project_path =
        dir.Write("P.vbp", CrLf({"Type=Exe", "Form=" + relative, "Class=c; " + relative,
                                 "Module=m; " + relative, "UserControl=" + relative}));
    ProjectBasics project;
    project.SetProjectPath(project_path);
    const int expected = GetParam().expected;
    const int descriptors = OpenDescriptorCount();

    auto form = project.ProjectForms()->Item(1);
    auto cls = project.ProjectClasses()->Item(1);
    auto module = project.ProjectModules()->Item(1);
    auto control = project.ProjectControls()->Item(1);
    for (const MemberMetrics& metrics :
         {form->ScanAll(), cls->ScanAll(), module->ScanAll(), control->ScanAll()}) {
        for (int number : testing::ErrorNumbers(metrics)) {
            if (number != 0) {
                EXPECT_EQ(number, expected);
            }
        }
        EXPECT_EQ(testing::ErrorNumber(metrics.total_lines), expected);
        EXPECT_EQ(testing::ErrorNumber(metrics.declared_name), expected);
    }
    // The separate methods, one of each family.
    EXPECT_EQ(ErrorNumberOf([&] { form->GetTotalLinesInForm(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { form->GetVBFformName(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { form->GetTotalControls(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { form->GetObjectsOfForm(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { cls->TotalGetProperties(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { cls->GetTotalEventsDefined(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { module->GetTotalVariableDeclarations(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { module->GetTotalSubDeclared(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { control->GetVBControlName(); }), expected);
    EXPECT_EQ(ErrorNumberOf([&] { control->GetPrivateFunctions(); }), expected);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Hardening, HostilePathTest, ::testing::ValuesIn(kHostilePaths),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression for a reported fault: a NUL character ends a C path, so
// "Good.vbp<NUL>.txt" opened Good.vbp. A path holding NUL names no file.
TEST(NulInPath, NamesNoFile) {
    TempDir dir;
    const std::string good = dir.Write("Good.vbp", CrLf({"Type=Exe", "Title=\"Good\""}));
    const std::string with_nul = good + std::string(1, '\0') + ".txt";
    const std::string before = CurrentProjectPath();
    ProjectBasics project;
    EXPECT_EQ(ErrorNumberOf([&] { project.SetProjectPath(with_nul); }), kPathFileAccessError);
    EXPECT_EQ(CurrentProjectPath(), before);

    const std::string project_path =
        dir.Write("P.vbp", CrLf({"Type=Exe", "Form=Good.vbp" + std::string(1, '\0') + "x"}));
    project.SetProjectPath(project_path);
    auto form = project.ProjectForms()->Item(1);
    EXPECT_EQ(ErrorNumberOf([&] { form->GetTotalLinesInForm(); }), kPathFileAccessError);
}

// A member named in the bytes of the project file's code page (Windows-1252
// "\xe9"), on disk with exactly those bytes, is found: the name as decoded
// first, then as its raw bytes. A file named with the decoded text wins.
TEST(CodePageBytesInNames, MemberNamedInWindows1252IsFound) {
    for (const char* code_page : {"auto", "1252"}) {
        SetCodePage(code_page);
        TempDir dir;
        dir.Write("only\xe9.bas", CrLf({"Attribute VB_Name = \"raw\"", "Dim x"}));
        dir.Write("dossier\xe9/m.bas", CrLf({"Attribute VB_Name = \"below\""}));
        ProjectBasics project;
        project.SetProjectPath(dir.Write(
            "P.vbp", CrLf({"Type=Exe", "Module=m; only\xe9.bas", "Module=n; DOSSIER\xe9\\M.BAS"})));
        auto modules = project.ProjectModules();
        EXPECT_EQ(modules->Item(1)->GetModuleName(), "only\xc3\xa9.bas") << code_page;
        EXPECT_EQ(modules->Item(1)->GetVBModuleName(), "raw") << code_page;
        EXPECT_EQ(modules->Item(1)->GetTotalVariableDeclarations(), 1) << code_page;
        EXPECT_EQ(modules->Item(2)->GetVBModuleName(), "below") << code_page;

        dir.Write("only\xc3\xa9.bas", CrLf({"Attribute VB_Name = \"decoded\""}));
        EXPECT_EQ(modules->Item(1)->GetVBModuleName(), "decoded") << code_page;
    }
    SetCodePage("auto");
}

}  // namespace
}  // namespace larkspan
