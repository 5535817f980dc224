// frmAbout: the About dialog.
//
// Show() loads the form, shows it modally without an owner window and
// returns when it is closed (OK, Enter, Esc or the window's close button),
// which unloads it. StartSysInfo and GetKeyValue are the form's public
// methods behind its System Info button, over the registry store at its
// default location.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace larkspan::ui {

class AboutForm {
  public:
    AboutForm();
    ~AboutForm();
    AboutForm(const AboutForm&) = delete;
    AboutForm& operator=(const AboutForm&) = delete;

    // Throws larkspan::Error 68 at once when there is no display.
    void Show();

    void StartSysInfo();
    bool GetKeyValue(std::uint32_t key_root, std::string_view key_name,
                     std::string_view sub_key_ref, std::string& key_val) const;

  private:
    class Window;
    std::unique_ptr<Window> window_;  // while loaded
};

}  // namespace larkspan::ui
