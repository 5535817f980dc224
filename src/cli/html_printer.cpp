#include "cli/html_printer.h"

#include <utility>

#include "cli/html_report.h"
#include "cli/json_report.h"

namespace larkspan::cli {

HtmlPrinter::HtmlPrinter() {
    document_["larkspan"] = std::string(kVersion);
    document_["projects"] = nlohmann::json::array();
}

ProjectPart HtmlPrinter::Render(ProjectReport report) const {
    ProjectPart part;
    part.report = std::move(report);
    return part;
}

void HtmlPrinter::Project(ProjectPart& part, ReportWriter&) {
    document_["projects"].push_back(ProjectJson<nlohmann::json>(*part.report));
}

void HtmlPrinter::End(const ReportTotals&, ReportWriter& out) {
    out.Write(RenderHtmlReport(document_));
}

}  // namespace larkspan::cli
