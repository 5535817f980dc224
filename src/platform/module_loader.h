// Optional parts of the program built as shared modules and loaded only by
// the command that needs them (the About dialog and its toolkit), so the
// others start without loading them.
//
//   std::string failure;
//   platform::ModuleFunction entry = platform::LoadModuleFunction(
//       platform::ProgramDirectory() + "/liblarkspan-about.so", "larkspan_about_show", failure);
//   if (entry == nullptr) ...  // failure says why
//   auto show = reinterpret_cast<int (*)(Failure*)>(entry);
#pragma once

#include <string>

namespace larkspan::platform {

// A function of a loaded module, to be cast to its real type.
using ModuleFunction = void (*)();

// The folder of the running program's file, links resolved; "" when the
// system cannot tell.
std::string ProgramDirectory();

// Loads the module at path (once; it stays loaded until the process ends)
// and returns its function named symbol. nullptr, with the system's reason
// in failure, when the module cannot be loaded or lacks the function. The
// path must be absolute: a module is never looked up along a search path.
ModuleFunction LoadModuleFunction(const std::string& path, const char* symbol,
                                  std::string& failure);

}  // namespace larkspan::platform
