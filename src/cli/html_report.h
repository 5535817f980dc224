// The HTML report: the report model drawn as one self-contained page.
//
// RenderHtmlReport takes the projects' reports and the run's totals and
// returns a complete HTML document: an overview card per project, inline
// SVG charts, a portfolio view when there are several projects, and
// sortable tables with every error shown where it happened. Labels come from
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

#include <string>
#include <string_view>
#include <vector>

#include "cli/report_model.h"

namespace larkspan::cli {

std::string RenderHtmlReport(const std::vector<ProjectReport>& reports, const ReportTotals& totals,
                             std::string_view version);

namespace detail {

// Text made safe for HTML text and quoted attribute values: & < > " ' are
// escaped; bytes that are not valid UTF-8, and control characters other
// than tab, LF and CR, become U+FFFD.
std::string EscapeHtml(std::string_view text);

}  // namespace detail
}  // namespace larkspan::cli
