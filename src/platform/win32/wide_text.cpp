/*
 * Converts texts between UTF-8 and UTF-16 for the system's wide functions, and builds file paths
 * and error texts on top of that. Each conversion calls the system twice, once for the size and
 * once to fill a string of that size. WidePath goes through Widen unless the path passes IsWtf8,
 * and SystemMessage returns its text through Narrow.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <limits>

#include "platform/utf16.h"

namespace larkspan::platform::win32 {
namespace {

// The system takes lengths as int. A longer text is cut at the largest int instead of turning into
// a negative length.
int ClampedLength(std::size_t size) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(size < kMax ? size : kMax);
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
    // The system call treats a length of 0 as an error, so empty text returns early.
    if (utf8.empty()) return std::wstring();
    const int length = ClampedLength(utf8.size());
    int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), wide);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return std::string();
    const int length = ClampedLength(utf16.size());
    int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring WidePath(std::string_view utf8_path) {
    // A name may hold an unpaired surrogate (kept as its three bytes): the
    // path names the file whose name holds it.
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is a UTF-16 code unit");
    std::wstring path;
    if (IsWtf8(utf8_path)) {
        std::u16string wide = Utf8ToUtf16(utf8_path);
        path.assign(wide.begin(), wide.end());
    } else {
        path = Widen(utf8_path);
    }
    // Below the classic limit (with room for a file name the system may
    // append) the path is passed as it is.
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
    // Asks for the size, terminator included. The absolute form is needed because the "\\?\"
    // prefix turns off the system's own handling of "/", "." and "..".
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    DWORD written = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // On success written leaves out the terminator, so 300 characters give size 301 and written
    // 300. A larger result no longer fits, as when the current directory changed between the
    // calls.
    if (written == 0 || written >= size) return path;
    full.resize(written);
    // "\\server\share\..." becomes "\\?\UNC\server\share\...".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer, hence the cast of the pointer's address; it is freed with
    // LocalFree once copied.
    DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message;
    if (length != 0 && text != nullptr) message.assign(text, length);
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(code);
    return Narrow(message);
}

}  // namespace larkspan::platform::win32
