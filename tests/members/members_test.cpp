// The member objects: name property, where they look for their file, and
// that every answer is read from the file at the call.
#include "larkspan/members.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include "larkspan/collections.h"
#include "larkspan/project.h"
#include "members/current_project.h"
#include "members/member_answers.h"
#include "support/expected_values.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::CurrentProjectScope;
using testing::ErrorNumberOf;
using testing::ExpectedMember;
using testing::ExpectSameMetrics;
using testing::OfKind;
using testing::ReadExpectedValues;
using testing::SeparateAnswers;
using testing::TempDir;
using testing::ValueOf;

// Result widths: Integer methods are 16-bit, Long methods 32-bit; the form
// alone reports its Enum, Type and Declare counts as Long.
template <class T, class Expected>
constexpr bool kReturns = std::is_same_v<T, Expected>;
// decltype does not evaluate its operand, so these checks call no method and read no file. A
// changed return type stops the build instead of failing at run time.
static_assert(kReturns<decltype(ProjectForm().GetTotalEnumDeclarations()), std::int32_t>);
static_assert(kReturns<decltype(ProjectForm().GetTotalTypesDeclarations()), std::int32_t>);
static_assert(kReturns<decltype(ProjectForm().GetTotalSubDeclared()), std::int32_t>);
static_assert(kReturns<decltype(ProjectForm().GetTotalFunctionsDeclared()), std::int32_t>);
static_assert(kReturns<decltype(ProjectForm().GetTotalControls()), std::int16_t>);
static_assert(kReturns<decltype(ProjectForm().GetTotalFunctions()), std::int16_t>);
// The same method name has two widths: 16 bits here, 32 bits on the form. Code written for several
// kinds has to convert the result, as Answer does.
static_assert(kReturns<decltype(ProjectClass().GetTotalEnumDeclarations()), std::int16_t>);
static_assert(kReturns<decltype(ProjectClass().GetTotalLinesInClass()), std::int32_t>);
static_assert(kReturns<decltype(ProjectModule().GetTotalFunctionsDeclared()), std::int16_t>);
static_assert(kReturns<decltype(ProjectControl().TotalGetProperties()), std::int16_t>);
static_assert(kReturns<decltype(ProjectControl().GetTotalVariableDeclarations()), std::int32_t>);

// The four classes under one face, for tables that run over all of them.
struct Kind {
    const char* what;
    // True where the line count starts only after the file's designer block; for a module it
    // starts without looking for one.
    bool designer_header;
    std::function<std::string(const std::string& name)> path_of;       // MemberFilePath
    std::function<std::int32_t(const std::string& name)> total_lines;  // the line count method
};

template <class Member, class Setter, class Lines>
Kind KindOf(const char* what, bool designer_header, Setter set, Lines lines) {
    // Both functions make a new Member on each call, so no name or state carries over from one
    // table row to the next. They capture by copy because the parameters are gone by the time they
    // run.
    return {what, designer_header,
            [=](const std::string& name) {
                Member m;
                (m.*set)(name);
                return m.MemberFilePath();
            },
            [=](const std::string& name) {
                Member m;
                (m.*set)(name);
                // The braces refuse a narrowing conversion, so a line count method returning a
                // wider type than 32 bits would not compile here.
                return std::int32_t{(m.*lines)()};
            }};
}

// A table test that runs over kKinds covers a new member class as soon as it has a row here.
const Kind kKinds[] = {
    KindOf<ProjectForm>("form", true, &ProjectForm::SetFormName, &ProjectForm::GetTotalLinesInForm),
    KindOf<ProjectClass>("class", true, &ProjectClass::SetClassName,
                         &ProjectClass::GetTotalLinesInClass),
    KindOf<ProjectModule>("module", false, &ProjectModule::SetModuleName,
                          &ProjectModule::GetTotalLinesInModule),
    KindOf<ProjectControl>("user control", true, &ProjectControl::SetControlName,
                           &ProjectControl::GetTotalLinesInControl),
};

TEST(Members, NamePropertyIsStoredUnchanged) {
    ProjectForm form;
    ProjectClass cls;
    ProjectModule module;
    ProjectControl control;
    // A new member starts with an empty name; only the setter or its collection gives it one.
    EXPECT_EQ(form.GetFormName(), "");
    EXPECT_EQ(cls.GetClassName(), "");
    EXPECT_EQ(module.GetModuleName(), "");
    EXPECT_EQ(control.GetControlName(), "");
    // The setter neither trims nor checks: blanks, a tab and an absolute path come back as given.
    // The empty string comes last, so it also shows that a name already set can be cleared.
    for (std::string name : {"  Forms\\a.frm ", "C:\\abs\\x.cls", "\ta.bas", ""}) {
        form.SetFormName(name);
        cls.SetClassName(name);
        module.SetModuleName(name);
        control.SetControlName(name);
        EXPECT_EQ(form.GetFormName(), name);
        EXPECT_EQ(cls.GetClassName(), name);
        EXPECT_EQ(module.GetModuleName(), name);
        EXPECT_EQ(control.GetControlName(), name);
    }
}

