/*
 * Checks how ProjectBasics answers from a .vbp project file and which of three sources each answer
 * comes from. SetProjectPath stores the path in the object, reads the file into the object's text
 * and, once that succeeds, makes the path the current project of the calling thread. The setting
 * getters search the stored text, ProjectType opens the object's path again, and the object and
 * reference lists read the thread's current project, whichever object set it. The tests drive
 * these sources apart with failed assignments, rewritten files, two objects and extra threads. A
 * last test covers cutting a path down to its directory.
 */
#include <gtest/gtest.h>

#include <thread>

#include "larkspan/error.h"
#include "larkspan/project.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::ErrorNumberOf;
using testing::TempDir;

// The order matters: VersionCompanyName stands before Name, and VersionFileDescription before
// Description. A search for "Name=" anywhere in the text would stop inside the longer key and give
// "Acme Ltd" instead of "InventoryApp".
const std::string kInventory = CrLf({
    "Type=Exe",
    "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\..\\WINDOWS\\SYSTEM32\\stdole2."
    "tlb#OLE Automation",
    "Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX",
    "Form=Forms\\frmMain.frm",
    "Startup=\"frmMain\"",
    "HelpFile=\"\"",
    "Title=\"Inventory\"",
    "ExeName32=\"Inventory.exe\"",
    "VersionCompanyName=\"Acme Ltd\"",
    "Name=\"InventoryApp\"",
    "MajorVer=2",
    "MinorVer=5",
    "RevisionVer=117",
    "AutoIncrementVer=0",
    "CompilationType=0",
    "OptimizationType=0",
    "MaxNumberOfThreads=1",
    "ThreadPerObject=0",
    "ThreadingModel=1",
    "VersionFileDescription=\"Stock control\"",
    "Description=\"Warehouse stock\"",
});

// GoogleTest builds a new fixture for each test, so a test may overwrite Inventory.vbp without
// changing what the others read.
class ProjectBasicsTest : public ::testing::Test {
  protected:
    void SetUp() override { inventory_ = dir_.Write("Inventory.vbp", kInventory); }
    TempDir dir_;
    std::string inventory_;
};

TEST_F(ProjectBasicsTest, ReadsEverySettingOfAProjectFile) {
    ProjectBasics project;
    project.SetProjectPath(inventory_);
    EXPECT_EQ(project.ProjectPath(), inventory_);
    EXPECT_EQ(project.ProjectText(), kInventory);
    EXPECT_EQ(project.ProjectType(), "Standard Exe");
    EXPECT_EQ(project.GetProjectTitle(), "Inventory");
    EXPECT_EQ(project.GetProjectName(), "InventoryApp");
    EXPECT_EQ(project.GetStartUp(), "frmMain");
    EXPECT_EQ(project.GetHelpFile(), "");
    EXPECT_EQ(project.GetProjectDescription(), "Warehouse stock");
    EXPECT_EQ(project.GetVersionCompanyName(), "Acme Ltd");
    EXPECT_EQ(project.GetVersionFileDescription(), "Stock control");
    // The file has no such line, yet the answer equals that of HelpFile, which is there with an
    // empty value: a caller cannot tell the two apart.
    EXPECT_EQ(project.GetVersionLegalCopyright(), "");
    EXPECT_EQ(project.GetExeName32(), "Inventory.exe");
    EXPECT_EQ(project.GetMajorVersion(), 2);
    EXPECT_EQ(project.GetMinorVersion(), 5);
    EXPECT_EQ(project.GetRevisionVersion(), 117);
    EXPECT_EQ(project.GetThreadingModel(), 1);
    EXPECT_EQ(project.GetCompatibleEXE32(), "");
    EXPECT_EQ(CurrentProjectPath(), inventory_);
}

TEST_F(ProjectBasicsTest, FreshObjectFailsThePathCheck) {
    ProjectBasics project;
    EXPECT_EQ(project.ProjectPath(), "");
    try {
        project.GetProjectTitle();
        FAIL();
    } catch (const Error& e) {
        // The literal number and texts are checked here, so changing the constant alone does not
        // go unnoticed.
        EXPECT_EQ(e.number(), -223);
        EXPECT_EQ(e.source(), "ProjectBasics DLL");
        EXPECT_EQ(e.description(), "Project Path Not Set");
    }
    EXPECT_EQ(ErrorNumberOf([&] { project.GetMajorVersion(); }), kProjectPathNotSet);
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectType(); }), kProjectPathNotSet);
}

