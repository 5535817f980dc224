// What starting a program does the same way on every system.
#include "platform/process.h"

#include "larkspan/error.h"
#include "platform/path_resolver.h"

namespace larkspan::platform {

int StartProgram(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos)
        throw PlatformError(kInvalidProcedureCall, "no program to start");
    return detail::StartResolvedProgram(path, ResolvePath(path));
}

}  // namespace larkspan::platform
