// The connection to the display and the one lock under which the dialog's
// toolkit is used (it is not thread-safe: one dialog is up at a time in a
// process; a second thread's About waits for the first to close).
#pragma once

#include <mutex>

namespace larkspan::ui {

std::mutex& ToolkitMutex();

// Opens the display at the first call; throws larkspan::Error 68 "Device
// unavailable" at once when there is none. Call with ToolkitMutex held.
void OpenDisplay();

// The screen's logical DPI: the Xft.dpi setting when there is one, else the
// screen's own, as a whole number (96 when neither can be had).
double ScreenDpi();

}  // namespace larkspan::ui
