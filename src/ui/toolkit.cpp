/*
 * Connects FLTK to the X display and works out the DPI that scales the dialog. OpenDisplay has to
 * come before ScreenDpi, which reads fl_display; the mutex is only handed out here, and callers
 * lock it.
 */
#include "ui/toolkit.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cmath>
#include <cstdlib>
#include <string>

#include "larkspan/error.h"
#include "platform/dialog_host.h"

namespace larkspan::ui {
namespace {

Error NoDisplay(const std::string& why) {
    return Error(platform::kDeviceUnavailable, std::string(kPlatformErrorSource),
                 "Device unavailable (no display for the About dialog: " + why + ")");
}

}  // namespace

std::mutex& ToolkitMutex() {
    static std::mutex mutex;
    return mutex;
}

void OpenDisplay() {
    // An open connection is kept, so repeated calls do nothing.
    if (fl_display != nullptr) return;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') throw NoDisplay("DISPLAY is not set");
    // Opened here rather than by the toolkit, which ends the program when
    // it cannot open the display.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw NoDisplay("cannot open \"" + std::string(name) + "\"");
    fl_open_display(display);
}

double ScreenDpi() {
    if (const char* setting = XGetDefault(fl_display, "Xft", "dpi")) {
        double dpi = std::atof(setting);
        // A setting outside 24 to 960, such as the 0 that atof returns for text without a number,
        // falls through to the screen's own value.
        if (dpi >= 24 && dpi <= 960) return std::round(dpi);
    }
    float horizontal = 0, vertical = 0;
    Fl::screen_dpi(horizontal, vertical);
    if (horizontal >= 24 && horizontal <= 960) return std::round(horizontal);
    return 96;
}

}  // namespace larkspan::ui
