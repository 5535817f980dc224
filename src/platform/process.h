// Starting another program.
//
// The program is started directly from its path, with no arguments and
// never through a shell, so nothing in the path can change what runs. The
// call does not wait for the program; a reaper waits for it in the
// background so that no finished child is left behind.
//
//   platform::StartProgram("/usr/bin/xterm");
#pragma once

#include <string>
#include <string_view>

namespace larkspan::platform {

// Starts the program at path (resolved by ResolvePath) and returns its
// process id. Errors (larkspan::Error): an empty path or one holding a NUL
// 5; no such file 53; not executable or not permitted 70; anything else 75.
int StartProgram(std::string_view path);

namespace detail {
// The system's start of program, the resolved form of path (which the
// errors name); posix/ or win32/.
int StartResolvedProgram(std::string_view path, std::string program);
}  // namespace detail

}  // namespace larkspan::platform
