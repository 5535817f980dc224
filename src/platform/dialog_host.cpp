#include "platform/dialog_host.h"

#include <mutex>
#include <string>
#include <utility>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

std::mutex handler_mutex;
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetAboutDialogHandler(std::function<void()> handler) {
    std::lock_guard lock(handler_mutex);
    Handler() = std::move(handler);
}

void ShowAboutDialog() {
    std::function<void()> handler;
    {
        std::lock_guard lock(handler_mutex);
        handler = Handler();
    }
    if (!handler)
        throw Error(kDeviceUnavailable, std::string(kPlatformErrorSource),
                    "Device unavailable (this program has no user interface for the About "
                    "dialog)");
    // Called outside the lock: the dialog is modal and may run a long time.
    handler();
}

}  // namespace larkspan::platform
