// The one-read scan gives exactly what the separate methods give: values
// and errors, on every member of every fixture and example project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "members/current_project.h"
#include "members/member_answers.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::AnswersOfProject;
using testing::CurrentProjectScope;
using testing::ExpectSameMetrics;

// The extension is compared exactly, so a file ending in ".VBP" is not found. A root that does not
// exist makes the iterator throw rather than give an empty list.
std::vector<std::string> ProjectFilesBelow(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".vbp")
            found.push_back(entry.path().string());
    }
    // Directory iteration has no specified order; sorting makes the order of projects, and so of
    // failure messages, the same on each run.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(FusedScan, EqualsTheSeparateMethodsOnEveryFixtureMember) {
    CurrentProjectScope restore(platform::ThreadCurrentProjectPath());
    auto projects = ProjectFilesBelow(LARKSPAN_FIXTURES);
    auto examples = ProjectFilesBelow(LARKSPAN_EXAMPLES);
    projects.insert(projects.end(), examples.begin(), examples.end());
    // Guards against passing with nothing compared: with an empty list the loop below would run no
    // check.
    ASSERT_GE(projects.size(), 5u);

    std::size_t members = 0;
    for (const auto& path : projects) {
        ProjectBasics project;
        // Must come before AnswersOfProject, since the members look for their files beside the
        // thread's current project.
        project.SetProjectPath(path);
        for (const auto& member : AnswersOfProject(project)) {
            // The separate methods are the reference here, so their answer is the one a failure
            // message prints as expected.
            ExpectSameMetrics(member.separate, member.fused, path + ": " + member.label);
            ++members;
        }
    }
    EXPECT_GE(members, 25u);  // the walk reached the fixtures' members
}

// Member files built to hit the limits: a counter's 32768th count, no
// header end, a file that ends in its attributes.
TEST(FusedScan, EqualsTheSeparateMethodsAtTheLimits) {
    // Repeats one line with CRLF endings; with a count of 0 the text is empty.
    auto repeated = [](std::string_view line, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) (text += line) += "\r\n";
        return text;
    };
    testing::TempDir dir;
    const std::string header =
        "VERSION 5.00\r\nBegin VB.Form frmBig\r\nEnd\r\n"
        "Attribute VB_Name = \"frmBig\"\r\nOption Explicit\r\n";
    // The counters tested here hold at most 32767, so 32768 matching lines are the smallest number
    // that overflows. These stand before the closing "End", because controls are counted in the
    // designer header.
    dir.Write("Controls.frm", "VERSION 5.00\r\n" + repeated("Begin VB.Label l", 32768) + "End\r\n");
    dir.Write("Menus.frm", header + repeated("  Begin VB.Menu m", 32768));
    dir.Write("Enums.frm", header + repeated("Enum E", 40000));
    dir.Write("Procedures.cls", header + repeated("Public Sub A()", 32768));
    dir.Write("Lets.cls", header + repeated("Property Let X(v)", 32768));
    dir.Write("Declares.bas",
              "Attribute VB_Name = \"m\"\r\n" + repeated("Declare Sub S Lib \"k\" ()", 32768));
    // No code line follows the attributes, so looking for the first one runs off the end of the
    // file. The last check below expects that error.
    dir.Write("Attributes.ctl", "VERSION 5.00\r\nBegin VB.UserControl c\r\nEnd\r\n" +
                                    repeated("Attribute VB_Exposed = True", 3));
    // The entries fix the indices used below: the three forms are answers 0 to 2, the classes 3
    // and 4, the module 5 and the user control 6.
    auto project =
        dir.Write("Limits.vbp",
                  "Form=Controls.frm\r\nForm=Menus.frm\r\nForm=Enums.frm\r\n"
                  "Class=a; Procedures.cls\r\nClass=b; Lets.cls\r\nModule=m; Declares.bas\r\n"
                  "UserControl=Attributes.ctl\r\n");
    // Sets the path on the thread directly; basics gets no SetProjectPath call and its collections
    // still find the project there.
    CurrentProjectScope current(project);
    ProjectBasics basics;
    auto answers = AnswersOfProject(basics);
    // Fatal because the checks below index answers 0 to 6.
    ASSERT_EQ(answers.size(), 7u);
    for (const auto& member : answers)
        ExpectSameMetrics(member.separate, member.fused, member.label);

    // The cases reach the limits they were built for.
    EXPECT_EQ(std::get<Error>(answers[0].separate.controls.value()).number(), kOverflow);
    // Here value() unwraps a metric that not all kinds have, while enums and the like are read
    // directly. If a count came back instead of an error, std::get would throw and fail the test.
    EXPECT_EQ(std::get<Error>(answers[1].separate.menus.value()).number(), kOverflow);
    EXPECT_EQ(std::get<Error>(answers[2].separate.enums).number(), kOverflow);
    EXPECT_EQ(std::get<Error>(answers[3].separate.public_procedures).number(), kOverflow);
    EXPECT_EQ(std::get<Error>(answers[4].separate.property_lets.value()).number(), kOverflow);
    EXPECT_EQ(std::get<Error>(answers[5].separate.declared_subs).number(), kOverflow);
    EXPECT_EQ(std::get<Error>(answers[6].separate.total_lines).number(), kInputPastEndOfFile);
}

}  // namespace
}  // namespace larkspan
