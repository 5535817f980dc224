// frmAbout on Win32: a modal dialog made from an in-memory template, its
// controls placed in pixels from the twips of the layout at the screen's
// DPI, run by the system's dialog manager (Enter is the default button OK,
// Esc the cancel button, Alt+S the System Info button).
#include "ui/about_form.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "larkspan/error.h"
#include "platform/dialog_host.h"
#include "platform/process.h"
#include "platform/registry_store.h"
#include "platform/win32/wide_text.h"
#include "ui/about_icon_images.h"
#include "ui/about_layout.h"
#include "ui/message_box.h"
#include "ui/sys_info.h"

namespace larkspan::ui {
namespace {

namespace win32 = platform::win32;

// Both ids stay clear of IDOK and IDCANCEL (1 and 2), so the WM_COMMAND switch can tell the
// buttons apart. The labels get 1100, 1101 and so on as Build makes them.
constexpr int kSysInfoId = 1001;
constexpr int kFirstLabelId = 1100;

// Finds the module by the address of this very function, so the handle is right whether the code
// is linked into an executable or a DLL. The reference count is left unchanged, so the result must
// not be freed.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// A modal dialog template of no controls (they are made at WM_INITDIALOG
// in pixels): fixed border, title bar with the close button only, the
// dialog's default font MS Sans Serif 8.
std::vector<WORD> DialogTemplate() {
    // The dialog manager reads these words by position alone: style, extended style, control
    // count, four measures, menu, class, title, then the font. Adding, dropping or moving one
    // shifts the meaning of all that follow.
    std::vector<WORD> words;
    // Low word first, the order in which a DWORD lies in memory on Windows.
    auto dword = [&](DWORD v) {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    };
    // The closing zero is part of the format: the next field starts right after it.
    auto text = [&](const wchar_t* s) {
        for (; *s; ++s) words.push_back(static_cast<WORD>(*s));
        words.push_back(0);
    };
    // DS_SETFONT is what makes the dialog manager look for a point size and a face name after the
    // title. It also makes the WM_GETFONT of Font() return that font.
    dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);                                        // extended style
    // With a count of 0 no control entries follow, so the template ends with the face name and
    // needs no alignment padding.
    words.push_back(0);                              // controls
    for (int i = 0; i < 4; ++i) words.push_back(0);  // x, y, cx, cy (set later)
    words.push_back(0);                              // no menu
    words.push_back(0);                              // the standard dialog class
    text(win32::Widen(layout::kCaption).c_str());
    words.push_back(8);  // points
    text(L"MS Sans Serif");
    return words;
}

// The XPM picture as an icon: colours from its table, "None" transparent.
HICON MakeIcon(const char* const* xpm) {
    // xpm[0] holds the four numbers, xpm[1] to xpm[colours] the colour lines, and the picture rows
    // follow. Only pictures with one character for a pixel are read; others give a null icon.
    int width = 0, height = 0, colours = 0, chars = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &chars) != 4 || chars != 1)
        return nullptr;
    std::vector<std::pair<char, COLORREF>> table;
    // A line such as ". c #FF8000" gives the pair '.' and 0xFF8000. The value stays in
    // red-green-blue order, as the masks of the bitmap below want it, not in the blue-green-red
    // order of a COLORREF. A line without '#' adds no entry.
    for (int i = 1; i <= colours; ++i) {
        const char* line = xpm[i];
        unsigned rgb = 0;
        const char* hash = std::strchr(line, '#');
        if (hash != nullptr && std::sscanf(hash + 1, "%6x", &rgb) == 1)
            table.emplace_back(line[0], rgb);
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;  // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    // The V5 header is used because it has an alpha mask: the top byte of each pixel is its
    // opacity, which lets the icon have transparent places.
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    // A null result is allowed: the caller stores it and the destructor of Window skips it.
    if (colour == nullptr) return nullptr;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        // With 16 colours, for example, the header is string 0, the colours are 1 to 16, and
        // picture row 0 is string 17.
        const char* row = xpm[1 + colours + y];
        for (int x = 0; x < width; ++x) {
            // A found colour gets alpha 0xFF, so 0xFF8000 becomes 0xFFFF8000. The loop doesn't
            // stop at a match, so the last entry for a key wins.
            DWORD argb = 0;  // colours not in the table ("None") are transparent
            for (const auto& [key, rgb] : table)
                if (row[x] == key) argb = 0xFF000000u | rgb;
            pixels[y * width + x] = argb;
        }
    }
    HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    // The system copies both bitmaps into the icon, which is why they can be deleted at once. The
    // icon itself belongs to the caller, who must destroy it.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    return icon;
}

