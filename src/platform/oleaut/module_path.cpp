/*
 * Asks the dynamic loader which file holds an address and has realpath make that name absolute; a
 * failure of either gives "".
 */
#include "platform/oleaut/module_path.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace larkspan::platform {

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::string();
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr) return std::string();
    std::string path(resolved);
    // realpath allocated this buffer because it was given null.
    std::free(resolved);
    return path;
}

}  // namespace larkspan::platform
