// Every metric of every fixture member, asked through the member objects,
// against the values counted by hand in each fixture's expected.txt (the
// other suites read the same files; tests/fixtures/README.md tells how the
// counts come about).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "members/current_project.h"
#include "members/member_answers.h"
#include "support/expected_values.h"

namespace larkspan {
namespace {

using testing::AnswersOfProject;
using testing::CurrentProjectScope;
using testing::ExpectSameMetrics;
using testing::ReadExpectedValues;

// Each fixture project and the folder of its expected.txt.
constexpr const char* kProjects[] = {"normal/Normal.vbp", "paths/Paths.vbp", "edge/Edge.vbp",
                                     "nomembers/NoMembers.vbp"};

std::string Fixture(const std::string& relative) {
    return std::string(LARKSPAN_FIXTURES) + "/" + relative;
}

std::string ExpectedFile(const std::string& project) {
    return Fixture(project.substr(0, project.find('/')) + "/expected.txt");
}

TEST(FixtureValues, EveryMetricOfEveryFixtureMember) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const std::string project_file : kProjects) {
        const auto expected = ReadExpectedValues(ExpectedFile(project_file));
        ProjectBasics project;
        project.SetProjectPath(Fixture(project_file));
        auto answers = AnswersOfProject(project);
        ASSERT_EQ(answers.size(), expected.size()) << project_file;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            ExpectSameMetrics(expected[i].metrics, answers[i].separate,
                              project_file + ": " + answers[i].label);
        }
    }
}

TEST(FixtureValues, NamePropertiesAsTheProjectFilesWriteThem) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const std::string project_file : kProjects) {
        std::vector<std::string> expected;  // forms, classes, modules, user controls
        for (const auto& member : ReadExpectedValues(ExpectedFile(project_file)))
            expected.push_back(member.name_property);
        ProjectBasics project;
        project.SetProjectPath(Fixture(project_file));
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
        EXPECT_EQ(names, expected) << project_file;
    }
}

}  // namespace
}  // namespace larkspan
