// The report model as JSON (docs/report-format.md):
//
//   {"larkspan": "<version>", "projects": [PROJECT...], "totals": TOTALS,
//    "unlisted_files": [UNLISTED...]}
//
// ProjectJson builds one PROJECT; JsonPrinter writes the whole document,
// pretty-printed, exactly as dumping the complete document would, one
// project at a time.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/report_printer.h"

namespace larkspan::cli {

// Json is nlohmann::json or nlohmann::ordered_json (which keeps report order).
template <class Json>
Json ProjectJson(const ProjectReport& report);

template <class Json>
Json ErrorJson(const Error& error);

template <class Json>
Json TotalsJson(const ReportTotals& totals);

template <class Json>
Json UnlistedFilesJson(const std::vector<UnlistedFile>& files);

class JsonPrinter : public ReportPrinter {
  public:
    void Begin(ReportWriter& out) override;
    ProjectPart Render(ProjectReport&& report, ProjectPlace place) const override;
    std::string RenderMember(const MemberReport& member) const override;
    void Project(ProjectPart& part, ReportWriter& out) override;
    void End(const ReportSummary& summary, ReportWriter& out) override;

  private:
    bool first_ = true;
    // The text of the project written last, kept for the next part to be
    // rendered into, so that a report of large projects does not fill fresh
    // memory (page by page, from the system) for every one of them.
    mutable std::mutex spare_mutex_;
    mutable std::string spare_;
};

}  // namespace larkspan::cli
