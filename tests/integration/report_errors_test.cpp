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

// The path serves twice: it selects the project to analyse and is the value expected in each
// problem's project field, so the report has to keep the spelling it was given.
const std::string kNormal = std::string(LARKSPAN_SHARED_FIXTURES) + "/normal/Normal.vbp";

// Returns a reference into the report, so a case can damage a member in place. A collection whose
// members were already replaced by an error makes std::get throw, so look members up before
// overwriting the list.
std::vector<MemberReport>& Members(ProjectReport& report, MemberKind kind) {
    for (CollectionReport& collection : report.collections)
        if (collection.kind == kind) return std::get<std::vector<MemberReport>>(collection.members);
    throw std::logic_error("no such collection");
}

TEST(ReportErrors, EveryKindOfFailureCounts) {
    // The case functions capture this error by reference, so it has to outlive the table.
    const Error failure = PlatformError(kFileNotFound);
    struct Case {
        const char* what;
        std::function<void(ProjectReport&)> fail;
        // Whatever the number of failed values, one problem of this kind.
        ProblemKind problem;
    };
    const std::vector<Case> cases = {
        {"the project could not be read",
         [&](ProjectReport& r) { r = FailedProject(r.path, failure); }, ProblemKind::kProject},
        {"a setting", [&](ProjectReport& r) { r.settings[3].value = failure; },
         ProblemKind::kSetting},
        {"the objects list", [&](ProjectReport& r) { r.objects = failure; }, ProblemKind::kList},
        {"the references list", [&](ProjectReport& r) { r.references = failure; },
         ProblemKind::kList},
        {"the project's control types", [&](ProjectReport& r) { r.control_types = failure; },
         ProblemKind::kList},
        {"a collection", [&](ProjectReport& r) { r.collections[2].members = failure; },
         ProblemKind::kList},
        {"one metric of a class",
         [&](ProjectReport& r) { Members(r, MemberKind::kClass)[0].metrics.enums = failure; },
         ProblemKind::kMember},
        {"a form's list of components",
         [&](ProjectReport& r) { Members(r, MemberKind::kForm)[0].metrics.components = failure; },
         ProblemKind::kMember},
        {"every metric of a form (its file is gone)",
         [&](ProjectReport& r) {
             // Form 1 gets the result of a real scan of a path that does not exist, so its metrics
             // fail together, yet the case still expects one problem.
             auto& member = Members(r, MemberKind::kForm)[1];
             member.metrics = ScanMember(MemberKind::kForm, "/no/such/frmGone.frm");
         },
         ProblemKind::kMember},
        {"a module's procedure list alone",
         [&](ProjectReport& r) {
             // The other metrics keep their good values, so this shows that a failed procedure
             // list is enough to make the member a problem.
             Members(r, MemberKind::kModule)[0].metrics.procedure_list = failure;
         },
         ProblemKind::kMember},
    };
    const ProjectReport clean = AnalyseProject(kNormal);
    // The later counts of 1 mean something only if the starting report has no problem, so the test
    // stops here otherwise.
    ASSERT_TRUE(ProjectProblems(clean).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy; with a shared report the failures would pile up from
        // case to case.
        ProjectReport report = clean;
        c.fail(report);
        const std::vector<Problem> problems = ProjectProblems(report);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, c.problem);
        EXPECT_EQ(problems[0].project, kNormal);
        ReportSummary summary;
        // The same project is added twice, once whole and once damaged: problems are 0 + 1 = 1,
        // and projects are 2 although both have the same path.
        summary.Add(TallyProject(clean));
        summary.Add(TallyProject(report));
        const ReportTotals& totals = summary.Totals();
        EXPECT_EQ(totals.problems.Total(), 1u);
        // Adding the four counters by hand checks them against Total(): the problem must be in
        // exactly one counter, neither lost nor counted twice.
        EXPECT_EQ(totals.problems.projects + totals.problems.lists + totals.problems.settings +
                      totals.problems.members,
                  1u);
        EXPECT_EQ(summary.Problems().size(), 1u);
        EXPECT_EQ(totals.projects, 2u);
    }
}

// A member is one problem however many of its metrics failed, listed with
// the error its first failed metric gives.
TEST(ReportErrors, EachFailedMemberIsOneProblem) {
    const ProjectReport report =
        AnalyseProject(std::string(LARKSPAN_SHARED_FIXTURES) + "/edge/Edge.vbp");
    // This list is built straight from the members, in collection order and then member order.
    // Comparing it with the listed problems therefore checks their order as well as their number
    // and text.
    std::vector<std::string> failed;
    for (const CollectionReport& collection : report.collections)
        for (const MemberReport& member : std::get<std::vector<MemberReport>>(collection.members))
            if (const Error* error = MemberError(member.metrics))
                failed.push_back(member.name + ": " + error->description());
    std::vector<std::string> listed;
    for (const Problem& problem : ProjectProblems(report))
        if (problem.kind == ProblemKind::kMember)
            listed.push_back(problem.name + ": " + problem.error.description());
    // Two empty lists would be equal, so the fixture must contain at least one failed member for
    // the comparison to prove anything.
    EXPECT_FALSE(failed.empty());
    EXPECT_EQ(listed, failed);
}

}  // namespace
}  // namespace larkspan::cli
