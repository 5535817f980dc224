/*
 * Builds the About window from the layout tables, runs it modally and starts the system
 * information lookup from its second button. Show creates a fresh window at the current screen
 * resolution, runs the event loop until a callback hides the window, then destroys it. The layout
 * is in twips and points, converted to pixels while the widgets are made. The registry store and
 * desktop host are created for each lookup, so none of their state is kept in the form.
 */
#include "ui/about_form.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <exception>
#include <string>

#include "platform/registry_store.h"
#include "ui/about_icon.h"
#include "ui/about_layout.h"
#include "ui/desktop_host.h"
#include "ui/dialog_fonts.h"
#include "ui/dialog_widgets.h"
#include "ui/sys_info.h"
#include "ui/toolkit.h"

namespace larkspan::ui {
namespace {

Fl_Align ToFlAlign(layout::Align align) {
    switch (align) {
        case layout::Align::kLeft:
            return FL_ALIGN_LEFT;
        case layout::Align::kRight:
            return FL_ALIGN_RIGHT;
        case layout::Align::kCentre:
            break;
    }
    // Also the result for a value outside the enumeration.
    return FL_ALIGN_CENTER;
}

// Asks the window manager for a fixed dialog frame: a title bar with a close
// button and no minimise or maximise button, and no task bar entry.
void AskForDialogFrame(Fl_Window& window) {
    // The X window exists only once the window has been shown, so this must be called after
    // show(); before that the id is 0 and nothing is set.
    Window xid = fl_xid(&window);
    if (xid == 0) return;
    // Xlib reads format 32 data as an array of long, whatever the size of long, so every field is
    // long-sized and the count passed below is 5. The flags 1 | 2 mark functions and decorations
    // as the fields in use.
    struct {
        unsigned long flags, functions, decorations;
        long input_mode;
        unsigned long status;
    } hints{1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};  // move, close; border, title, menu
    Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
    Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    // The state goes with the map request when this runs right after
    // show(); a window manager that has already mapped the window is asked.
    Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
    Atom skip_taskbar = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    // Appending keeps states the property already holds; replacing would drop them.
    XChangeProperty(fl_display, xid, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&skip_taskbar), 1);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = xid;
    message.xclient.message_type = state;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 1;  // add
    message.xclient.data.l[1] = static_cast<long>(skip_taskbar);
    message.xclient.data.l[3] = 1;  // from an application
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens for such requests. data.l[2] stays 0: there is no second state to change.
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

}  // namespace

class AboutForm::Window : public Fl_Double_Window {
  public:
    // The base constructor makes this window the current FLTK group, so each widget created before
    // end() becomes its child and is deleted with it. That is why the plain new calls need no
    // matching delete.
    Window(AboutForm& form, double dpi)
        : Fl_Double_Window(Px(layout::kClientWidth, dpi), Px(layout::kClientHeight, dpi)),
          form_(form) {
        // copy_label keeps its own copy; label() would store a pointer into this temporary string.
        copy_label(std::string(layout::kCaption).c_str());
        const DialogFonts& fonts = LoadDialogFonts();
        auto font_of = [&](layout::FontRole role) {
            layout::FontChoice layout_item = layout::Font(role);
            return std::pair{layout_item.serif ? fonts.serif_bold : fonts.dialog,
                             layout::PointsToPixels(layout_item.points, dpi)};
        };
        for (const layout::Line& line : layout::kLines) {
            // The end points scale with the resolution, but the line width is already in pixels
            // and is passed as it is.
            new LineShape(Px(line.x1, dpi), Px(line.x2, dpi), Px(line.y1, dpi), line.width_pixels,
                          fl_rgb_color(line.grey, line.grey, line.grey));
        }
        for (const layout::Label& layout_item : layout::kLabels) {
            auto* label =
                new TextLabel(Px(layout_item.place.left, dpi), Px(layout_item.place.top, dpi),
                              Px(layout_item.place.width, dpi), Px(layout_item.place.height, dpi),
                              std::string(layout_item.text), ToFlAlign(layout_item.align));
            auto [font, size] = font_of(layout_item.font);
            label->labelfont(font);
            label->labelsize(size);
            label->labelcolor(FL_BLACK);
        }
        auto [font, size] = font_of(layout::FontRole::kDialog);
        ok_ = MakeButton(layout::kOkButton, dpi, font, size);
        ok_->set_default(true);
        // Hiding the window is what ends the loop in Show. FLTK takes a plain function pointer, so
        // the lambda captures nothing and finds the window through the button.
        ok_->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
        sys_info_ = MakeButton(layout::kSysInfoButton, dpi, font, size);
        sys_info_->callback([](Fl_Widget* button, void*) {
            // The cast holds because the button is a direct child of this window.
            static_cast<Window*>(button->window())->form_.StartSysInfo();
        });
        end();
        // FLTK needs the modal flag set before show().
        set_modal();
        size_range(w(), h(), w(), h());  // fixed: not resizable
        SetAboutIcon(*this);
        int sx, sy, sw, sh;
        Fl::screen_work_area(sx, sy, sw, sh);
        // Centres in the work area, which need not start at 0: with sx 60, sw 1860 and a width of
        // 400, x is 60 + 1460 / 2 = 790.
        position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
    }

