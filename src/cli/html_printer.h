// The report as one HTML page (drawn by RenderHtmlReport from the report
// model), written when the last project has arrived.
#pragma once

#include <vector>

#include "cli/report_printer.h"

namespace larkspan::cli {

class HtmlPrinter : public ReportPrinter {
  public:
    // The page needs every project: the model itself is handed over.
    ProjectPart Render(ProjectReport report) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    std::vector<ProjectReport> reports_;
};

}  // namespace larkspan::cli
