// The collection properties and Refresh of ProjectBasics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "larkspan/collections.h"
#include "larkspan/project.h"
#include "members/current_project.h"
#include "project/lists.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::CurrentProjectScope;
using testing::ErrorNumberOf;
using testing::TempDir;

// Collections load from the file named by the thread's current project path, which SetProjectPath
// changes for every ProjectBasics on that thread. Each test gets its own fixture object, so the
// saved path and the folder are set up anew for each one.
class ProjectCollections : public ::testing::Test {
  protected:
    // Keeps the thread's current project path as it was before the test.
    CurrentProjectScope restore_{platform::ThreadCurrentProjectPath()};
    TempDir dir_;

    // The name is the same on each call, so a second call replaces the content under a path a
    // project already holds. Tests use this to change the file without calling SetProjectPath
    // again, which shows whether a later get reads the file or hands out what it has.
    std::string WriteProject(std::initializer_list<std::string_view> lines) {
        return dir_.Write("P.vbp", CrLf(lines));
    }
};

// The first get of each property loads it and later gets return the stored pointer. GetClassName
// gives the part after the semicolon, so "Class=c; c.cls" yields "c.cls". Item takes a position
// counted from 1 or a key, and "E1" is the key of the first member.
TEST_F(ProjectCollections, GetCreatesOnceAndKeepsTheCollection) {
    ProjectBasics project;
    project.SetProjectPath(WriteProject(
        {"Type=Exe", "Form=a.frm", "Class=c; c.cls", "Module=m; m.bas", "UserControl=u.ctl"}));
    auto forms = project.ProjectForms();
    auto classes = project.ProjectClasses();
    auto modules = project.ProjectModules();
    auto controls = project.ProjectControls();
    EXPECT_EQ(forms->CountForms(), 1);
    EXPECT_EQ(classes->Item(1)->GetClassName(), "c.cls");
    EXPECT_EQ(modules->Item("E1")->GetModuleName(), "m.bas");
    EXPECT_EQ(controls->CountControls(), 1);

    // A later get hands out the same collection, not one read anew.
    WriteProject({"Type=Exe", "Form=a.frm", "Form=b.frm"});
    EXPECT_EQ(project.ProjectForms(), forms);
    // The file now lists two forms, so a count of 1 shows that nothing was read again.
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    EXPECT_EQ(project.ProjectClasses(), classes);
    EXPECT_EQ(project.ProjectModules(), modules);
    EXPECT_EQ(project.ProjectControls(), controls);
}

TEST_F(ProjectCollections, PutStoresByReferenceAndNoneEmpties) {
    ProjectBasics project;
    project.SetProjectPath(WriteProject({"Form=a.frm", "Class=c; c.cls"}));
    // A collection made without arguments reads the thread's current project, so the path has to
    // be set before this line.
    auto own_forms = std::make_shared<FormCollection>();
    project.SetProjectForms(own_forms);
    EXPECT_EQ(project.ProjectForms(), own_forms);

    auto classes = project.ProjectClasses();
    WriteProject({"Form=a.frm", "Class=c; c.cls", "Class=d; d.cls"});
    // Null empties the property rather than storing an empty collection, so the next get loads
    // from the file, which now has two classes.
    project.SetProjectClasses(nullptr);
    auto reloaded = project.ProjectClasses();
    // Comparing addresses is sound because the test still holds the old collection: while that
    // lives, a new one cannot be placed at the same address.
    EXPECT_NE(reloaded, classes);
    EXPECT_EQ(reloaded->CountClasses(), 2);  // loaded anew from the file
    EXPECT_EQ(classes->CountClasses(), 1);   // the old one lives on with the client

    auto modules = std::make_shared<ModuleCollection>();
    project.SetProjectModules(modules);
    project.SetProjectModules(nullptr);
    EXPECT_NE(project.ProjectModules(), modules);
    auto controls = std::make_shared<ControlCollection>();
    project.SetProjectControls(controls);
    EXPECT_EQ(project.ProjectControls(), controls);
}

// The path is kept per thread, not per object. Setting b's path after a's makes Second.vbp current
// for both, so a lists "second.frm", and an object that was never given a path lists the same two
// forms.
TEST_F(ProjectCollections, GetReadsTheThreadsCurrentProject) {
    auto first = dir_.Write("First.vbp", CrLf({"Form=first.frm"}));
    auto second = dir_.Write("Second.vbp", CrLf({"Form=second.frm", "Form=more.frm"}));
    ProjectBasics a;
    ProjectBasics b;
    a.SetProjectPath(first);
    b.SetProjectPath(second);
    // A reads the project last assigned on the thread, on whichever object.
    EXPECT_EQ(a.ProjectForms()->Item(1)->GetFormName(), "second.frm");
    ProjectBasics fresh;
    EXPECT_EQ(fresh.ProjectForms()->CountForms(), 2);
}

