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

#include <initializer_list>
#include <string>
#include <string_view>

namespace larkspan::platform {

// A function of a loaded module, to be cast to its real type.
using ModuleFunction = void (*)();

// The folder of the running program's file, links resolved; "" when the
// system cannot tell.
std::string ProgramDirectory();

// A part of the program found from a folder: the first of places (paths
// relative to folder: where the part is installed, then where it is built)
// that names an existing file, in normal form; the first place when none
// does, so that a message names where the part belongs; "" for an unknown
// folder ("").
std::string LocatePart(std::string_view folder, std::initializer_list<std::string_view> places);

// Loads the module at path (once; it stays loaded until the process ends)
// and returns its function named symbol. nullptr, with the system's reason
// in failure, when the module cannot be loaded or lacks the function. The
// path must be absolute: a module is never looked up along a search path.
ModuleFunction LoadModuleFunction(const std::string& path, const char* symbol,
                                  std::string& failure);

}  // namespace larkspan::platform
