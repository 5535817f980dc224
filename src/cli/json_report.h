// The report model as JSON (docs/report-format.md):
//
//   {"larkspan": "<version>", "projects": [PROJECT...]}
//
// ProjectJson builds one PROJECT; JsonPrinter streams the whole document,
// pretty-printed, exactly as dumping the complete document would.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "cli/report_sink.h"

namespace larkspan::cli {

inline constexpr std::string_view kVersion = LARKSPAN_VERSION;

// Json is nlohmann::json or nlohmann::ordered_json (which keeps report order).
template <class Json>
Json ProjectJson(const ProjectReport& report);

template <class Json>
Json ErrorJson(const Error& error);

class JsonPrinter : public ReportSink {
  public:
    explicit JsonPrinter(std::ostream& out) : out_(out) {}
    void Begin() override;
    void Project(const ProjectReport& report) override;
    void End(const ReportTotals& totals) override;

  private:
    std::ostream& out_;
    bool first_ = true;
};

}  // namespace larkspan::cli