TEST_F(ProjectBasicsTest, FailedAssignmentsKeepTheOldTextAndCurrentPath) {
    ProjectBasics project;
    const std::string missing = dir_.Path("Missing.vbp");
    EXPECT_EQ(ErrorNumberOf([&] { project.SetProjectPath(missing); }), kFileNotFound);
    EXPECT_EQ(project.ProjectPath(), missing);  // stored before the open
    EXPECT_EQ(project.GetProjectTitle(), "");   // never read a file
    // A number that cannot be found is -1, where a missing text is "".
    EXPECT_EQ(project.GetMajorVersion(), -1);
    // ProjectType opens the stored path itself, so it repeats the error of the failed assignment
    // while the getters above answer without one.
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectType(); }), kFileNotFound);

    project.SetProjectPath(inventory_);
    const std::string empty = dir_.Write("Empty.vbp", "");
    // An empty file does open; it is the read that fails. By then the path names Empty.vbp, but
    // the text and the thread's current project are still those of the inventory.
    EXPECT_EQ(ErrorNumberOf([&] { project.SetProjectPath(empty); }), kInputPastEndOfFile);
    EXPECT_EQ(CurrentProjectPath(), inventory_);
    EXPECT_EQ(project.GetProjectTitle(), "Inventory");  // answers from the old text
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectType(); }), kInputPastEndOfFile);

    EXPECT_EQ(ErrorNumberOf([&] { project.SetProjectPath(""); }), kPathFileAccessError);
    // The empty path was stored too, and the getters check the path before the text, so the
    // inventory's title is out of reach although no new text replaced it.
    EXPECT_EQ(ErrorNumberOf([&] { project.GetProjectTitle(); }), kProjectPathNotSet);
    EXPECT_EQ(CurrentProjectPath(), inventory_);
}

TEST_F(ProjectBasicsTest, ProjectTypeRereadsTheFileSettingsDoNot) {
    ProjectBasics project;
    project.SetProjectPath(inventory_);
    // Rewritten after the assignment: ProjectType sees the new Type line, while the title comes
    // from the text read before.
    dir_.Write("Inventory.vbp", "Type=OleDll\r\nTitle=\"Changed\"\r\n");
    EXPECT_EQ(project.ProjectType(), "ActiveX DLL");
    EXPECT_EQ(project.GetProjectTitle(), "Inventory");
}

TEST_F(ProjectBasicsTest, ObjectsOfOneThreadShareTheCurrentProject) {
    dir_.Write("sub/Other.vbp",
               CrLf({"Type=Control", "Title=\"Other\"", "Object={1}#1.0#0; OTHER.OCX"}));
    // Written as on Windows: backslashes, another letter case.
    const std::string other = dir_.path().string() + "\\SUB\\other.VBP";
    ProjectBasics a;
    ProjectBasics b;
    a.SetProjectPath(inventory_);
    b.SetProjectPath(other);
    EXPECT_EQ(a.GetProjectTitle(), "Inventory");
    EXPECT_EQ(a.ProjectType(), "Standard Exe");
    auto objects = a.GetProjectObjects();  // reads b's file
    // One item gives the upper bound 1: slot 0 holds the item and slot 1 is the empty trailing
    // slot.
    ASSERT_EQ(objects.UpperBound(), 1);
    EXPECT_EQ(objects.Items()[0], " OTHER.OCX");

    std::string seen_on_other_thread = "unset";
    // The current project is kept per thread: the new thread starts with none, and the path c sets
    // there must not replace the one b set here. The join comes before the checks, so the string
    // is not read while the thread may write it.
    std::thread([&] {
        seen_on_other_thread = CurrentProjectPath();
        ProjectBasics c;
        c.SetProjectPath(inventory_);
    }).join();
    EXPECT_EQ(seen_on_other_thread, "");
    // The path is kept as it was passed in, with its backslashes and letter case, not as the name
    // found on disk.
    EXPECT_EQ(CurrentProjectPath(), other);
}

TEST_F(ProjectBasicsTest, ListsWithoutAProjectFailAsTheOpenFails) {
    // A new thread is needed because earlier tests may have left a current project on this one.
    // The lists do not make the getters' path check; they fail as opening "" does.
    std::thread([] {
        ProjectBasics fresh;
        EXPECT_EQ(ErrorNumberOf([&] { fresh.GetProjectObjects(); }), kPathFileAccessError);
        EXPECT_EQ(ErrorNumberOf([&] { fresh.GetProjectReferences(); }), kPathFileAccessError);
    }).join();
}

