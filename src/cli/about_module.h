// The About dialog as a module: built with the dialog and its toolkit, and
// loaded by `larkspan about` only, so the other commands start without them.
// The one function it exports keeps C++ types and exceptions on its side.
#pragma once

#include <cstddef>

namespace larkspan::cli {

// Why the dialog could not be shown: a larkspan::Error as plain data.
struct AboutFailure {
    int number = 0;
    char source[64] = {};
    char description[1024] = {};
};

// Shows the dialog modally; 0 once it is closed, else 1 with failure filled.
using AboutShowFunction = int (*)(AboutFailure* failure);

inline constexpr const char* kAboutShowSymbol = "larkspan_about_show";

}  // namespace larkspan::cli

// The module's entry point, named kAboutShowSymbol.
extern "C" int larkspan_about_show(larkspan::cli::AboutFailure* failure);
