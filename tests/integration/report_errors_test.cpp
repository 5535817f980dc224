// The error count of a report, computed in one place: every kind of
// failure counts, and is one problem of its kind however many values failed
// with it, so that a report holding any makes the exit status 1 (the
// runner's totals add the problems).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/report_model.h"

namespace larkspan::cli {
namespace {

const std::string kNormal = std::string(LARKSPAN_SHARED_FIXTURES) + "/normal/Normal.vbp";

std::vector<MemberReport>& Members(ProjectReport& report, MemberKind kind) {
    for (CollectionReport& collection : report.collections)
        if (collection.kind == kind) return std::get<std::vector<MemberReport>>(collection.members);
    throw std::logic_error("no such collection");
}

std::size_t MetricsOfKind(MemberKind kind) {
    std::size_t count = 0;
    for (const MetricInfo& metric : kMetricInfo)
        if (metric.Has(kind)) ++count;
    return count;
}

TEST(ReportErrors, EveryKindOfFailureCounts) {
    const Error failure = PlatformError(kFileNotFound);
    struct Case {
        const char* what;
        std::function<void(ProjectReport&)> fail;
        std::size_t errors;
        // Whatever the number of failed values, one problem of this kind.
        ProblemKind problem;
    };
    const std::vector<Case> cases = {
        {"the project could not be read",
         [&](ProjectReport& r) { r = FailedProject(r.path, failure); }, 1, ProblemKind::kProject},
        {"a setting", [&](ProjectReport& r) { r.settings[3].value = failure; }, 1,
         ProblemKind::kSetting},
        {"the objects list", [&](ProjectReport& r) { r.objects = failure; }, 1, ProblemKind::kList},
        {"the references list", [&](ProjectReport& r) { r.references = failure; }, 1,
         ProblemKind::kList},
        {"the project's control types", [&](ProjectReport& r) { r.control_types = failure; }, 1,
         ProblemKind::kList},
        {"a collection", [&](ProjectReport& r) { r.collections[2].members = failure; }, 1,
         ProblemKind::kList},
        {"one metric of a class",
         [&](ProjectReport& r) { Members(r, MemberKind::kClass)[0].metrics.enums = failure; }, 1,
         ProblemKind::kMember},
        {"a form's list of components",
         [&](ProjectReport& r) { Members(r, MemberKind::kForm)[0].metrics.components = failure; },
         1, ProblemKind::kMember},
        {"every metric of a form (its file is gone)",
         [&](ProjectReport& r) {
             auto& member = Members(r, MemberKind::kForm)[1];
             member.metrics = ScanMember(MemberKind::kForm, "/no/such/frmGone.frm");
         },
         MetricsOfKind(MemberKind::kForm), ProblemKind::kMember},
        {"a module's procedure list alone",
         [&](ProjectReport& r) {
             Members(r, MemberKind::kModule)[0].metrics.procedure_list = failure;
         },
         1, ProblemKind::kMember},
    };
    const ProjectReport clean = AnalyseProject(kNormal);
    ASSERT_EQ(CountErrors(clean), 0u);
    ASSERT_TRUE(ProjectProblems(clean).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectReport report = clean;
        c.fail(report);
        EXPECT_EQ(CountErrors(report), c.errors);
        const std::vector<Problem> problems = ProjectProblems(report);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, c.problem);
        EXPECT_EQ(problems[0].project, kNormal);
        ReportSummary summary;
        summary.Add(TallyProject(clean));
        summary.Add(TallyProject(report));
        const ReportTotals& totals = summary.Totals();
        EXPECT_EQ(totals.problems.Total(), 1u);
        EXPECT_EQ(totals.problems.projects + totals.problems.lists + totals.problems.settings +
                      totals.problems.members,
                  1u);
        EXPECT_EQ(summary.Problems().size(), 1u);
        EXPECT_EQ(totals.projects, 2u);
    }
}

// A member's count is the sum over its metrics, and the project's the sum
// over its members.
TEST(ReportErrors, MembersAddUpToTheProject) {
    const ProjectReport report =
        AnalyseProject(std::string(LARKSPAN_SHARED_FIXTURES) + "/edge/Edge.vbp");
    std::size_t members = 0;
    for (const CollectionReport& collection : report.collections)
        for (const MemberReport& member : std::get<std::vector<MemberReport>>(collection.members))
            members += CountErrors(member);
    EXPECT_GT(members, 0u);
    EXPECT_EQ(CountErrors(report), members);
}

}  // namespace
}  // namespace larkspan::cli