TEST(Members, FilePathIsTheProjectDirectoryFollowedByTheName) {
    struct Case {
        std::string project;
        std::string name;
        std::string path;
    };
    // The project path is cut after its last separator, "/" or "\" alike, and the name is appended
    // as it stands. "/src/app\sub/App.vbp" with "a.cls" thus gives "/src/app\sub/a.cls". Nothing
    // is normalized: ".." and doubled slashes remain.
    const Case cases[] = {
        {"C:\\Work\\App\\App.vbp", "Forms\\frmMain.frm", "C:\\Work\\App\\Forms\\frmMain.frm"},
        {"/src/app/App.vbp", "frmMain.frm", "/src/app/frmMain.frm"},
        {"/src/app/App.vbp", "..\\shared\\modA.bas", "/src/app/..\\shared\\modA.bas"},
        {"/src/app\\sub/App.vbp", "a.cls", "/src/app\\sub/a.cls"},
        {"/src/app/App.vbp", "C:\\abs\\a.cls", "/src/app/C:\\abs\\a.cls"},  // still appended
        {"/src/app/App.vbp", "/abs/a.cls", "/src/app//abs/a.cls"},
        {"/src/app/App.vbp", " a.frm ", "/src/app/ a.frm "},
        {"/src/app/App.vbp", "", "/src/app/"},
        {"App.vbp", "a.frm", "a.frm"},  // no separator: the name alone
        {"", "a.frm", "a.frm"},         // no project on the thread
    };
    for (const auto& kind : kKinds) {
        for (const auto& c : cases) {
            // The scope lives for one row, so each project path is withdrawn before the next is
            // set. The files need not exist, since MemberFilePath only builds the text.
            CurrentProjectScope current(c.project);
            EXPECT_EQ(kind.path_of(c.name), c.path)
                << kind.what << ": " << c.project << " + " << c.name;
        }
    }
}

TEST(Members, FollowTheThreadsCurrentProjectAtEachCall) {
    TempDir dir;
    // Both projects name the same "m.bas", so only the directory of the current project decides
    // which of the two files the module reads.
    auto one = dir.Write("one/P.vbp", CrLf({"Module=m; m.bas"}));
    auto two = dir.Write("two/P.vbp", CrLf({"Module=m; m.bas"}));
    // The attribute line is not counted. The first file therefore has 1 line, and the second has
    // 3: the option, the blank line and the comment.
    dir.Write("one/m.bas", CrLf({"Attribute VB_Name = \"m\"", "Option Explicit"}));
    dir.Write("two/m.bas", CrLf({"Attribute VB_Name = \"m\"", "Option Explicit", "", "' x"}));
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    ProjectBasics first;
    ProjectBasics second;
    first.SetProjectPath(one);
    // The module comes from the first project's collection but does not hold on to that project's
    // directory, as the next checks show.
    auto module = first.ProjectModules()->Item(1);
    EXPECT_EQ(module->GetTotalLinesInModule(), 1);
    second.SetProjectPath(two);  // another object of the thread moves every member
    EXPECT_EQ(module->GetTotalLinesInModule(), 3);
    EXPECT_EQ(module->MemberFilePath(), dir.Path("two/") + "m.bas");

    int other_thread_lines = 0;
    // The current path belongs to each thread, so the scope in here sets it for the new thread
    // alone while this one stays at the second project.
    std::thread other([&] {
        CurrentProjectScope there(one);
        other_thread_lines = module->GetTotalLinesInModule();
    });
    // The join has to come before the result is read; without it the two threads would race on
    // other_thread_lines, which the lambda holds by reference.
    other.join();
    EXPECT_EQ(other_thread_lines, 1);
    EXPECT_EQ(module->GetTotalLinesInModule(), 3);  // this thread is not affected
}

