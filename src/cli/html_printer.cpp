#include "cli/html_printer.h"

#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

namespace larkspan::cli {

HtmlPrinter::HtmlPrinter(std::vector<std::string> inputs)
    : page_(PageFacts{.inputs = std::move(inputs),
                      .version = std::string(kVersion),
                      .made_at = MadeAt(std::getenv("SOURCE_DATE_EPOCH"))}) {}

ProjectPart HtmlPrinter::Render(ProjectReport&& report) const {
    ProjectPart part;
    part.report = std::move(report);
    return part;
}

void HtmlPrinter::Project(ProjectPart& part, ReportWriter&) {
    pending_.push_back(std::move(*part.report));
    part.report.reset();
    if (pending_.size() + page_.Projects() <= kOpenSections) return;
    for (const ProjectReport& report : pending_) sections_.Append(page_.Section(report, true));
    pending_.clear();
}

void HtmlPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    // A page of few projects: their sections are drawn first, so that the
    // tables before them know every project.
    std::vector<std::string> sections;
    for (const ProjectReport& report : pending_) sections.push_back(page_.Section(report, false));
    const std::function<void(std::string_view)> write = [&out](std::string_view bytes) {
        out.Write(bytes);
    };
    out.Write(page_.Front(summary.Totals(), summary.UnlistedFiles(), &write));
    for (const std::string& section : sections) out.Write(section);
    sections_.ForEach(write);
    out.Write(page_.Back());
}

}  // namespace larkspan::cli
