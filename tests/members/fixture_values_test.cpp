// Every metric of every fixture member, asked through the member objects,
// against values counted by hand (tests/fixtures/README.md shows the same
// table with notes on how the counts come about).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "members/current_project.h"
#include "members/member_answers.h"

namespace larkspan {
namespace {

using testing::AnswersOfProject;
using testing::Count;
using testing::CurrentProjectScope;
using testing::ExpectSameMetrics;
using Name = Outcome<std::string>;
using Components = Outcome<StringArray>;

Error Err(int number) {
    return PlatformError(number);
}

StringArray Objects(std::initializer_list<const char*> items) {
    StringArray array;
    for (const char* item : items) array.Append(item);
    return array;
}

MemberMetrics Form(Name name, Count total, Count comments, Count blanks, Count variables, Count pub,
                   Count priv, Count enums, Count types, Count dsubs, Count dfunctions,
                   Count controls, Count menus, Components components) {
    MemberMetrics m;
    m.kind = MemberKind::kForm;
    m.declared_name = std::move(name);
    m.total_lines = total;
    m.comment_lines = comments;
    m.blank_lines = blanks;
    m.variables = variables;
    m.public_procedures = pub;
    m.private_procedures = priv;
    m.enums = enums;
    m.types = types;
    m.declared_subs = dsubs;
    m.declared_functions = dfunctions;
    m.controls = controls;
    m.menus = menus;
    m.components = std::move(components);
    return m;
}

MemberMetrics ClassLike(MemberKind kind, Name name, Count total, Count comments, Count blanks,
                        Count variables, Count pub, Count priv, Count gets, Count lets, Count enums,
                        Count types, Count events, Count dsubs, Count dfunctions) {
    MemberMetrics m;
    m.kind = kind;
    m.declared_name = std::move(name);
    m.total_lines = total;
    m.comment_lines = comments;
    m.blank_lines = blanks;
    m.variables = variables;
    m.public_procedures = pub;
    m.private_procedures = priv;
    m.property_gets = gets;
    m.property_lets = lets;
    m.enums = enums;
    m.types = types;
    m.events = events;
    m.declared_subs = dsubs;
    m.declared_functions = dfunctions;
    return m;
}

template <class... Counts>
MemberMetrics Class(Name name, Counts... counts) {
    return ClassLike(MemberKind::kClass, std::move(name), counts...);
}

template <class... Counts>
MemberMetrics Control(Name name, Counts... counts) {
    return ClassLike(MemberKind::kUserControl, std::move(name), counts...);
}

MemberMetrics Module(Name name, Count total, Count comments, Count blanks, Count variables,
                     Count pub, Count priv, Count enums, Count dsubs, Count dfunctions) {
    MemberMetrics m;
    m.kind = MemberKind::kModule;
    m.declared_name = std::move(name);
    m.total_lines = total;
    m.comment_lines = comments;
    m.blank_lines = blanks;
    m.variables = variables;
    m.public_procedures = pub;
    m.private_procedures = priv;
    m.enums = enums;
    m.declared_subs = dsubs;
    m.declared_functions = dfunctions;
    return m;
}

struct ProjectCase {
    const char* project;                 // below the fixtures folder
    std::vector<MemberMetrics> members;  // forms, classes, modules, user controls
};

TEST(FixtureValues, EveryMetricOfEveryFixtureMember) {
    const auto missing = Err(kFileNotFound);
    const auto past_end = Err(kInputPastEndOfFile);
    const ProjectCase cases[] = {
        {"normal/Normal.vbp",
         {
             //   name        total com blank vars pub priv enum type dsub dfunc ctrl menu
             Form("frmMain", 23, 2, 5, 5, 1, 3, 0, 0, 0, 1, 9, 3,
                  Objects({"MSCOMCTL.OCX", "COMDLG32.OCX"})),
             Form("frmAbout", 5, 0, 1, 0, 0, 1, 0, 0, 0, 0, 2, 0, Objects({})),
             //    name        total com blank vars pub priv get let enum type event dsub dfunc
             Class("clsOrder", 59, 1, 13, 6, 2, 3, 2, 2, 1, 1, 2, 1, 1),
             //     name       total com blank vars pub priv enum dsub dfunc
             Module("modMain", 34, 2, 7, 6, 3, 1, 1, 1, 1),
             Control("ctlDial", 19, 0, 5, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0),
         }},
        {"paths/Paths.vbp",
         {
             Form("frmLookup", 5, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, Objects({})),
             Form(missing, missing, missing, missing, missing, missing, missing, missing, missing,
                  missing, missing, missing, missing, missing),
             Class("clsCache", 6, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0),
             Module("modShared", 7, 0, 1, 0, 1, 0, 0, 0, 0),
             Control("ctlBadge", 3, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),
         }},
        {"edge/Edge.vbp",
         {
             Form("frmNoEnd", past_end, past_end, past_end, past_end, 1, 0, 0, 0, 0, 0, 1, 1,
                  Objects({})),
             Form(past_end, past_end, past_end, past_end, past_end, 0, 0, 0, 0, 0, 0, -1, 0,
                  Objects({})),
             Form("mdiMain", 4, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, Objects({"MSCOMCTL.OCX"})),
             Class("clsQuoted", 10, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0),
             Class("clsBare", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
             Module("modOnly", past_end, past_end, past_end, past_end, 0, 0, 0, 0, 0),
             Control("Not Found", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0),
         }},
        {"nomembers/NoMembers.vbp", {}},
    };
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const auto& c : cases) {
        ProjectBasics project;
        project.SetProjectPath(std::string(LARKSPAN_FIXTURES) + "/" + c.project);
        auto answers = AnswersOfProject(project);
        ASSERT_EQ(answers.size(), c.members.size()) << c.project;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            ExpectSameMetrics(c.members[i], answers[i].separate,
                              std::string(c.project) + ": " + answers[i].label);
        }
    }
}

TEST(FixtureValues, NamePropertiesAsTheProjectFilesWriteThem) {
    struct Case {
        const char* project;
        std::vector<std::string> names;  // forms, classes, modules, user controls
    };
    const Case cases[] = {
        {"normal/Normal.vbp",
         {"Forms\\frmMain.frm", "Forms\\frmAbout.frm", "Classes\\clsOrder.cls",
          "Modules\\modMain.bas", "Controls\\ctlDial.ctl"}},
        {"paths/Paths.vbp",
         {"SRC\\forms\\FRMLOOKUP.FRM", "Forms\\frmGone.frm", "Classes\\ClsCache.CLS",
          "..\\shared\\modShared.bas", "..\\Shared\\CTLBADGE.ctl"}},
        {"edge/Edge.vbp",
         {"frmNoEnd.frm", "frmEmpty.frm", "frmMdi.frm", "clsQuoted.cls", "clsBare.cls",
          "modOnly.bas", "ctlNoName.ctl"}},
    };
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const auto& c : cases) {
        ProjectBasics project;
        project.SetProjectPath(std::string(LARKSPAN_FIXTURES) + "/" + c.project);
        std::vector<std::string> names;
        auto forms = project.ProjectForms();
        for (int k = 1; k <= forms->CountForms(); ++k)
            names.push_back(forms->Item(k)->GetFormName());
        auto classes = project.ProjectClasses();
        for (int k = 1; k <= classes->CountClasses(); ++k)
            names.push_back(classes->Item(k)->GetClassName());
        auto modules = project.ProjectModules();
        for (int k = 1; k <= modules->CountModules(); ++k)
            names.push_back(modules->Item(k)->GetModuleName());
        auto controls = project.ProjectControls();
        for (int k = 1; k <= controls->CountControls(); ++k)
            names.push_back(controls->Item(k)->GetControlName());
        EXPECT_EQ(names, c.names) << c.project;
    }
}

}  // namespace
}  // namespace larkspan