TEST_F(ProjectCollections, FailedGetLeavesThePropertyEmpty) {
    ProjectBasics project;
    auto path = WriteProject({"Form=a.frm"});
    project.SetProjectPath(path);
    // Removing the file after the path is set makes the get itself meet the missing file. The
    // error must leave no half-made collection behind, or the last get of this test would not see
    // both forms.
    std::filesystem::remove(path);
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectForms(); }), kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectControls(); }), kFileNotFound);
    WriteProject({"Form=a.frm", "Form=b.frm"});
    EXPECT_EQ(project.ProjectForms()->CountForms(), 2);  // the next get tries again
}

// Refresh swaps in new collections and does not alter the old ones, so pointers taken before it
// stay valid and unchanged. The old four are held here, which also keeps their addresses from
// being reused and the inequality checks meaningful.
TEST_F(ProjectCollections, RefreshReplacesAllFour) {
    ProjectBasics project;
    project.SetProjectPath(WriteProject({"Form=a.frm", "Class=c; c.cls"}));
    auto forms = project.ProjectForms();
    auto classes = project.ProjectClasses();
    auto modules = project.ProjectModules();
    auto controls = project.ProjectControls();
    auto kept_member = forms->Item(1);

    WriteProject({"Form=x.frm", "Form=y.frm", "Module=m; m.bas", "UserControl=u.ctl"});
    project.Refresh();
    EXPECT_NE(project.ProjectForms(), forms);
    EXPECT_NE(project.ProjectClasses(), classes);
    EXPECT_NE(project.ProjectModules(), modules);
    EXPECT_NE(project.ProjectControls(), controls);
    EXPECT_EQ(project.ProjectForms()->Item(2)->GetFormName(), "y.frm");
    // The new file has no Class line: the result is a collection with no members, not a null
    // pointer.
    EXPECT_EQ(project.ProjectClasses()->CountClasses(), 0);
    EXPECT_EQ(project.ProjectModules()->CountModules(), 1);
    EXPECT_EQ(project.ProjectControls()->CountControls(), 1);

    // Collections and members a client kept from before keep their content.
    EXPECT_EQ(forms->CountForms(), 1);
    EXPECT_EQ(forms->Item(1), kept_member);
    EXPECT_EQ(kept_member->GetFormName(), "a.frm");
    EXPECT_EQ(classes->CountClasses(), 1);
}

TEST_F(ProjectCollections, RefreshNeedsNoProjectPathOfItsOwn) {
    WriteProject({"Form=a.frm"});
    ProjectBasics other;
    // This call is what makes P.vbp current on the thread; the object itself is not used again.
    other.SetProjectPath(dir_.Path("P.vbp"));
    ProjectBasics fresh;  // its own path never set: no -223
    fresh.Refresh();
    EXPECT_EQ(fresh.ProjectForms()->CountForms(), 1);
}

// Refresh drops the old collections before it loads new ones, so a failure does not bring them
// back. Had the old forms stayed, the get after the failure would return the same pointer with a
// count of 1 instead of a new one with 2.
TEST_F(ProjectCollections, FailingRefreshEmptiesEveryProperty) {
    ProjectBasics project;
    auto path = WriteProject({"Form=a.frm"});
    project.SetProjectPath(path);
    auto forms = project.ProjectForms();
    std::filesystem::remove(path);
    EXPECT_EQ(ErrorNumberOf([&] { project.Refresh(); }), kFileNotFound);

    // The properties were emptied: the next get loads the file as it is now.
    WriteProject({"Form=a.frm", "Form=b.frm"});
    EXPECT_NE(project.ProjectForms(), forms);
    EXPECT_EQ(project.ProjectForms()->CountForms(), 2);
    EXPECT_EQ(forms->CountForms(), 1);
}

TEST_F(ProjectCollections, RefreshFailingHalfWayKeepsTheCollectionsMadeBeforeIt) {
    std::string too_many_classes = "Form=a.frm\r\n";
    // One more than 32767, the largest signed 16-bit number, so loading the classes fails with
    // kOverflow while the single form before them loads normally.
    for (int i = 0; i < 32768; ++i) too_many_classes += "Class=c; c.cls\r\n";
    ProjectBasics project;
    // Written directly because the text already has its line ends; the name matches the one
    // WriteProject uses, so the later call replaces this file.
    project.SetProjectPath(dir_.Write("P.vbp", too_many_classes));
    EXPECT_EQ(ErrorNumberOf([&] { project.Refresh(); }), kOverflow);

    // Forms were created before the failure and stay; classes, modules and
    // controls stayed empty, so their next get reads the file as it is now.
    WriteProject(
        {"Form=a.frm", "Form=b.frm", "Class=c; c.cls", "Module=m; m.bas", "UserControl=u.ctl"});
    // The file has two forms by now; a count of 1 proves this collection dates from the failed
    // Refresh.
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    EXPECT_EQ(project.ProjectClasses()->CountClasses(), 1);
    EXPECT_EQ(project.ProjectModules()->CountModules(), 1);
    EXPECT_EQ(project.ProjectControls()->CountControls(), 1);
}

