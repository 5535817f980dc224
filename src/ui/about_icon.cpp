/*
 * Converts the two XPM pictures to RGB images once and gives a window both sizes.
 */
#include "ui/about_icon.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include "ui/about_icon_images.h"

namespace larkspan::ui {

void SetAboutIcon(Fl_Window& window) {
    static const Fl_Pixmap large(kAboutIcon32);
    static const Fl_Pixmap small(kAboutIcon16);
    // Static like the pixmaps they are made from, so later calls reuse them.
    static const Fl_RGB_Image large_rgb(&large);
    static const Fl_RGB_Image small_rgb(&small);
    const Fl_RGB_Image* images[] = {&large_rgb, &small_rgb};
    window.icons(images, 2);
}

}  // namespace larkspan::ui
