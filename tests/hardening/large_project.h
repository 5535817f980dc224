// A large project for the accounting tests, built from the fixture files.
#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace larkspan::testing {

inline constexpr int kLargeProjectCopies = 10;
inline constexpr int kLargeProjectMembers = 7 * kLargeProjectCopies;

// The ordinary fixture's members and two shared ones, copied into ten
// folders of their own: 70 members (20 forms, 10 classes, 20 modules, 20
// user controls), written with backslashes as Windows writes them.
inline std::string LargeProject(const TempDir& dir) {
    namespace fs = std::filesystem;
    const fs::path normal = LARKSPAN_FIXTURES "/normal";
    const fs::path shared = LARKSPAN_FIXTURES "/shared";
    std::string text = "Type=Exe\r\nTitle=\"Large\"\r\nObject={X}#1.0#0; a.ocx\r\n";
    for (int k = 0; k < kLargeProjectCopies; ++k) {
        const std::string folder = "copy" + std::to_string(k);
        fs::create_directories(dir.path() / folder);
        fs::copy(normal, dir.path() / folder, fs::copy_options::recursive);
        fs::copy(shared, dir.path() / folder / "Shared", fs::copy_options::recursive);
        const std::string at = folder + "\\";
        text += "Form=" + at + "Forms\\frmMain.frm\r\nForm=" + at + "Forms\\frmAbout.frm\r\n";
        text += "Class=clsOrder; " + at + "Classes\\clsOrder.cls\r\n";
        text += "Module=modMain; " + at + "Modules\\modMain.bas\r\n";
        text += "Module=modShared; " + at + "Shared\\modShared.bas\r\n";
        text += "UserControl=" + at + "Controls\\ctlDial.ctl\r\nUserControl=" + at +
                "Shared\\ctlBadge.ctl\r\n";
    }
    return dir.Write("Large.vbp", text);
}

}  // namespace larkspan::testing