TEST_F(ProjectCollections, OnAThreadWithoutAProjectRefreshFailsToOpen) {
    int refresh_error = 0;
    int get_error = 0;
    // A new thread starts with no current project, whatever the test's own thread has set. The
    // error then differs from that of a path whose file is missing, which is kFileNotFound.
    std::thread worker([&] {
        ProjectBasics fresh;
        refresh_error = ErrorNumberOf([&] { fresh.Refresh(); });
        get_error = ErrorNumberOf([&] { fresh.ProjectModules(); });
    });
    // The results may be read only after the join, since the worker writes them through
    // references.
    worker.join();
    EXPECT_EQ(refresh_error, kPathFileAccessError);
    EXPECT_EQ(get_error, kPathFileAccessError);
}

TEST_F(ProjectCollections, CollectionOutlivesItsProject) {
    // Held by pointer so that the project can be destroyed in mid-test while the collection is
    // still in use.
    auto project = std::make_unique<ProjectBasics>();
    project->SetProjectPath(WriteProject({"Class=clsA; clsA.cls"}));
    auto classes = project->ProjectClasses();
    project.reset();
    // An assertion that stops the test, so Item is not asked for a member that is not there.
    ASSERT_EQ(classes->CountClasses(), 1);
    EXPECT_EQ(classes->Item("E1")->GetClassName(), "clsA.cls");
}

// What the report takes from the one read of a project file must be what the
// object model's own reads give, for every way of ending lines and marking
// the text.
TEST_F(ProjectCollections, TheTextReadOnceGivesWhatReadingTheFileGives) {
    const std::string cases[] = {
        "Type=Exe\r\nForm=a.frm\r\nClass=C; c.cls\r\nModule=M;m.bas\r\nUserControl=u.ctl\r\n",
        "Type=Exe\nForm=a.frm\nObject={X}#1.0#0; comctl.ocx\nForm=b.frm",  // LF, no last end
        "Type=Exe\rForm=a.frm\rReference=*\\G{0}#2.0#0#..\\x\\stdole2.tlb#OLE\r",  // lone CR
        "\xEF\xBB\xBFType=Exe\r\nModule=M; m.bas\r\n",  // a byte order mark
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "Form=a.frm\r\nForm=b.frm\r\n",  // two of them
        "Type=Exe\r\n  Form=indented.frm\r\n' Form=comment.frm\r\nFormX=odd.frm\r\n"
        "Object=  ; spaced.ocx \r\n 'Object=x; commented.ocx\r\n",
        "Form=a.frm\r\r\nClass=c.cls\r\n\r\nUserControl=u.ctl\r\nUserControl=v.ctl",
    };
    // Takes the count and name getters as member pointers, so one helper serves all four
    // collection types. Positions run from 1 to the count inclusive.
    auto names = [](const auto& collection, auto count, auto name) {
        std::vector<std::string> all;
        for (int i = 1; i <= ((*collection).*count)(); ++i)
            all.push_back(((*collection->Item(i)).*name)());
        return all;
    };
    auto items = [](const StringArray& array) {
        auto all = array.Items();
        return std::vector<std::string>(all.begin(), all.end());
    };
    for (const std::string& bytes : cases) {
        ProjectBasics project;
        project.SetProjectPath(dir_.Write("P.vbp", bytes));
        // The text is read once here and passed to the collections on the left of each comparison.
        // Those on the right are made without arguments and read the file through the current path
        // set just above, so both sides see the same bytes.
        const ProjectFileText text = project.ProjectFile();
        SCOPED_TRACE(bytes);
        EXPECT_EQ(names(std::make_shared<FormCollection>(text), &FormCollection::CountForms,
                        &ProjectForm::GetFormName),
                  names(std::make_shared<FormCollection>(), &FormCollection::CountForms,
                        &ProjectForm::GetFormName));
        EXPECT_EQ(names(std::make_shared<ClassCollection>(text), &ClassCollection::CountClasses,
                        &ProjectClass::GetClassName),
                  names(std::make_shared<ClassCollection>(), &ClassCollection::CountClasses,
                        &ProjectClass::GetClassName));
        EXPECT_EQ(names(std::make_shared<ModuleCollection>(text), &ModuleCollection::CountModules,
                        &ProjectModule::GetModuleName),
                  names(std::make_shared<ModuleCollection>(), &ModuleCollection::CountModules,
                        &ProjectModule::GetModuleName));
        EXPECT_EQ(names(std::make_shared<ControlCollection>(text),
                        &ControlCollection::CountControls, &ProjectControl::GetControlName),
                  names(std::make_shared<ControlCollection>(), &ControlCollection::CountControls,
                        &ProjectControl::GetControlName));
        EXPECT_EQ(items(project::ListProjectObjects(text)), items(project.GetProjectObjects()));
        EXPECT_EQ(items(project::ListProjectReferences(text)),
                  items(project.GetProjectReferences()));
    }
    // The cases are no empty comparisons: the first gives one of each kind.
    ProjectBasics first;
    // Two empty lists would also compare equal, so fixed counts are checked for the first case.
    first.SetProjectPath(dir_.Write("P.vbp", cases[0]));
    EXPECT_EQ(FormCollection(first.ProjectFile()).CountForms(), 1);
    EXPECT_EQ(ControlCollection(first.ProjectFile()).CountControls(), 1);
}

}  // namespace
}  // namespace larkspan
