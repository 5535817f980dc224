// The About module (see about_module.h): the dialog of the ui library behind
// one C entry point.
#include "platform/about_module.h"

#include <cstdio>
#include <exception>
#include <string>
#include <type_traits>

#include "larkspan/error.h"
#include "platform/dialog_host.h"
#include "ui/about_dialog.h"

namespace {

// A text longer than its array is cut by snprintf and still ends in NUL, so the caller gets a
// proper C string whatever the length.
void Fill(larkspan::platform::AboutFailure& failure, int number, const std::string& source,
          const std::string& description) {
    failure.number = number;
    std::snprintf(failure.source, sizeof failure.source, "%s", source.c_str());
    std::snprintf(failure.description, sizeof failure.description, "%s", description.c_str());
}

// Stops the build when the exported signature and the pointer type used to call it drift apart; a
// lookup by name cannot notice that.
static_assert(
    std::is_same_v<decltype(&larkspan_about_show), larkspan::platform::AboutShowFunction>);

}  // namespace

extern "C" int larkspan_about_show(larkspan::platform::AboutFailure* failure) {
    try {
        larkspan::ui::ShowAboutDialog();
        return 0;
    } catch (const larkspan::Error& error) {
        // The failure must point to a struct of the caller's: it is written on the two failing
        // paths and left as it came on success.
        Fill(*failure, error.number(), error.source(), error.description());
    } catch (const std::exception& error) {
        Fill(*failure, larkspan::platform::kDeviceUnavailable,
             std::string(larkspan::kPlatformErrorSource),
             std::string("Device unavailable (the About dialog failed: ") + error.what() + ")");
    }
    return 1;
}
