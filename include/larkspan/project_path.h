// The calling thread's current project path, and the folder that a
// project's member names are relative to.
//
// Assigning ProjectBasics::SetProjectPath makes its path the thread's
// current project path; every member then finds its file at
// ProjectDirectory(CurrentProjectPath()) + its name property, at each call.
#pragma once

#include <string>
#include <string_view>

namespace larkspan {

// The text of path up to and including its last "\" or "/"; "" when it has
// neither.
std::string ProjectDirectory(std::string_view path);

// The calling thread's current project path (the last successful
// assignment of ProjectPath on this thread).
const std::string& CurrentProjectPath();

}  // namespace larkspan
