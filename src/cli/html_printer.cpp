/*
 * Collects an HTML report whose leading tables need every project before the first section can be
 * written. Render draws a project on its own and changes nothing in the printer. Project then adds
 * the summary rows to the page and sets the section aside, and End writes front, sections and back
 * in that order.
 */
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

ProjectPart HtmlPrinter::Render(ProjectReport&& report, ProjectPlace place) const {
    // Places count from 0, the page's anchors from 1.
    DrawnProject drawn =
        DrawProject(report, static_cast<int>(place.index + 1), place.count > kOpenSections);
    ProjectPart part;
    part.text = std::move(drawn.section);
    part.share = std::move(drawn.share);
    return part;
}

void HtmlPrinter::Project(ProjectPart& part, ReportWriter&) {
    // Both appends follow the order of the calls, so tables and sections list the projects alike.
    page_.Add(*part.share);
    sections_.Append(part.text);
}

void HtmlPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    const std::function<void(std::string_view)> write = [&out](std::string_view bytes) {
        out.Write(bytes);
    };
    out.Write(page_.Front(summary.Totals(), summary.UnlistedFiles(), &write));
    sections_.ForEach(write);
    out.Write(page_.Back());
}

}  // namespace larkspan::cli
