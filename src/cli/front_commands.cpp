// `larkspan about`, `register` and `unregister`: thin calls into the About
// module and the automation library, present when the build has them.
#include "cli/commands.h"
#include "cli/text_report.h"
#include "larkspan/error.h"
#include "larkspan/project.h"
#include "platform/module_loader.h"

#if defined(LARKSPAN_HAVE_UI)
#include "platform/about_module.h"
#endif
#if defined(LARKSPAN_HAVE_AUTOMATION)
#include "automation/registration.h"
#include "platform/registry_store.h"
#endif

namespace larkspan::cli {

// The parts the program loads are found from its own folder: where they are
// installed (LARKSPAN_*_INSTALLED), else where the build put them
// (LARKSPAN_*_BUILT), so the installed program uses the installed parts.
#if defined(LARKSPAN_HAVE_UI)
namespace {
std::string AboutModulePath() {
    return platform::LocatePart(platform::ProgramDirectory(),
                                {LARKSPAN_ABOUT_MODULE_INSTALLED, LARKSPAN_ABOUT_MODULE_BUILT});
}
}  // namespace
#endif

RunResult RunAboutCommand(std::ostream& err) {
#if defined(LARKSPAN_HAVE_UI)
    try {
        platform::UseAboutModule(AboutModulePath());
        ProjectBasics().About();
        return RunResult::kClean;
    } catch (const Error& error) {
        err << "larkspan: " << PrintableLine(ErrorLine(error, "")) << '\n';
        return RunResult::kReportHasErrors;
    }
#else
    err << "larkspan: this build has no About dialog (it needs FLTK 1.3)\n";
    return RunResult::kUsageError;
#endif
}

RunResult RunRegistrationCommand(bool register_server, std::ostream& out, std::ostream& err) {
#if defined(LARKSPAN_HAVE_AUTOMATION)
    const std::string server = platform::LocatePart(
        platform::ProgramDirectory(),
        {LARKSPAN_AUTOMATION_SERVER_INSTALLED, LARKSPAN_AUTOMATION_SERVER_BUILT});
    try {
        const std::string store = platform::RegistryStore().FilePath();
        if (register_server) {
            automation::RegisterServer(server);
            out << "Registered " << server << " in " << store << '\n';
        } else {
            automation::UnregisterServer();
            out << "Removed the registration from " << store << '\n';
        }
        return RunResult::kClean;
    } catch (const Error& error) {
        err << "larkspan: " << PrintableLine(ErrorLine(error, register_server ? server : ""))
            << '\n';
        return RunResult::kReportHasErrors;
    }
#else
    (void)register_server;
    (void)out;
    err << "larkspan: this build has no automation server\n";
    return RunResult::kUsageError;
#endif
}

}  // namespace larkspan::cli
