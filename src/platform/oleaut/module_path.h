// The file of the loaded library (or program) that holds a given address:
// how an in-process server finds its own path to register.
#pragma once

#include <string>

namespace larkspan::platform {

// The absolute path, links resolved; "" when it cannot be found.
std::string ModulePathOf(const void* address);

}  // namespace larkspan::platform
