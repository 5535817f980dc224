// The About dialog for fronts: install it once, and ProjectBasics::About
// (platform::ShowAboutDialog) shows frmAbout.
//
//   larkspan::ui::InstallAboutDialog();
//   larkspan::ProjectBasics().About();  // modal; returns when closed
#pragma once

namespace larkspan::ui {

// Makes this dialog the one platform::ShowAboutDialog shows.
void InstallAboutDialog();

// About on the calling thread: its form, created at the thread's first
// call, shown modally. One dialog is up at a time in a process; another
// thread's About waits for it. Throws larkspan::Error 68 "Device
// unavailable" at once when there is no display.
void ShowAboutDialog();

}  // namespace larkspan::ui
