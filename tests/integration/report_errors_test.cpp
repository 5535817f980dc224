// The error count of a report, computed in one place: every kind of
// failure counts, so that a report holding any makes the exit status 1
// (the runner's totals add these counts).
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
    };
    const std::vector<Case> cases = {
        {"the project could not be read",
         [&](ProjectReport& r) { r = FailedProject(r.path, failure); }, 1},
        {"a setting", [&](ProjectReport& r) { r.settings[3].value = failure; }, 1},
        {"the objects list", [&](ProjectReport& r) { r.objects = failure; }, 1},
        {"the references list", [&](ProjectReport& r) { r.references = failure; }, 1},
        {"the project's control types", [&](ProjectReport& r) { r.control_types = failure; }, 1},
        {"a collection", [&](ProjectReport& r) { r.collections[2].members = failure; }, 1},
        {"one metric of a class",
         [&](ProjectReport& r) { Members(r, MemberKind::kClass)[0].metrics.enums = failure; }, 1},
        {"a form's list of components",
         [&](ProjectReport& r) { Members(r, MemberKind::kForm)[0].metrics.components = failure; },
         1},
        {"every metric of a form (its file is gone)",
         [&](ProjectReport& r) {
             auto& member = Members(r, MemberKind::kForm)[1];
             member.metrics = ScanMember(MemberKind::kForm, "/no/such/frmGone.frm");
         },
         MetricsOfKind(MemberKind::kForm)},
        {"a module's procedure list alone",
         [&](ProjectReport& r) {
             Members(r, MemberKind::kModule)[0].metrics.procedure_list = failure;
         },
         1},
    };
    const ProjectReport clean = AnalyseProject(kNormal);
    ASSERT_EQ(CountErrors(clean), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectReport report = clean;
        c.fail(report);
        EXPECT_EQ(CountErrors(report), c.errors);
        ReportTotals totals;
        totals.Add(clean);
        totals.Add(report);
        EXPECT_EQ(totals.errors, c.errors);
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
