// The report as CSV (RFC 4180, CR LF line ends): a header row, then one row
// per member. A metric the kind lacks is empty, a failed metric reads "E53"
// (and the row's error column names each distinct error as "E53 File not
// found"), components are joined with ";". A project, setting, list or collection
// that failed is one row of kind "project" (or the collection's kind) with
// the error in the last column as "E53 File not found"; for a setting or a
// list the name column says which one failed. A member file of the report's
// folders that no project lists follows as a member row with an empty
// project and key, its path as the name.
//
// --level procedure: one row per procedure of every member that could be
// read (project, kind, key, member, then the procedure's fields);
// --level control-type: one row per project and control type (project,
// type, count). Neither has rows for failures or for member files no
// project lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/report_printer.h"

namespace larkspan::cli {

// One field, quoted when it holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view text);

class CsvPrinter : public ReportPrinter {
  public:
    explicit CsvPrinter(CsvLevel level = CsvLevel::kMember) : level_(level) {}
    void Begin(ReportWriter& out) override;
    ProjectPart Render(ProjectReport&& report, ProjectPlace place) const override;
    void Project(ProjectPart& part, ReportWriter& out) override { out.Write(part.text); }
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    CsvLevel level_;
};

}  // namespace larkspan::cli
