// The report as readable text: one row per project, or (with --members) per
// project its settings and lists, then a table per member kind with aligned
// columns and a totals row; both end with the files in no project, the
// problems and a summary line. An error reads "error 53: File not found (forms\frmX.frm)":
// a table cell that failed shows "error", and the table is followed by the
// full text of each failure. Control characters from the files never reach
// the terminal: they are shown as "?" (a tab as a space).
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_printer.h"
#include "cli/spill_buffer.h"

namespace larkspan::cli {

// text with C0 and C1 control characters (line ends aside) and DEL as "?",
// a tab as a space.
std::string Printable(std::string_view text);

// A message line quoting paths or text from files: as Printable, and a line
// end as "?" too, so the message stays one line.
std::string PrintableLine(std::string_view text);

// "error 53: File not found (context)".
std::string ErrorLine(const Error& error, std::string_view context);

// A member kind's table: a heading row, one row per member (a failed
// metric reads "error"), a totals row, and below it one line per distinct
// failure of a member ("E2: error 53: File not found (forms\\frmX.frm)").
struct MemberTable {
    std::vector<bool> numeric;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> failures;
};
MemberTable MemberTableOf(const std::vector<MemberReport>& members, MemberKind kind);

// A setting's value, or its error line with context.
std::string SettingText(const Setting& setting, const std::string& context);

// Lays out rows of cells in aligned columns (widths in terminal columns of
// UTF-8 text); the columns flagged numeric are aligned right. The rows are
// kept as one text with the widest cell of each column, and set aside in a
// temporary file when long, so a table of many rows costs little memory.
class TextTable {
  public:
    explicit TextTable(std::vector<bool> numeric) : numeric_(std::move(numeric)) {}
    void AddRow(const std::vector<std::string>& cells);
    // The widest cell of each column so far.
    const std::vector<std::size_t>& Widths() const { return widths_; }
    // Prints these columns of each row, in this order (all by default).
    void Keep(std::vector<std::size_t> columns) { kept_ = std::move(columns); }
    // Shortens the cells of column in the middle ("…") so that each line,
    // printed after indent columns, fits in width columns, as far as a
    // column of at least 12 allows.
    void FitTo(std::size_t width, std::size_t indent, std::size_t column);
    void Print(std::ostream& out, std::string_view indent);
    // Hands each line (with its line end) to line.
    void Print(const std::function<void(std::string_view)>& line, std::string_view indent);

  private:
    // Each row's cells, after any shortening of FitTo.
    void ForEachRow(const std::function<void(const std::vector<std::string_view>&)>& row);
    std::vector<std::size_t> Printed() const;

    std::vector<bool> numeric_;
    std::vector<std::size_t> widths_;
    std::vector<std::size_t> kept_;
    // Each row: its number of cells, then each cell's length and bytes.
    SpillBuffer rows_;
    // Set by FitTo when the cells of a column are to be shortened.
    std::size_t fit_column_ = 0;
    std::size_t fit_room_ = 0;
};

// The text report in one of two views: by default one row per project
// (fitted to width columns when width is not 0), then the files in no
// project, the problems and the summary line; with members, each project's
// settings, lists and member tables, then the same ending.
class TextPrinter : public ReportPrinter {
  public:
    explicit TextPrinter(bool members = false, std::size_t width = 0);
    ProjectPart Render(ProjectReport&& report, ProjectPlace place) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    bool members_;
    std::size_t width_;
    bool first_ = true;
    TextTable projects_;  // the projects' rows, by default
    std::size_t project_rows_ = 0;
};

}  // namespace larkspan::cli
