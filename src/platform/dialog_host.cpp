#include "platform/dialog_host.h"

#include <mutex>
#include <utility>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetAboutDialogHandler(std::function<void()> handler) {
    std::lock_guard lock(HandlerMutex());
    Handler() = std::move(handler);
}

void ShowAboutDialog() {
    std::function<void()> handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    if (!handler)
        throw Error(kPathFileAccessError, std::string(kPlatformErrorSource),
                    "The About dialog is not available in this build");
    handler();
}

}  // namespace larkspan::platform
