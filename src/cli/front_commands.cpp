// `larkspan about`, `register` and `unregister`: thin calls into the About
// module and the automation library, present when the build has them.
#include "cli/commands.h"
#include "cli/text_report.h"
#include "larkspan/error.h"
#include "larkspan/project.h"

#if defined(LARKSPAN_HAVE_UI)
#include "cli/about_module.h"
#include "platform/dialog_host.h"
#include "platform/module_loader.h"
#endif
#if defined(LARKSPAN_HAVE_AUTOMATION)
#include "automation/registration.h"
#include "platform/registry_store.h"
#endif

namespace larkspan::cli {

#if defined(LARKSPAN_HAVE_UI)
namespace {

// Makes the module's dialog the one ProjectBasics::About shows. Throws
// error 68 when the module, beside the program, cannot be loaded.
void InstallAboutModule() {
    const std::string folder = platform::ProgramDirectory();
    std::string failure = "the program's folder is not known";
    const auto show = folder.empty()
                          ? nullptr
                          : reinterpret_cast<AboutShowFunction>(platform::LoadModuleFunction(
                                folder + "/" + LARKSPAN_ABOUT_MODULE, kAboutShowSymbol, failure));
    if (show == nullptr)
        throw Error(platform::kDeviceUnavailable, std::string(kPlatformErrorSource),
                    "Device unavailable (the About dialog cannot be loaded: " + failure + ")");
    platform::SetAboutDialogHandler([show] {
        AboutFailure failure;
        if (show(&failure) != 0) throw Error(failure.number, failure.source, failure.description);
    });
}

}  // namespace
#endif

RunResult RunAboutCommand(std::ostream& err) {
#if defined(LARKSPAN_HAVE_UI)
    try {
        InstallAboutModule();
        ProjectBasics().About();
        return RunResult::kClean;
    } catch (const Error& error) {
        err << "larkspan: " << ErrorLine(error, "") << '\n';
        return RunResult::kReportHasErrors;
    }
#else
    err << "larkspan: this build has no About dialog (it needs FLTK 1.3)\n";
    return RunResult::kUsageError;
#endif
}

RunResult RunRegistrationCommand(bool register_server, std::ostream& out, std::ostream& err) {
#if defined(LARKSPAN_HAVE_AUTOMATION)
    const std::string server = automation::BuiltServerPath();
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
        err << "larkspan: " << ErrorLine(error, register_server ? server : "") << '\n';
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
