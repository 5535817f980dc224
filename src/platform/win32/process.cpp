#include "platform/process.h"

#include <windows.h>

#include <string>

#include "larkspan/error.h"
#include "platform/win32/wide_text.h"

namespace larkspan::platform {
namespace {

Error StartError(DWORD error, std::string_view path) {
    int number = kPathFileAccessError;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        number = kFileNotFound;
    else if (error == ERROR_ACCESS_DENIED)
        number = kPermissionDenied;
    return PlatformError(number,
                         "cannot start " + std::string(path) + ": " + win32::SystemMessage(error));
}

}  // namespace

namespace detail {

// The path is the application name: the system runs exactly that file,
// searches no folder list and adds no extension. The command line repeats
// it, quoted, as the program's own name and nothing more; no shell is
// involved. The program gets a normal window that takes the focus, and the
// handles are closed at once, so nothing waits for it or is left behind.
int StartResolvedProgram(std::string_view path, std::string resolved) {
    std::wstring program = win32::Widen(resolved);
    // A quote cannot be part of a file name; one would end the program's
    // name on the command line early.
    if (program.find(L'"') != std::wstring::npos) throw StartError(ERROR_INVALID_NAME, path);
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &started))
        throw StartError(::GetLastError(), path);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(started.dwProcessId);
}

}  // namespace detail

}  // namespace larkspan::platform
