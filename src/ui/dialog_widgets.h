// The few widgets the About dialog is made of, drawn the way the dialog's
// design asks: labels that wrap and never interpret "@" or "&", lines drawn
// pixel for pixel, and buttons that can be the default button.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>

#include <string>

namespace larkspan::ui {

// A static text: drawn inside its box, wrapped at word ends, cut at its box.
class TextLabel : public Fl_Widget {
  public:
    TextLabel(int x, int y, int w, int h, std::string text, Fl_Align align);
    const std::string& text() const { return text_; }

  protected:
    void draw() override;

  private:
    std::string text_;
    Fl_Align text_align_;
};

// A horizontal line from x1 to x2 (not included) thickness pixels thick,
// its top row at y.
class LineShape : public Fl_Widget {
  public:
    LineShape(int x1, int x2, int y, int thickness, Fl_Color colour);

  protected:
    void draw() override;
};

// A push button; the default button has a black frame around it.
class DialogButton : public Fl_Button {
  public:
    DialogButton(int x, int y, int w, int h, const char* caption);
    void set_default(bool is_default) { is_default_ = is_default; }
    bool is_default() const { return is_default_; }

  protected:
    void draw() override;

  private:
    bool is_default_ = false;
};

}  // namespace larkspan::ui
