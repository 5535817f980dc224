// A printer receives the report one project at a time, in report order.
#pragma once

#include "cli/report_model.h"

namespace larkspan::cli {

class ReportSink {
  public:
    virtual ~ReportSink() = default;
    virtual void Begin() {}
    virtual void Project(const ProjectReport& report) = 0;
    virtual void End(const ReportTotals& totals) = 0;
};

}  // namespace larkspan::cli
