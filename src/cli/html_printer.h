// The report as one HTML page (drawn by RenderHtmlReport from the JSON
// report), written when the last project has arrived.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/report_sink.h"

namespace larkspan::cli {

class HtmlPrinter : public ReportSink {
  public:
    explicit HtmlPrinter(std::ostream& out);
    void Project(const ProjectReport& report) override;
    void End(const ReportTotals& totals) override;

  private:
    std::ostream& out_;
    nlohmann::json document_;
};

}  // namespace larkspan::cli
