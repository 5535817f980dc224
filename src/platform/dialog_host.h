// The About dialog is provided by a front (the ui library); the core only
// knows how to ask for it.
#pragma once

#include <functional>

namespace larkspan::platform {

// Installs the function that shows the About dialog modally.
void SetAboutDialogHandler(std::function<void()> handler);

// Shows the dialog; fails with a larkspan::Error when no front provides one
// or no display is available.
void ShowAboutDialog();

}  // namespace larkspan::platform
