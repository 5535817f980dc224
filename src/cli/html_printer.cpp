#include "cli/html_printer.h"

#include <utility>

#include "cli/html_report.h"

namespace larkspan::cli {

ProjectPart HtmlPrinter::Render(ProjectReport report) const {
    ProjectPart part;
    part.report = std::move(report);
    return part;
}

void HtmlPrinter::Project(ProjectPart& part, ReportWriter&) {
    reports_.push_back(std::move(*part.report));
}

void HtmlPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    out.Write(RenderHtmlReport(reports_, summary.Totals(), kVersion));
}

}  // namespace larkspan::cli
