#include "cli/html_printer.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace larkspan::cli {

HtmlPrinter::HtmlPrinter(std::vector<std::string> inputs)
    : page_(PageFacts{.inputs = std::move(inputs),
                      .version = std::string(kVersion),
                      .made_at = MadeAt(std::getenv("SOURCE_DATE_EPOCH"))}) {}

ProjectPart HtmlPrinter::Render(ProjectReport report) const {
    ProjectPart part;
    part.report = std::move(report);
    return part;
}

void HtmlPrinter::Spool(const std::string& html) {
    if (!spool_) {
        spool_.reset(std::tmpfile());
        if (!spool_) throw std::runtime_error("cannot open a temporary file for the HTML page");
    }
    if (std::fwrite(html.data(), 1, html.size(), spool_.get()) != html.size())
        throw std::runtime_error("cannot write the temporary file of the HTML page");
}

void HtmlPrinter::Project(ProjectPart& part, ReportWriter&) {
    pending_.push_back(std::move(*part.report));
    part.report.reset();
    if (pending_.size() + page_.Projects() <= kOpenSections) return;
    for (const ProjectReport& report : pending_) Spool(page_.Section(report, true));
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
    if (spool_) {
        std::FILE* file = spool_.get();
        if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0)
            throw std::runtime_error("cannot read the temporary file of the HTML page");
        std::string buffer(1 << 16, '\0');
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
            out.Write(std::string_view(buffer.data(), got));
        if (std::ferror(file))
            throw std::runtime_error("cannot read the temporary file of the HTML page");
    }
    out.Write(page_.Back());
}

}  // namespace larkspan::cli
