/*
 * Registers a handler that, when the About dialog is asked for, loads the module, calls its entry
 * point and turns a reported failure into an Error.
 */
#include "platform/about_module.h"

#include <utility>

#include "larkspan/error.h"
#include "platform/dialog_host.h"
#include "platform/module_loader.h"

namespace larkspan::platform {

void UseAboutModule(std::string path) {
    // The path is moved into the closure because the handler runs long after this call returns.
    SetAboutDialogHandler([path = std::move(path)] {
        std::string reason;
        const auto show =
            reinterpret_cast<AboutShowFunction>(LoadModuleFunction(path, kAboutShowSymbol, reason));
        if (show == nullptr)
            throw Error(kDeviceUnavailable, std::string(kPlatformErrorSource),
                        "Device unavailable (the About dialog cannot be loaded: " + reason + ")");
        AboutFailure failure;
        if (show(&failure) != 0) throw Error(failure.number, failure.source, failure.description);
    });
}

}  // namespace larkspan::platform
