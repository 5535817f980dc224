// The About dialog as a module: built with the dialog and its toolkit, and
// loaded only when the dialog is shown, so that the program and the
// automation server start (and install) without the toolkit. The one
// function the module exports keeps C++ types and exceptions on its side.
//
//   platform::UseAboutModule("/usr/lib/larkspan/liblarkspan-about.so");
//   ProjectBasics().About();   // loads the module, shows its dialog
#pragma once

#include <cstddef>
#include <string>

namespace larkspan::platform {

// Why the dialog could not be shown: a larkspan::Error as plain data.
struct AboutFailure {
    int number = 0;
    char source[64] = {};
    char description[1024] = {};
};

// Shows the dialog modally; 0 once it is closed, else 1 with failure filled.
using AboutShowFunction = int (*)(AboutFailure* failure);

inline constexpr const char* kAboutShowSymbol = "larkspan_about_show";

// Makes the module at path the About dialog's handler. The module is loaded
// when the dialog is first shown; error 68 "Device unavailable" says why
// when it cannot be.
void UseAboutModule(std::string path);

}  // namespace larkspan::platform

// The module's entry point, named kAboutShowSymbol.
extern "C" int larkspan_about_show(larkspan::platform::AboutFailure* failure);