TEST_F(ProjectBasicsTest, ListsItemsInFileOrderWithTheTrailingSlot) {
    const std::string path = dir_.Write(
        "Lists.vbp",
        CrLf({"Type=Exe", "Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX",
              "Object=*\\AOther.vbp",
              "  Object={F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0; COMDLG32.OCX  ",
              "Object={X}#1.0#0;", "object={Y}#1.0#0; lower.ocx", "'Object={Z}#1.0#0; comment.ocx",
              "ObjectX={W}#1.0#0; longer.ocx",
              "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\.."
              "\\WINDOWS\\SYSTEM32\\stdole2.tlb#OLE Automation",
              "Reference=*\\G{00000000-0000-0000-0000-000000000001}#1.0",
              "Reference=*\\AOtherProject.vbp",
              "Reference=*\\G{2}#1.0#0#C:\\Lib\\tools.tlb#Tools #1 and more",
              " Reference=*\\G{3}#1.0#0#scrrun.dll#Scripting", "Reference2=x#a\\b.tlb#d"}));
    ProjectBasics project;
    project.SetProjectPath(path);
    auto objects = project.GetProjectObjects();
    // An item is what follows the semicolon, spaces included, so "{X}#1.0#0;" gives an empty item
    // and the line without a semicolon gives none. Leading blanks before the key are allowed and
    // ObjectX counts as Object, but lower case and a leading quote do not match.
    std::vector<std::string> want_objects = {" MSCOMCTL.OCX", " COMDLG32.OCX  ", "", " longer.ocx"};
    EXPECT_EQ(std::vector<std::string>(objects.Items().begin(), objects.Items().end()),
              want_objects);
    EXPECT_EQ(objects.Elements().back(), "");
    auto references = project.GetProjectReferences();
    // The results fit taking the part between the last two # signs and cutting it after its last
    // backslash. "tools.tlb#Tools #1 and more" therefore gives "Tools ", and a line with a single
    // # gives the G{...} part. The line without any # is left out.
    std::vector<std::string> want_references = {
        "stdole2.tlb", "G{00000000-0000-0000-0000-000000000001}", "Tools ", "scrrun.dll", "b.tlb"};
    EXPECT_EQ(std::vector<std::string>(references.Items().begin(), references.Items().end()),
              want_references);
}

TEST_F(ProjectBasicsTest, AProjectWithoutListLinesGivesTheEmptySlot) {
    ProjectBasics project;
    project.SetProjectPath(dir_.Write("Bare.vbp", "Type=Exe\r\n"));
    EXPECT_EQ(project.GetProjectObjects().UpperBound(), 0);
    // An empty list still has one element, the trailing slot, so Elements is never empty here.
    EXPECT_EQ(project.GetProjectReferences().Elements(), std::vector<std::string>{""});
}

TEST_F(ProjectBasicsTest, NonAsciiTextsAreDecoded) {
    ProjectBasics project;
    // One file mixes a Windows-1252 byte (E9) with a UTF-8 pair (C3 BC). Decoding the file as a
    // whole would have to treat it all as 1252 and spoil the second name, so the choice must be
    // made for each text.
    project.SetProjectPath(dir_.Write(
        "Intl.vbp", CrLf({"Type=Exe", "Title=\"Caf\xE9\"", "VersionCompanyName=\"M\xC3\xBCller\"",
                          "Object={1}#1.0#0; Gr\xFC\xDF.ocx"})));
    EXPECT_EQ(project.GetProjectTitle(), "Caf\xC3\xA9");
    EXPECT_EQ(project.GetVersionCompanyName(), "M\xC3\xBCller");
    EXPECT_EQ(project.GetProjectObjects().Items()[0], " Gr\xC3\xBC\xC3\x9F.ocx");
}

TEST_F(ProjectBasicsTest, AMegabyteProjectFileWithSettingsAtTheEnd) {
    std::string text = "Type=OleDll\r\n";
    // Filler lines up to at least 1,048,576 bytes push the settings behind them, so a search that
    // stopped early would miss them.
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "Class=clsItem" + std::to_string(i) + "; Classes\\clsItem" + std::to_string(i) +
                ".cls\r\n";
    text += CrLf({"Title=\"Big\"", "Name=\"BigOne\"", "MajorVer=9", "MinorVer=8", "RevisionVer=7",
                  "ThreadingModel=1"});
    ProjectBasics project;
    project.SetProjectPath(dir_.Write("Big.vbp", text));
    EXPECT_EQ(project.ProjectType(), "ActiveX DLL");
    EXPECT_EQ(project.GetProjectTitle(), "Big");
    EXPECT_EQ(project.GetProjectName(), "BigOne");
    EXPECT_EQ(project.GetMajorVersion(), 9);
    EXPECT_EQ(project.GetMinorVersion(), 8);
    EXPECT_EQ(project.GetRevisionVersion(), 7);
    EXPECT_EQ(project.GetThreadingModel(), 1);
    EXPECT_EQ(project.GetHelpFile(), "");
    EXPECT_EQ(project.GetCompilationType(), -1);
}

TEST(ProjectDirectory, CutsAfterTheLastSeparator) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"C:\\vb\\app\\Inventory.vbp", "C:\\vb\\app\\"},
        {"Inventory.vbp", ""},
        {"C:\\vb\\app\\", "C:\\vb\\app\\"},
        {"/home/dev/app/Inventory.vbp", "/home/dev/app/"},
        {"checkout/vb\\app/x.vbp", "checkout/vb\\app/"},
        {"", ""},
    };
    // Either slash counts and the last one of both kinds decides; it stays in the result. Without
    // a separator the directory is "".
    for (const auto& c : cases) EXPECT_EQ(ProjectDirectory(c.path), c.directory) << c.path;
    // The result has 40001 characters, more than a signed 16-bit length could hold.
    EXPECT_EQ(ProjectDirectory(std::string(40000, 'a') + "\\b"), std::string(40000, 'a') + "\\");
}

}  // namespace
}  // namespace larkspan
