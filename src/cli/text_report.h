// The report as readable text: per project its settings and lists, then a
// table per member kind with aligned columns and a totals row, and a closing
// summary line. An error reads "error 53: File not found (forms\frmX.frm)":
// a table cell that failed shows "error", and the table is followed by the
// full text of each failure.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_sink.h"

namespace larkspan::cli {

// "error 53: File not found (context)".
std::string ErrorLine(const Error& error, std::string_view context);

// Lays out rows of cells in aligned columns (widths in characters of UTF-8
// text); the columns flagged numeric are aligned right.
class TextTable {
  public:
    explicit TextTable(std::vector<bool> numeric) : numeric_(std::move(numeric)) {}
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    void Print(std::ostream& out, std::string_view indent) const;

  private:
    std::vector<bool> numeric_;
    std::vector<std::vector<std::string>> rows_;
};

class TextPrinter : public ReportSink {
  public:
    explicit TextPrinter(std::ostream& out) : out_(out) {}
    void Project(const ProjectReport& report) override;
    void End(const ReportTotals& totals) override;

  private:
    void Settings(const ProjectReport& report);
    void List(std::string_view title, const Outcome<std::vector<std::string>>& list,
              const std::string& context);
    void Collection(const CollectionReport& collection, const std::string& context);

    std::ostream& out_;
    bool first_ = true;
};

}  // namespace larkspan::cli
