// The commands of `larkspan`, each from validated options to a RunResult.
#pragma once

#include <ostream>

#include "cli/exit_status.h"
#include "cli/options.h"

namespace larkspan::cli {

// Messages (warnings, failures) go to err, prefixed "larkspan: ".
RunResult RunReportCommand(const ReportOptions& options, std::ostream& err);
RunResult RunAboutCommand(std::ostream& err);
RunResult RunRegistrationCommand(bool register_server, std::ostream& out, std::ostream& err);

}  // namespace larkspan::cli
