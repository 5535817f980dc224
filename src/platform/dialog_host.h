// The About dialog is provided by a front (the ui library); the core only
// knows how to ask for it.
#pragma once

#include <functional>

namespace larkspan::platform {

// The error number when the dialog cannot be shown: 68 "Device unavailable",
// with a description that says why (no user interface in this program, no
// display).
inline constexpr int kDeviceUnavailable = 68;

// Installs the function that shows the About dialog modally (an empty
// function removes it).
void SetAboutDialogHandler(std::function<void()> handler);

// Shows the dialog; fails with a larkspan::Error when no front provides one
// or no display is available (number kDeviceUnavailable).
void ShowAboutDialog();

}  // namespace larkspan::platform