TEST(Members, ReadTheFileAnewAtEachCall) {
    TempDir dir;
    // No project file is written: the members take only the directory from this path and never
    // open P.vbp here.
    CurrentProjectScope current(dir.Path("P.vbp"));
    // The second version adds two lines, the Dim and a blank one, so the totals rise from 1 to 3
    // after a header and from 4 to 6 for a module. A total remembered from the first version would
    // fail.
    const std::string versions[] = {
        CrLf({"VERSION 5.00", "Begin VB.Form f", "End", "Option Explicit"}),
        CrLf({"VERSION 5.00", "Begin VB.Form f", "End", "Option Explicit", "Dim a, b", ""}),
    };
    // A module has no designer header: its first code line is the first line.
    const std::int32_t header_totals[] = {1, 3};
    const std::int32_t module_totals[] = {4, 6};
    for (const auto& kind : kKinds) {
        // Each kind starts again by writing the first version over the second left by the kind
        // before, so the order of the table does not matter.
        for (std::size_t i = 0; i < 2; ++i) {
            dir.Write("m.txt", versions[i]);
            EXPECT_EQ(kind.total_lines("m.txt"),
                      kind.designer_header ? header_totals[i] : module_totals[i])
                << kind.what << " version " << i;
        }
    }
    // The file still holds the second version here. "Dim a, b" counts as two variables and Option
    // Explicit as none.
    ProjectForm form;
    form.SetFormName("m.txt");
    EXPECT_EQ(form.GetTotalVariableDeclarations(), 2);
    form.SetFormName("other.txt");  // the next call reads the newly named file
    EXPECT_EQ(ErrorNumberOf([&] { form.GetTotalVariableDeclarations(); }), kFileNotFound);
}

TEST(Members, AFreshMemberCannotOpenTheProjectDirectory) {
    TempDir dir;
    dir.Write("P.vbp", "Form=a.frm\r\n");
    struct Case {
        const char* what;
        std::string project;
    };
    // With an empty name the path is the directory with its trailing separator, or nothing at all.
    // Both give the access error rather than kFileNotFound.
    const Case cases[] = {
        {"project directory", dir.Path("P.vbp")},  // the directory itself
        {"no project on the thread", ""},          // an empty path
    };
    for (const auto& c : cases) {
        CurrentProjectScope current(c.project);
        for (const auto& kind : kKinds) {
            EXPECT_EQ(ErrorNumberOf([&] { kind.total_lines(""); }), kPathFileAccessError)
                << c.what << ", " << kind.what;
        }
        ProjectForm form;
        EXPECT_EQ(ErrorNumberOf([&] { form.GetVBFformName(); }), kPathFileAccessError) << c.what;
        // The scan does not throw as the single method does; it returns normally and stores the
        // error in the field, so callers must look at the outcome.
        auto scan = form.ScanAll();
        EXPECT_EQ(std::get<Error>(scan.declared_name).number(), kPathFileAccessError) << c.what;
    }
}

TEST(Members, TwoMembersWithTheSamePathAnswerAlike) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    ProjectBasics project;
    project.SetProjectPath(std::string(LARKSPAN_FIXTURES) + "/normal/Normal.vbp");
    auto forms = project.ProjectForms();
    for (int k = 1; k <= forms->CountForms(); ++k) {
        // The twin gets nothing but the name. Equal answers show that a member taken from a
        // collection carries no further state that affects them.
        ProjectForm twin;
        twin.SetFormName(forms->Item(k)->GetFormName());
        ExpectSameMetrics(SeparateAnswers(*forms->Item(k)), SeparateAnswers(twin),
                          twin.GetFormName());
    }
    // For the other kinds the first member stands for the rest, so the normal fixture must keep at
    // least one class, one module and one user control.
    auto cls = project.ProjectClasses()->Item(1);
    ProjectClass class_twin;
    class_twin.SetClassName(cls->GetClassName());
    ExpectSameMetrics(SeparateAnswers(*cls), SeparateAnswers(class_twin), cls->GetClassName());
    auto module = project.ProjectModules()->Item(1);
    ProjectModule module_twin;
    module_twin.SetModuleName(module->GetModuleName());
    ExpectSameMetrics(SeparateAnswers(*module), SeparateAnswers(module_twin),
                      module->GetModuleName());
    auto control = project.ProjectControls()->Item(1);
    ProjectControl control_twin;
    control_twin.SetControlName(control->GetControlName());
    ExpectSameMetrics(SeparateAnswers(*control), SeparateAnswers(control_twin),
                      control->GetControlName());
}

