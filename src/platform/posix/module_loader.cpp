/*
 * Finds the running program's folder through /proc and fetches a function from a shared library by
 * absolute path.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace larkspan::platform {

std::string ProgramDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a full buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::string();
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // "/opt/app/tool" gives "/opt/app"; "/tool" keeps its slash and gives "/".
    return path.substr(0, slash == 0 ? 1 : slash);
}

ModuleFunction LoadModuleFunction(const std::string& path, const char* symbol,
                                  std::string& failure) {
    // dlopen would search the library path for a name without a slash.
    if (path.empty() || path.front() != '/') {
        failure = "not an absolute path: \"" + path + "\"";
        return nullptr;
    }
    // Symbols stay local to the module: it brings its own copy of what it
    // links, which must not stand in for the program's.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        failure = reason != nullptr ? reason : "cannot load " + path;
        return nullptr;
    }
    // Drops any earlier error, so the dlerror below reports on dlsym.
    dlerror();
    void* address = dlsym(module, symbol);
    if (address == nullptr) {
        const char* reason = dlerror();
        failure = reason != nullptr ? reason : path + " has no " + symbol;
        return nullptr;
    }
    // The module is left open, as closing it could unmap the function.
    return reinterpret_cast<ModuleFunction>(address);
}

}  // namespace larkspan::platform
