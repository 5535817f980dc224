/*
 * Finds the running program's folder and fetches a function from a module loaded by absolute path.
 * ProgramDirectory reports failure as an empty string, LoadModuleFunction as null with the reason
 * in failure, which stays untouched on success.
 */
#include "platform/module_loader.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace larkspan::platform {
namespace {

// "C:\..." or "C:/...", or a UNC path.
bool IsAbsolute(const std::string& path) {
    // "C:name" and "\name" fail both tests, as they still depend on the current folder or drive.
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return true;
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace

std::string ProgramDirectory() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length equal to the buffer size means the path was cut short.
    if (length == 0 || length >= buffer.size()) return std::string();
    std::string path = win32::Narrow(std::wstring_view(buffer.data(), length));
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash);
}

ModuleFunction LoadModuleFunction(const std::string& path, const char* symbol,
                                  std::string& failure) {
    // The altered search path flag used below is defined for absolute paths only.
    if (!IsAbsolute(path)) {
        failure = "not an absolute path: \"" + path + "\"";
        return nullptr;
    }
    // The module's own dependencies are looked up beside it first.
    HMODULE module =
        LoadLibraryExW(win32::WidePath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        failure = "cannot load " + path + ": " + win32::SystemMessage(GetLastError());
        return nullptr;
    }
    FARPROC address = GetProcAddress(module, symbol);
    if (address == nullptr) {
        failure = path + " has no " + symbol + ": " + win32::SystemMessage(GetLastError());
        return nullptr;
    }
    // The module stays loaded, so the address remains valid after the return.
    return reinterpret_cast<ModuleFunction>(address);
}

}  // namespace larkspan::platform
