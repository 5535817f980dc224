// The report as one HTML page (see HtmlReportPage). The page leads with
// tables of every project and member, so the projects' sections wait in a
// temporary file until the last project has arrived; the printer itself keeps
// only the tables' summary rows and the first few projects (how their
// sections are drawn depends on how many projects follow).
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
    ProjectPart Render(ProjectReport&& report) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    HtmlReportPage page_;
    // The first projects, until it is known whether the page has many.
    std::vector<ProjectReport> pending_;
    SpillBuffer sections_;  // of the projects after them
};

}  // namespace larkspan::cli
