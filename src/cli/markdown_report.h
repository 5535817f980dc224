// The report as Markdown, for a wiki page or a pull request: a heading per
// project with its settings, lists and member tables (pipe tables: a
// heading row, a "|---|" row, "|" inside a cell escaped), then a summary
// table of one row per project, the files in no project, the problems and
// the summary line the text report ends with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/report_printer.h"
#include "cli/spill_buffer.h"

namespace larkspan::cli {

// Text as Markdown shows it literally: the characters Markdown reads as
// markup (and "|", which would end a table cell) escaped with "\", control
// characters as "?" and line ends as spaces.
std::string MarkdownText(std::string_view text);

class MarkdownPrinter : public ReportPrinter {
  public:
    ProjectPart Render(ProjectReport&& report, ProjectPlace place) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    // The summary table's rows, drawn (as few as they may be, or many).
    SpillBuffer rows_;
};

}  // namespace larkspan::cli
