// The real SysInfoHost: starts programs through the platform layer and shows
// the dialog's message box.
#pragma once

#include "ui/sys_info.h"

namespace larkspan::ui {

class DesktopHost : public SysInfoHost {
  public:
    void StartProgram(const std::string& command) override;
    void ShowMessage(std::string_view text) override;  // needs the toolkit held
};

}  // namespace larkspan::ui
