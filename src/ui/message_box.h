// A message box with an OK button and no caption of its own (the window
// shows the program's name, "Larkspan"); returns when it is closed.
#pragma once

#include <string_view>

namespace larkspan::ui {

inline constexpr std::string_view kMessageBoxTitle = "Larkspan";

// Call with ToolkitMutex held and the display open.
void ShowMessageBox(std::string_view text);

}  // namespace larkspan::ui