    DialogButton* ok() const { return ok_; }

    int handle(int event) override {
        // FLTK offers a key the focused widget did not take again as a shortcut, so both events
        // are handled. Returning 1 marks the key as used.
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            int key = Fl::event_key();
            // Enter presses the focused button, else the default one; Esc
            // is the cancel button, OK.
            if (key == FL_Enter || key == FL_KP_Enter) {
                (Fl::focus() == sys_info_ ? sys_info_ : ok_)->do_callback();
                return 1;
            }
            if (key == FL_Escape) {
                ok_->do_callback();
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }

  private:
    static int Px(int twips, double dpi) { return layout::TwipsToPixels(twips, dpi); }

    DialogButton* MakeButton(const layout::Button& layout_item, double dpi, Fl_Font font,
                             int size) {
        // Joins the current group like the labels do, so this must be called before end().
        auto* button = new DialogButton(
            Px(layout_item.place.left, dpi), Px(layout_item.place.top, dpi),
            Px(layout_item.place.width, dpi), Px(layout_item.place.height, dpi), nullptr);
        button->copy_label(std::string(layout_item.caption).c_str());
        button->labelfont(font);
        button->labelsize(size);
        return button;
    }

    AboutForm& form_;
    DialogButton* ok_ = nullptr;
    DialogButton* sys_info_ = nullptr;
};

AboutForm::AboutForm() = default;
AboutForm::~AboutForm() = default;

void AboutForm::Show() {
    // Comes first, since the resolution and the work area are read from the display while the
    // window is built.
    OpenDisplay();
    window_ = std::make_unique<Window>(*this, ScreenDpi());  // load
    window_->show();
    AskForDialogFrame(*window_);
    window_->ok()->take_focus();
    while (window_->shown()) Fl::wait();
    window_.reset();  // unload
    // The event loop no longer runs here, so pending requests are sent now; otherwise the closed
    // window could stay on the screen.
    Fl::flush();
}

void AboutForm::StartSysInfo() {
    // Declared outside the try block so that the handler can still show its message. Catching here
    // keeps an exception from unwinding through FLTK's event loop and out of Show.
    DesktopHost host;
    try {
        platform::RegistryStore store;
        SysInfo(store, host).StartSysInfo();
    } catch (const std::exception&) {
        // No place for the store (no home folder): nothing can be looked up.
        host.ShowMessage(kSysInfoUnavailable);
    }
}

bool AboutForm::GetKeyValue(std::uint32_t key_root, std::string_view key_name,
                            std::string_view sub_key_ref, std::string& key_val) const {
    DesktopHost host;
    // Unlike in StartSysInfo, an exception from opening the store reaches the caller.
    platform::RegistryStore store;
    return SysInfo(store, host).GetKeyValue(key_root, key_name, sub_key_ref, key_val);
}

}  // namespace larkspan::ui
