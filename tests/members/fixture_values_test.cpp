// Every setting and list of every fixture project and every metric of its
// members, asked through the objects, against the values counted by hand
// in each fixture's expected.txt (the other suites read the same files;
// tests/fixtures/README.md tells how the counts come about).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "members/current_project.h"
#include "members/member_answers.h"
#include "project/setting_table.h"
#include "support/expected_values.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::AnswersOfProject;
using testing::CurrentProjectScope;
using testing::ExpectSameMetrics;
using testing::ReadExpectedProject;
using testing::ReadExpectedValues;
using testing::TempDir;

// Each fixture project and the folder of its expected.txt.
constexpr const char* kProjects[] = {"normal/Normal.vbp", "paths/Paths.vbp", "edge/Edge.vbp",
                                     "nomembers/NoMembers.vbp"};

// Joins with a plain "/", so the names in kProjects are relative and begin with the fixture's
// folder; ExpectedFile cuts them at that first slash.
std::string Fixture(const std::string& relative) {
    return std::string(LARKSPAN_FIXTURES) + "/" + relative;
}

// Takes the text before the first slash as the folder: "normal/Normal.vbp" gives "normal" and so
// "normal/expected.txt" below the fixtures. A name without a slash would be used whole as the
// folder, because find then yields npos.
std::string ExpectedFile(const std::string& project) {
    return Fixture(project.substr(0, project.find('/')) + "/expected.txt");
}

TEST(FixtureValues, EveryMetricOfEveryFixtureMember) {
    // Handing the scope the path already in force changes nothing on entry. It is here for its
    // destructor, which undoes what the SetProjectPath calls in the loop leave on the thread.
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const std::string project_file : kProjects) {
        const auto expected = ReadExpectedValues(ExpectedFile(project_file));
        ProjectBasics project;
        project.SetProjectPath(Fixture(project_file));
        auto answers = AnswersOfProject(project);
        // Fatal on purpose: the loop below indexes expected by the position in answers, so a
        // shorter expected list would be read past its end.
        ASSERT_EQ(answers.size(), expected.size()) << project_file;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // Members are paired by position, not by name. The blocks in expected.txt must
            // therefore stand in the order AnswersOfProject uses: forms, classes, modules, user
            // controls.
            ExpectSameMetrics(expected[i].metrics, answers[i].separate,
                              project_file + ": " + answers[i].label);
        }
    }
}

TEST(FixtureValues, EverySettingAndListOfEveryFixtureProject) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const std::string project_file : kProjects) {
        const auto expected = ReadExpectedProject(ExpectedFile(project_file));
        ProjectBasics project;
        project.SetProjectPath(Fixture(project_file));
        // The table drives the test, so a row added to kSettings is checked here without further
        // code, but then needs its key in each expected.txt. The row's type decides which of its
        // two member pointers is called.
        for (const project::SettingRow& row : project::kSettings) {
            SCOPED_TRACE(project_file + ": " + std::string(row.key));
            if (row.type == project::SettingType::kText)
                EXPECT_EQ((project.*row.text)(), expected.Setting(row.key));
            else
                EXPECT_EQ((project.*row.number)(), expected.NumberSetting(row.key));
        }
        // Copies a list into a vector of strings, so that EXPECT_EQ compares length, order and
        // text with the expected vector and prints both when they differ.
        auto items = [](const StringArray& list) {
            return std::vector<std::string>(list.Items().begin(), list.Items().end());
        };
        EXPECT_EQ(items(project.GetProjectObjects()), expected.objects) << project_file;
        EXPECT_EQ(items(project.GetProjectReferences()), expected.references) << project_file;
    }
}

TEST(FixtureValues, NamePropertiesAsTheProjectFilesWriteThem) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    for (const std::string project_file : kProjects) {
        std::vector<std::string> expected;  // forms, classes, modules, user controls
        for (const auto& member : ReadExpectedValues(ExpectedFile(project_file)))
            expected.push_back(member.name_property);
        // A fresh object for each project file, so nothing held by the object for one project can
        // reach the next.
        ProjectBasics project;
        project.SetProjectPath(Fixture(project_file));
        std::vector<std::string> names;
        // Positions run from 1 to the count inclusive. The four loops append in the same order as
        // the blocks of expected.txt; swapping two of them would break the comparison at the end.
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
        // Comparing whole vectors also catches a missing, extra or misplaced member, which a
        // comparison name by name could pass over.
        EXPECT_EQ(names, expected) << project_file;
    }
}

// The reader refuses what would leave a value unchecked or misread.
TEST(FixtureValues, TheReaderRejectsWhatItCannotCheck) {
    // Builds a complete [project] block from kSettings, text settings empty and numbers -1, so the
    // block stays valid when the table grows.
    std::string project = "[project]\n";
    for (const project::SettingRow& row : project::kSettings)
        project +=
            std::string(row.key) + (row.type == project::SettingType::kText ? "=\n" : "=-1\n");
    const std::string lists = "objects=\nreferences=\n";
    const std::string module =
        "[module a.bas]\ndeclared_name=a\ntotal_lines=1\ncomment_lines=0\nblank_lines=0\n"
        "variables=0\npublic_procedures=0\nprivate_procedures=0\nenums=0\ndeclared_subs=0\n"
        "declared_functions=0\n";
    // Works on its own copy of the text. When from does not occur, find yields npos and replace
    // throws std::out_of_range, so a case cannot quietly run on an unchanged, valid text.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    TempDir dir;
    // Shows first that the unbroken pieces are accepted and give one member. Without this, a
    // mistake in the shared text could make each case below throw for the wrong reason.
    ASSERT_EQ(ReadExpectedValues(dir.Write("good.txt", project + lists + module)).size(), 1u);
    // Each text breaks the good one in one way. Order matters where a line is appended:
    // "title=again" directly after project lands in the [project] block, while "controls=1" after
    // module lands in the module's block. The number 40000 is past 32767, the largest signed
    // 16-bit value.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no [project] block", module},
        {"a member before the project", module + project + lists},
        {"two [project] blocks", project + lists + project + lists},
        {"an unknown setting", project + lists + "titel=x\n"},
        {"a setting left out", replaced(project, "threading_model=-1\n", "") + lists},
        {"a list left out", project + "objects=\n"},
        {"a number setting that is no number",
         replaced(project, "major_version=-1", "major_version=one") + lists},
        {"a number beyond 16 bits",
         replaced(project, "major_version=-1", "major_version=40000") + lists},
        {"a setting twice", project + "title=again\n" + lists},
        {"an unknown member key", project + lists + module + "property_getz=1\n"},
        {"a member key the kind has not", project + lists + module + "controls=1\n"},
        {"a block without a name", project + lists + "[form]\n"},
    };
    // Only std::runtime_error or a type derived from it passes; another exception type, or none,
    // fails with the case's description.
    for (const auto& c : cases)
        EXPECT_THROW(ReadExpectedValues(dir.Write("bad.txt", c.text)), std::runtime_error)
            << c.what;
}

}  // namespace
}  // namespace larkspan
