// Per-thread state of the object model.
#pragma once

#include <string>

namespace larkspan::platform {

// The calling thread's CurrentProjectPath; empty until the first successful
// assignment of a project path on this thread.
std::string& ThreadCurrentProjectPath();

}  // namespace larkspan::platform