TEST(Members, AMemberOutlivesItsCollectionAndProject) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    auto project = std::make_unique<ProjectBasics>();
    project->SetProjectPath(std::string(LARKSPAN_FIXTURES) + "/normal/Normal.vbp");
    // Keys ignore letter case, so "e1" finds the first class. The collection here is only a
    // temporary; the returned pointer keeps the member itself alive.
    auto cls = project->ProjectClasses()->Item("e1");
    project.reset();  // releases the collections too
    const auto classes =
        OfKind(ReadExpectedValues(std::string(LARKSPAN_FIXTURES) + "/normal/expected.txt"),
               MemberKind::kClass);
    // Fatal because classes[0] on an empty vector would be undefined behavior.
    ASSERT_FALSE(classes.empty());
    const ExpectedMember& first_class = classes[0];
    EXPECT_EQ(cls->GetClassName(), first_class.name_property);
    // Works after the reset because the path is kept on the thread, not in the project object, and
    // the file is read only now.
    EXPECT_EQ(cls->GetTotalLinesInClass(), ValueOf(first_class.metrics.total_lines));
    EXPECT_EQ(cls->GetVBClassName(), ValueOf(first_class.metrics.declared_name));
}

// The form widens its 16-bit Enum count to a Long without changing it; the
// 32768th Enum line overflows the counter for every kind.
TEST(Members, FormEnumCountIsTheClassCountWidened) {
    TempDir dir;
    CurrentProjectScope current(dir.Path("P.vbp"));
    // Closes the designer header first, so that the enum lines lie in the code part. They have no
    // "End Enum", as each "Public Enum" line is counted by itself.
    auto file_with = [](int enums) {
        std::string text = "VERSION 5.00\r\nBegin VB.Form f\r\nEnd\r\nOption Explicit\r\n";
        for (int i = 0; i < enums; ++i) text += "Public Enum E\r\n";
        return text;
    };
    ProjectForm form;
    form.SetFormName("e.frm");
    ProjectClass cls;
    // The class reads the form's file on purpose: the extension does not matter to it, and both
    // kinds then count the very same text.
    cls.SetClassName("e.frm");
    // The values cover no enum, a few, and 32767, the most that a signed 16-bit counter can hold.
    for (int enums : {0, 3, 32767}) {
        dir.Write("e.frm", file_with(enums));
        EXPECT_EQ(form.GetTotalEnumDeclarations(), std::int32_t{cls.GetTotalEnumDeclarations()});
        EXPECT_EQ(form.GetTotalEnumDeclarations(), enums);
    }
    dir.Write("e.frm", file_with(32768));
    // The form's 32-bit result could hold 32768, yet the call fails, because the limit lies in the
    // counter and not in the return type.
    EXPECT_EQ(ErrorNumberOf([&] { form.GetTotalEnumDeclarations(); }), kOverflow);
    EXPECT_EQ(ErrorNumberOf([&] { cls.GetTotalEnumDeclarations(); }), kOverflow);
}

TEST(Members, PathsThroughSubfoldersParentsAndLetterCase) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    ProjectBasics project;
    project.SetProjectPath(std::string(LARKSPAN_FIXTURES) + "/paths/Paths.vbp");
    // The declared names of the project's first module, control and form.
    const auto expected =
        ReadExpectedValues(std::string(LARKSPAN_FIXTURES) + "/paths/expected.txt");
    // Yields the name of the first expected member of a kind. When there is none, "(none)" makes
    // the comparison fail with a readable text instead of indexing an empty vector.
    auto declared = [&](MemberKind kind) {
        const auto members = OfKind(expected, kind);
        return members.empty() ? std::string("(none)") : ValueOf(members[0].metrics.declared_name);
    };
    ProjectModule module;
    // The names are set by hand in spellings of their own; only the directory comes from the
    // project. This one goes up to the parent folder with backslashes, which must work on any
    // platform.
    module.SetModuleName("..\\shared\\modShared.bas");
    EXPECT_EQ(module.GetVBModuleName(), declared(MemberKind::kModule));
    ProjectControl control;
    // The folder is in capitals here and in small letters for the module above, so on a file
    // system that heeds letter case the lookup has to ignore it.
    control.SetControlName("..\\SHARED\\ctlbadge.CTL");
    EXPECT_EQ(control.GetVBControlName(), declared(MemberKind::kUserControl));
    ProjectForm form;
    form.SetFormName("src/FORMS\\frmlookup.frm");  // both separators
    EXPECT_EQ(form.GetVBFformName(), declared(MemberKind::kForm));
    // A lookup that forgives case and separators must still report a file that is not there rather
    // than settle for another one.
    form.SetFormName("Forms\\frmGone.frm");
    EXPECT_EQ(ErrorNumberOf([&] { form.GetVBFformName(); }), kFileNotFound);
}

}  // namespace
}  // namespace larkspan
