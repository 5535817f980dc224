/*
 * Finds the module that contains an address and returns its file name as UTF-8, or "" when a
 * lookup fails.
 */
#include <windows.h>

#include <string>

#include "platform/oleaut/module_path.h"

namespace larkspan::platform {

std::string ModulePathOf(const void* address) {
    // The lookup leaves the module's reference count alone, so no FreeLibrary may follow.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module))
        return std::string();
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        // A truncated name returns the full buffer size, so only a smaller length proves a fit;
        // otherwise 260 characters become 520, and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr,
                                    0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), bytes,
                        nullptr, nullptr);
    return utf8;
}

}  // namespace larkspan::platform
