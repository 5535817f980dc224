#include "ui/about_dialog.h"

#include <memory>

#include "platform/dialog_host.h"
#include "ui/about_form.h"

namespace larkspan::ui {

void InstallAboutDialog() {
    platform::SetAboutDialogHandler(&ShowAboutDialog);
}

// Each thread has its own form and runs the dialog in its own message loop.
void ShowAboutDialog() {
    thread_local std::unique_ptr<AboutForm> form;
    if (!form) form = std::make_unique<AboutForm>();
    form->Show();
}

}  // namespace larkspan::ui
