#include "platform/file_handle.h"

#include <windows.h>

#include <string>

#include "larkspan/error.h"
#include "platform/win32/wide_text.h"

namespace larkspan::platform {
namespace {

HANDLE AsHandle(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int OpenErrorNumber(DWORD error, const std::wstring& path) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return kFileNotFound;
        case ERROR_ACCESS_DENIED:
            // Opening a folder as a file is refused as an access; it is not
            // a permission problem.
            return IsFolder(path) ? kPathFileAccessError : kPermissionDenied;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return kPermissionDenied;
        default:
            return kPathFileAccessError;
    }
}

}  // namespace

std::intptr_t FileHandle::OpenNative(std::string_view resolved_path, bool& plain_entry) {
    plain_entry = false;  // links are not told apart here
    std::wstring path = win32::WidePath(resolved_path);
    // Read only, others may read too; an existing file only, never created.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw PlatformError(OpenErrorNumber(::GetLastError(), path));
    // Devices, consoles and pipes are refused before a byte is read.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        throw PlatformError(kPathFileAccessError);
    }
    return reinterpret_cast<std::intptr_t>(file);
}

std::size_t FileHandle::Read(char* buffer, std::size_t size) {
    if (native_ == -1) throw PlatformError(kPathFileAccessError);
    constexpr std::size_t kLargestRead = 1u << 30;
    DWORD wanted = static_cast<DWORD>(size < kLargestRead ? size : kLargestRead);
    DWORD got = 0;
    if (!::ReadFile(AsHandle(native_), buffer, wanted, &got, nullptr)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        throw PlatformError(kPathFileAccessError);
    }
    return got;
}

void FileHandle::Close() {
    if (native_ != -1) {
        ::CloseHandle(AsHandle(native_));
        native_ = -1;
    }
}

}  // namespace larkspan::platform
