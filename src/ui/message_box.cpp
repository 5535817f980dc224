/*
 * Builds a fixed-size modal window around a wrapped text and an OK button, centres it in the work
 * area and runs FLTK's event loop until the window is hidden. The button, Enter and Esc each just
 * hide the window, which ends the loop. Sizes are computed from the measured text before the
 * window is created.
 */
#include "ui/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "ui/about_layout.h"
#include "ui/dialog_fonts.h"
#include "ui/dialog_widgets.h"
#include "ui/toolkit.h"

namespace larkspan::ui {
namespace {

// Enter and Esc close the box, as its OK button does.
class MessageWindow : public Fl_Double_Window {
  public:
    using Fl_Double_Window::Fl_Double_Window;
    DialogButton* ok = nullptr;

    int handle(int event) override {
        // FLTK offers a key press that no widget used again as a shortcut, so both events are
        // checked.
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape) {
                hide();
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }
};

}  // namespace

void ShowMessageBox(std::string_view text) {
    const DialogFonts& fonts = LoadDialogFonts();
    double dpi = ScreenDpi();
    int font_size = layout::PointsToPixels(layout::Font(layout::FontRole::kDialog).points, dpi);
    auto px = [dpi](int twips) { return layout::TwipsToPixels(twips, dpi); };

    // Sized to its text, as message boxes are.
    std::string message(text);
    // fl_measure works with the current font, so the label's font is set first.
    fl_font(fonts.dialog, font_size);
    // text_w goes in as the wrap width, 480 pixels at 96 DPI, and comes back as the width the text
    // needs.
    int text_w = px(7200), text_h = 0;
    fl_measure(message.c_str(), text_w, text_h, 0);
    int margin = px(180), button_w = px(1125), button_h = px(345);
    // A short text still leaves room for the button: at least 75 + 2 * 12 = 99 pixels at 96 DPI.
    int width = std::max(text_w + 2 * margin, button_w + 2 * margin);
    int height = margin + text_h + margin + button_h + margin;

    MessageWindow window(width, height);
    window.copy_label(std::string(kMessageBoxTitle).c_str());
    // Widgets created before end() become children of window, which deletes them with itself.
    auto* label = new TextLabel(margin, margin, width - 2 * margin, text_h, message, FL_ALIGN_LEFT);
    label->labelfont(fonts.dialog);
    label->labelsize(font_size);
    window.ok = new DialogButton((width - button_w) / 2, height - margin - button_h, button_w,
                                 button_h, "OK");
    window.ok->labelfont(fonts.dialog);
    window.ok->labelsize(font_size);
    window.ok->set_default(true);
    window.ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    window.end();
    window.set_modal();
    window.size_range(width, height, width, height);
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    window.position(sx + (sw - width) / 2, sy + (sh - height) / 2);
    // The focus goes back where it was when the box closes.
    Fl_Widget* had_focus = Fl::focus();
    // Notices if the widget is deleted while the loop below runs.
    Fl_Widget_Tracker focus_owner(had_focus);
    window.show();
    window.ok->take_focus();
    while (window.shown()) Fl::wait();
    if (had_focus != nullptr && focus_owner.exists()) had_focus->take_focus();
}

}  // namespace larkspan::ui
