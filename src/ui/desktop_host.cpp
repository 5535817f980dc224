/*
 * Forwards the dialog's two desktop actions to the platform layer and the FLTK message box.
 */
#include "ui/desktop_host.h"

#include "platform/process.h"
#include "ui/message_box.h"

namespace larkspan::ui {

void DesktopHost::StartProgram(const std::string& command) {
    platform::StartProgram(command);
}

void DesktopHost::ShowMessage(std::string_view text) {
    ShowMessageBox(text);
}

}  // namespace larkspan::ui
