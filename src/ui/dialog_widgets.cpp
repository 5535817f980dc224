/*
 * Paints the dialog's labels, rules and buttons with FLTK's drawing calls. The label and the line
 * switch off the inherited box and label and stay out of keyboard navigation; the button keeps
 * Fl_Button's event handling and replaces its painting.
 */
#include "ui/dialog_widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <utility>

namespace larkspan::ui {

TextLabel::TextLabel(int x, int y, int w, int h, std::string text, Fl_Align align)
    : Fl_Widget(x, y, w, h), text_(std::move(text)), text_align_(align) {
    box(FL_NO_BOX);
    labeltype(FL_NO_LABEL);
    clear_visible_focus();
}

void TextLabel::draw() {
    fl_push_clip(x(), y(), w(), h());
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    // No symbols: "@" in an address is text, not a drawing command.
    fl_draw(text_.c_str(), x(), y(), w(), h(),
            text_align_ | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP, nullptr,
            0);
    // Balances the push above; without it later drawing would stay clipped to this label.
    fl_pop_clip();
}

LineShape::LineShape(int x1, int x2, int y, int thickness, Fl_Color colour)
    : Fl_Widget(x1, y, x2 - x1, thickness) {
    box(FL_NO_BOX);
    labeltype(FL_NO_LABEL);
    color(colour);
    clear_visible_focus();
}

void LineShape::draw() {
    fl_rectf(x(), y(), w(), h(), color());
}

DialogButton::DialogButton(int x, int y, int w, int h, const char* caption)
    : Fl_Button(x, y, w, h, caption) {}

void DialogButton::draw() {
    // The frame takes one pixel per side: an 84 x 23 default button gets an 82 x 21 face.
    int inset = is_default_ ? 1 : 0;
    if (is_default_) {
        fl_color(FL_BLACK);
        fl_rect(x(), y(), w(), h());
    }
    Fl_Boxtype face = value() ? (down_box() ? down_box() : fl_down(box())) : box();
    int bx = x() + inset, by = y() + inset, bw = w() - 2 * inset, bh = h() - 2 * inset;
    draw_box(face, bx, by, bw, bh, color());
    draw_label(bx, by, bw, bh);
    if (Fl::focus() == this) draw_focus(face, bx, by, bw, bh);
}

}  // namespace larkspan::ui