// StartSysInfo's program start and message box: the message box is owned
// by the dialog, its caption the program's name.
class DialogHost : public SysInfoHost {
  public:
    // The owner may be null, as in GetKeyValue; a message box would then have no owner.
    explicit DialogHost(HWND owner) : owner_(owner) {}
    void StartProgram(const std::string& command) override { platform::StartProgram(command); }
    void ShowMessage(std::string_view text) override {
        ::MessageBoxW(owner_, win32::Widen(text).c_str(), win32::Widen(kMessageBoxTitle).c_str(),
                      MB_OK);
    }

  private:
    HWND owner_;
};

// The System Info button's work, its message box owned by owner.
void StartSysInfoOwnedBy(HWND owner) {
    // The host and the store live on the stack until StartSysInfo returns.
    DialogHost host(owner);
    platform::RegistryStore store;
    SysInfo(store, host).StartSysInfo();
}

}  // namespace

// State of one showing of the dialog: the DPI and the GDI objects its controls use. The dialog
// keeps a raw pointer to this object, so it must stay at one address until Run returns.
class AboutForm::Window {
  public:
    Window() = default;
    // Runs after the modal loop has ended and the dialog is destroyed, so no control still uses
    // these fonts or icons.
    ~Window() {
        for (HFONT font : fonts_) ::DeleteObject(font);
        for (HICON icon : icons_)
            if (icon != nullptr) ::DestroyIcon(icon);
    }
    // A copy would delete the same handles a second time.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Runs the dialog; returns when it is closed.
    void Run() {
        std::vector<WORD> words = DialogTemplate();
        // Owned by a hidden window, the dialog stays out of the task bar
        // while no window of the client owns it.
        HWND hidden = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        ThisModule(), nullptr);
        if (hidden == nullptr) throw Unavailable(::GetLastError());
        // The this pointer travels as the dialog's parameter and comes back in WM_INITDIALOG. The
        // words of the template stay alive through the call.
        INT_PTR result =
            ::DialogBoxIndirectParamW(ThisModule(), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                      hidden, &Procedure, reinterpret_cast<LPARAM>(this));
        // Read before DestroyWindow, which may overwrite the thread's last error.
        DWORD error = ::GetLastError();
        ::DestroyWindow(hidden);
        // The system returns -1 when the dialog can't be made and 0 for an invalid owner. A normal
        // close can't be mistaken for either, because Procedure ends the dialog with IDOK, which
        // is 1, even on cancel.
        if (result == -1 || result == 0) throw Unavailable(error);
    }

  private:
    static Error Unavailable(DWORD error) {
        std::string why = error == 0 ? std::string("no window can be made; is there a display?")
                                     : win32::SystemMessage(error);
        return Error(platform::kDeviceUnavailable, std::string(kPlatformErrorSource),
                     "Device unavailable (the About dialog cannot be shown: " + why + ")");
    }

    // Static because the system calls it without an object; it finds its Window in the dialog's
    // DWLP_USER slot. Messages sent before WM_INITDIALOG, such as WM_SETFONT, find the slot empty
    // and are left to the dialog manager.
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_INITDIALOG) ::SetWindowLongPtrW(dialog, DWLP_USER, l);
        auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (self == nullptr) return FALSE;
        switch (message) {
            case WM_INITDIALOG:
                return self->Build(dialog);
            case WM_PAINT:
                self->PaintRule(dialog);
                return TRUE;
            case WM_CTLCOLORSTATIC:
                ::SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 0));
                ::SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
                // For this message the dialog procedure returns the brush itself. It is a system
                // brush, so nobody deletes it. With the transparent text mode the labels blend
                // into the dialog's face.
                return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
            case WM_COMMAND:
                switch (LOWORD(w)) {
                    case IDOK:
                    case IDCANCEL:  // Esc and the close button
                        ::EndDialog(dialog, IDOK);
                        return TRUE;
                    case kSysInfoId:
                        StartSysInfoOwnedBy(dialog);
                        return TRUE;
                }
                break;
        }
        return FALSE;
    }

    // Valid once Build has set dpi_. A twip is 1/1440 inch, so 1440 twips are 96 pixels at 96 DPI
    // and 144 at 144 DPI.
    int Px(int twips) const { return layout::TwipsToPixels(twips, dpi_); }

    // Gives the dialog's own font, which isn't ours to delete, for a role without serifs.
    // Otherwise it makes a new Times New Roman font on each call and keeps it in fonts_ for the
    // destructor.
    HFONT Font(layout::FontRole role, HWND dialog) {
        layout::FontChoice choice = layout::Font(role);
        if (!choice.serif) return reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
        // A negative height asks for the height of the characters without the internal leading,
        // which is what a point size measures.
        HFONT font = ::CreateFontW(-layout::PointsToPixels(choice.points, dpi_), 0, 0, 0,
                                   choice.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
        fonts_.push_back(font);
        return font;
    }

    // Takes the place in twips. For a child window the menu argument carries the control's id, the
    // number that WM_COMMAND later reports.
    HWND Control(HWND dialog, const wchar_t* kind, const std::string& text, DWORD style,
                 const layout::Rect& place, int id, HFONT font) {
        HWND control = ::CreateWindowExW(
            0, kind, win32::Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, Px(place.left),
            Px(place.top), Px(place.width), Px(place.height), dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    }

    // Works in a fixed order: the DPI first, because Px and Font depend on it, then the size of
    // the dialog, then the controls and icons.
    BOOL Build(HWND dialog) {
        HDC screen = ::GetDC(dialog);
        dpi_ = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(dialog, screen);
        if (dpi_ <= 0) dpi_ = 96;

        // The client area is the form's, whatever the frame takes.
        RECT frame{0, 0, Px(layout::kClientWidth), Px(layout::kClientHeight)};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
        // The adjusted left and top are negative. A client width of 400 with borders of 3 gives -3
        // to 403, so the window is 406 wide.
        int width = frame.right - frame.left, height = frame.bottom - frame.top;
        // The work area leaves out the task bar and may not start at 0, hence its left and top are
        // added when centring.
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        ::SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                       work.top + (work.bottom - work.top - height) / 2, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);

        int id = kFirstLabelId;
        // SS_NOPREFIX shows an ampersand in a label as it is instead of underlining the next
        // letter.
        for (const layout::Label& label : layout::kLabels) {
            DWORD align = label.align == layout::Align::kCentre  ? SS_CENTER
                          : label.align == layout::Align::kRight ? SS_RIGHT
                                                                 : SS_LEFT;
            Control(dialog, L"STATIC", std::string(label.text), align | SS_NOPREFIX, label.place,
                    id++, Font(label.font, dialog));
        }
        // The buttons are made in tab order: OK first, then System Info.
        HFONT dialog_font = Font(layout::FontRole::kDialog, dialog);
        HWND ok =
            Control(dialog, L"BUTTON", std::string(layout::kOkButton.caption),
                    BS_DEFPUSHBUTTON | WS_TABSTOP, layout::kOkButton.place, IDOK, dialog_font);
        Control(dialog, L"BUTTON", std::string(layout::kSysInfoButton.caption),
                BS_PUSHBUTTON | WS_TABSTOP, layout::kSysInfoButton.place, kSysInfoId, dialog_font);

        // WM_SETICON doesn't hand over ownership, so the icons are kept here until the dialog is
        // gone.
        icons_[0] = MakeIcon(kAboutIcon32);
        icons_[1] = MakeIcon(kAboutIcon16);
        ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons_[0]));
        ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons_[1]));
        ::SetFocus(ok);
        return FALSE;  // the focus is set
    }

    // Line1: the grey line above and left of the white one, the etched rule.
    void PaintRule(HWND dialog) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(dialog, &paint);
        for (const layout::Line& line : layout::kLines) {
            HBRUSH brush = ::CreateSolidBrush(RGB(line.grey, line.grey, line.grey));
            // The thickness is added in pixels after the conversion, so it doesn't grow with the
            // DPI: y1 at pixel 200 with a width of 1 fills row 200 alone.
            RECT r{Px(line.x1), Px(line.y1), Px(line.x2), Px(line.y1) + line.width_pixels};
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
        }
        ::EndPaint(dialog, &paint);
    }

    int dpi_ = 96;
    std::vector<HFONT> fonts_;
    HICON icons_[2] = {nullptr, nullptr};
};

// Defined here, after Window is complete, because destroying window_ needs the full type.
AboutForm::AboutForm() = default;
AboutForm::~AboutForm() = default;

// Blocks until the dialog is closed. Each call makes a new Window, and both ways out, return and
// exception, release it with its fonts and icons.
void AboutForm::Show() {
    window_ = std::make_unique<Window>();  // load
    try {
        window_->Run();
    } catch (...) {
        window_.reset();
        throw;
    }
    window_.reset();  // unload
}

void AboutForm::StartSysInfo() {
    // The active window of the calling thread; with none it is null and the message box has no
    // owner.
    StartSysInfoOwnedBy(::GetActiveWindow());
}

bool AboutForm::GetKeyValue(std::uint32_t key_root, std::string_view key_name,
                            std::string_view sub_key_ref, std::string& key_val) const {
    // SysInfo can't be made without a host, so a lookup gets one with no owner window.
    DialogHost host(nullptr);
    platform::RegistryStore store;
    return SysInfo(store, host).GetKeyValue(key_root, key_name, sub_key_ref, key_val);
}

}  // namespace larkspan::ui
