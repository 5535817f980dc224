/*
 * Turns one project's report, or one file in no project, into a row of text cells. Both row
 * functions sum member metrics in a LineFigures and let AddFigures write the same four cells from
 * it, so the two tables agree on where "-" stands. Cells meet their headings by position alone, so
 * the order of the pushes has to follow the column tables in the header.
 */
#include "cli/report_views.h"

#include <cstdio>

namespace larkspan::cli {
namespace {

// Gives kMetricInfo.size() for an unknown key, which the static_assert below turns into a build
// error.
constexpr std::size_t ColumnOf(std::string_view key) {
    for (std::size_t i = 0; i < kMetricInfo.size(); ++i)
        if (kMetricInfo[i].key == key) return i;
    return kMetricInfo.size();
}

constexpr std::size_t kLines = analysis::MetricOfRole(analysis::MetricRole::kLines);
constexpr std::size_t kComments = analysis::MetricOfRole(analysis::MetricRole::kCommentLines);
constexpr std::size_t kBlanks = analysis::MetricOfRole(analysis::MetricRole::kBlankLines);
constexpr std::size_t kCode = ColumnOf("code_lines");
static_assert(kCode < kMetricInfo.size(), "the metric table has a code_lines row");

// The line figures of members whose lines could be counted.
struct LineFigures {
    std::int64_t lines = 0;
    std::int64_t code = 0;
    std::int64_t comments = 0;
    std::int64_t blanks = 0;
    bool counted = false;

    void Add(const MemberMetrics& metrics) {
        const std::int32_t* total = CountOf(Metric(metrics, kLines));
        if (total == nullptr) return;  // a member that failed adds nothing
        counted = true;
        lines += *total;
        // Each of these counts may be missing by itself: it is then skipped, while the member's
        // lines still enter the total that the shares are based on.
        for (auto [column, sum] : {std::pair{kCode, &code}, std::pair{kComments, &comments},
                                   std::pair{kBlanks, &blanks}})
            if (const std::int32_t* count = CountOf(Metric(metrics, column))) *sum += *count;
    }
};

void AddFigures(std::vector<std::string>& cells, const LineFigures& figures) {
    // A counted member with zero lines passes this test; Share then gives "-" for both shares.
    if (!figures.counted) {
        cells.insert(cells.end(), 4, "-");
        return;
    }
    cells.push_back(Thousands(figures.lines));
    cells.push_back(Thousands(figures.code));
    cells.push_back(Share(figures.comments, figures.lines));
    cells.push_back(Share(figures.blanks, figures.lines));
}

}  // namespace

std::string Share(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return "-";
    char text[32];
    // Share(1, 3) gives "33.3"; each share is rounded by itself.
    std::snprintf(text, sizeof text, "%.1f",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

std::vector<std::string> ProjectRow(const ProjectReport& report) {
    std::vector<std::string> cells = {report.path};
    // Stays "-" unless the first setting holds a plain string; later settings are not looked at.
    std::string type = "-";
    if (!report.settings.empty())
        if (const auto* value = std::get_if<SettingValue>(&report.settings.front().value))
            if (const auto* text = std::get_if<std::string>(value)) type = *text;
    cells.push_back(type);
    std::size_t members = 0;
    LineFigures figures;
    for (const CollectionReport& collection : report.collections) {
        const auto* list = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (list == nullptr) continue;
        // Members whose lines could not be counted are included here, though Add leaves them out
        // of the figures.
        members += list->size();
        for (const MemberReport& member : *list) figures.Add(member.metrics);
    }
    cells.push_back(report.open_error ? "-" : Thousands(static_cast<std::int64_t>(members)));
    AddFigures(cells, figures);
    cells.push_back(Thousands(static_cast<std::int64_t>(ProjectProblems(report).size())));
    return cells;
}

std::vector<std::string> UnlistedRow(const UnlistedFile& file) {
    std::vector<std::string> cells = {file.path, std::string(KindOf(file.metrics.kind).one)};
    LineFigures figures;
    figures.Add(file.metrics);
    AddFigures(cells, figures);
    return cells;
}

}  // namespace larkspan::cli
