// The HTML report: the report model drawn as one self-contained page.
//
// The page leads with its header (inputs, when, version, totals), a
// portfolio table of the projects, a table of every member and one of
// what failed, then a folded section per project: its card, inline SVG
// charts and sortable tables with every error shown where it happened. Labels come from
// the metric and settings tables, as in the text report.
//
//   std::vector<ProjectReport> reports = {AnalyseProject("legacy/Inventory.vbp")};
//   ReportSummary summary;
//   for (const ProjectReport& report : reports) summary.Add(TallyProject(report));
//   std::ofstream("report.html")
//       << larkspan::cli::RenderHtmlReport(reports, summary.Totals(), kVersion);
//
// The page loads nothing from anywhere: its one style sheet and its one
// script (src/cli/html/page.css, page.js, embedded at build time) are inline
// and pinned by a Content-Security-Policy whose hashes the build computes,
// so nothing else can run. Every text that comes from the files (titles,
// names, paths, messages) is escaped.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_model.h"
#include "cli/report_printer.h"

namespace larkspan::cli {

// What the page's header says besides the totals.
struct PageFacts {
    std::vector<std::string> inputs;  // the paths the run was given
    std::string version;
    std::string made_at;  // ISO 8601 UTC (see MadeAt)
};

// The time a page is made, "2026-12-25T01:57:06Z": SOURCE_DATE_EPOCH's
// seconds when that holds a number (so a run can be repeated byte for
// byte), else now.
std::string MadeAt(const char* source_date_epoch);

// Sections are drawn open, with their charts, on a page of at most this
// many projects.
inline constexpr std::size_t kOpenSections = 10;

// A project drawn for the page: its section, and its share of the tables
// and charts that lead the page (a summary row of the project and of each
// member, a few hundred bytes each), for HtmlReportPage::Add.
struct DrawnProject {
    std::string section;
    std::unique_ptr<ProjectShare> share;
};

// On any thread: the project at index (from 1) of the page. many: the page
// has more than kOpenSections projects (the section is folded and drawn
// without its charts).
DrawnProject DrawProject(const ProjectReport& report, int index, bool many);

// The page put together one project at a time: Add keeps a drawn project's
// share (the projects in report order), Front draws everything before the
// sections, Back everything after.
class HtmlReportPage {
  public:
    explicit HtmlReportPage(PageFacts facts);
    ~HtmlReportPage();
    HtmlReportPage(const HtmlReportPage&) = delete;
    HtmlReportPage& operator=(const HtmlReportPage&) = delete;

    // The share of the next project (drawn with index Projects() + 1).
    void Add(ProjectShare& share);
    // Draws the next project and adds its share: its section.
    std::string Section(const ProjectReport& report, bool many);
    std::size_t Projects() const;
    // `unlisted`: the member files under a directory argument that no
    // project lists (a section of their own when there are any). With a
    // sink, the tables go to it in pieces as they are drawn (memory stays
    // flat in the number of rows) and the rest is returned.
    std::string Front(const ReportTotals& totals, const std::vector<UnlistedFile>& unlisted = {},
                      const std::function<void(std::string_view)>* sink = nullptr) const;
    std::string Back() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole page at once, its inputs the reports' paths.
std::string RenderHtmlReport(const std::vector<ProjectReport>& reports, const ReportTotals& totals,
                             std::string_view version);

namespace detail {

// Text made safe for HTML text and quoted attribute values: & < > " ' are
// escaped; bytes that are not valid UTF-8, and control characters other
// than tab, LF and CR, become U+FFFD.
std::string EscapeHtml(std::string_view text);
// The same, appended to out.
void AppendEscapedHtml(std::string& out, std::string_view text);

}  // namespace detail
}  // namespace larkspan::cli
