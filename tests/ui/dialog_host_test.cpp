// The dialog host: the one way the core asks a front for the About dialog.
#include "platform/dialog_host.h"

#include <gtest/gtest.h>

#include "larkspan/error.h"
#include "larkspan/project.h"

namespace larkspan::platform {
namespace {

TEST(DialogHost, WithoutAFrontTheDialogIsUnavailable) {
    SetAboutDialogHandler(nullptr);
    try {
        ProjectBasics().About();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kDeviceUnavailable);
        EXPECT_EQ(e.source(), "Larkspan");
        EXPECT_NE(e.description().find("Device unavailable"), std::string::npos);
    }
}

TEST(DialogHost, AboutRunsTheInstalledDialogAndPassesItsErrors) {
    int shown = 0;
    SetAboutDialogHandler([&] { ++shown; });
    ProjectBasics project;  // About needs no project path
    project.About();
    project.About();
    EXPECT_EQ(shown, 2);

    SetAboutDialogHandler([] { throw Error(kDeviceUnavailable, "Larkspan", "no display"); });
    EXPECT_THROW(project.About(), Error);
    SetAboutDialogHandler(nullptr);
    EXPECT_THROW(project.About(), Error);
}

}  // namespace
}  // namespace larkspan::platform
