// The report as one HTML page (see HtmlReportPage). The page leads with
// tables of every project and member, so the projects' sections, drawn on
// the workers with their summary rows, wait in a temporary file until the
// last project has arrived; the printer itself keeps only the tables'
// summary rows (how a section is drawn depends on how many projects the
// page has, which the report tells with each project).
#pragma once

#include <string>
#include <vector>

#include "cli/html_report.h"
#include "cli/report_printer.h"
#include "cli/spill_buffer.h"

namespace larkspan::cli {

class HtmlPrinter : public ReportPrinter {
  public:
    explicit HtmlPrinter(std::vector<std::string> inputs);
    ProjectPart Render(ProjectReport&& report, ProjectPlace place) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    HtmlReportPage page_;
    SpillBuffer sections_;
};

}  // namespace larkspan::cli
