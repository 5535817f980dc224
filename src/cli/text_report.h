// The report as readable text: per project its settings and lists, then a
// table per member kind with aligned columns and a totals row, and a closing
// summary line. An error reads "error 53: File not found (forms\frmX.frm)":
// a table cell that failed shows "error", and the table is followed by the
// full text of each failure. Control characters from the files never reach
// the terminal: they are shown as "?" (a tab as a space).
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_printer.h"

namespace larkspan::cli {

// text with C0 and C1 control characters (line ends aside) and DEL as "?",
// a tab as a space.
std::string Printable(std::string_view text);

// A message line quoting paths or text from files: as Printable, and a line
// end as "?" too, so the message stays one line.
std::string PrintableLine(std::string_view text);

// "error 53: File not found (context)".
std::string ErrorLine(const Error& error, std::string_view context);

// Lays out rows of cells in aligned columns (widths in terminal columns of
// UTF-8 text); the columns flagged numeric are aligned right.
class TextTable {
  public:
    explicit TextTable(std::vector<bool> numeric) : numeric_(std::move(numeric)) {}
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    void Print(std::ostream& out, std::string_view indent) const;

  private:
    std::vector<bool> numeric_;
    std::vector<std::vector<std::string>> rows_;
};

class TextPrinter : public ReportPrinter {
  public:
    ProjectPart Render(ProjectReport report) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    bool first_ = true;
};

}  // namespace larkspan::cli
