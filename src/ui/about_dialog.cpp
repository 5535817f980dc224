/*
 * Connects the platform's About hook to a per-thread form, and holds the toolkit mutex until the
 * modal form closes, so threads take turns.
 */
#include "ui/about_dialog.h"

#include <memory>
#include <mutex>

#include "platform/dialog_host.h"
#include "ui/about_form.h"
#include "ui/toolkit.h"

namespace larkspan::ui {

void InstallAboutDialog() {
    platform::SetAboutDialogHandler(&ShowAboutDialog);
}

void ShowAboutDialog() {
    std::lock_guard lock(ToolkitMutex());
    thread_local std::unique_ptr<AboutForm> form;
    if (!form) form = std::make_unique<AboutForm>();
    form->Show();
}

}  // namespace larkspan::ui
