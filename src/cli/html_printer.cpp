#include "cli/html_printer.h"

#include "cli/html_report.h"
#include "cli/json_report.h"

namespace larkspan::cli {

HtmlPrinter::HtmlPrinter(std::ostream& out) : out_(out) {
    document_["larkspan"] = std::string(kVersion);
    document_["projects"] = nlohmann::json::array();
}

void HtmlPrinter::Project(const ProjectReport& report) {
    document_["projects"].push_back(ProjectJson<nlohmann::json>(report));
}

void HtmlPrinter::End(const ReportTotals&) {
    out_ << RenderHtmlReport(document_);
}

}  // namespace larkspan::cli
