// Runs About a given number of times on the real dialog and reports each
// return, for the dialog test that drives it under Xvfb:
//   about_dialog_driver 3   ->  "About returned 1" ... "About returned 3"
// A failure prints "error <number>: <description>" and exits with 3.
#include <cstdio>
#include <cstdlib>

#include "larkspan/error.h"
#include "larkspan/project.h"
#include "ui/about_dialog.h"

int main(int argc, char** argv) {
    int times = argc > 1 ? std::atoi(argv[1]) : 1;
    larkspan::ui::InstallAboutDialog();
    larkspan::ProjectBasics project;
    for (int i = 1; i <= times; ++i) {
        try {
            project.About();
        } catch (const larkspan::Error& e) {
            std::printf("error %d: %s\n", e.number(), e.description().c_str());
            return 3;
        }
        std::printf("About returned %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
