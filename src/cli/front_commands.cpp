// `larkspan about`, `register` and `unregister`: thin calls into the ui and
// automation libraries, present when the build has them.
#include "cli/commands.h"
#include "larkspan/error.h"
#include "larkspan/project.h"

namespace larkspan::cli {

RunResult RunAboutCommand(std::ostream& err) {
#if defined(LARKSPAN_HAVE_UI)
    try {
        ProjectBasics().About();
        return RunResult::kClean;
    } catch (const Error& error) {
        err << "larkspan: error " << error.number() << ": " << error.description() << '\n';
        return RunResult::kReportHasErrors;
    }
#else
    err << "larkspan: this build has no About dialog\n";
    return RunResult::kUsageError;
#endif
}

RunResult RunRegistrationCommand(bool register_server, std::ostream& out, std::ostream& err) {
    (void)register_server;
    (void)out;
    err << "larkspan: this build has no automation server\n";
    return RunResult::kUsageError;
}

}  // namespace larkspan::cli
