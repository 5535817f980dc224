// The commands of `larkspan`, each from validated options to a RunResult.
#pragma once

#include <ostream>

#include "cli/exit_status.h"
#include "cli/options.h"

namespace larkspan::cli {

class WorkerPool;

// Messages (warnings, failures) go to err, prefixed "larkspan: ". The
// report's threads are those of pool (one of options.jobs threads made for
// the run, and ended with it, when none is given).
RunResult RunReportCommand(const ReportOptions& options, std::ostream& err,
                           WorkerPool* pool = nullptr);
RunResult RunAboutCommand(std::ostream& err);
RunResult RunRegistrationCommand(bool register_server, std::ostream& out, std::ostream& err);

}  // namespace larkspan::cli
