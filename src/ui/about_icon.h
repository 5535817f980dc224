// The dialog's icon: a larkspan flower spike, 32 x 32 and 16 x 16 in the
// 16-colour palette.
#pragma once

class Fl_Window;

namespace larkspan::ui {

// Gives window both icon images (call before it is shown).
void SetAboutIcon(Fl_Window& window);

}  // namespace larkspan::ui
