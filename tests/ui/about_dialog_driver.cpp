// Runs About on the real dialog and reports each return, for the dialog
// tests that drive it under Xvfb:
//   about_dialog_driver 3            About three times in a row:
//                                    "About returned 1" ... "About returned 3"
//   about_dialog_driver --threads 2  About once on each of two threads at once:
//                                    "About returned on a thread" twice
// A failure prints "error <number>: <description>" and exits with 3.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "larkspan/error.h"
#include "larkspan/project.h"
#include "ui/about_dialog.h"

namespace {

bool RunAbout(larkspan::ProjectBasics& project) {
    try {
        project.About();
        return true;
    } catch (const larkspan::Error& e) {
        std::printf("error %d: %s\n", e.number(), e.description().c_str());
        std::fflush(stdout);
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    larkspan::ui::InstallAboutDialog();
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        std::atomic<bool> failed{false};
        std::vector<std::thread> threads;
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            threads.emplace_back([&] {
                larkspan::ProjectBasics project;
                if (!RunAbout(project)) failed = true;
                std::printf("About returned on a thread\n");
                std::fflush(stdout);
            });
        }
        for (auto& thread : threads) thread.join();
        return failed ? 3 : 0;
    }
    int times = argc > 1 ? std::atoi(argv[1]) : 1;
    larkspan::ProjectBasics project;
    for (int i = 1; i <= times; ++i) {
        if (!RunAbout(project)) return 3;
        std::printf("About returned %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
