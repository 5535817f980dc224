// Texts at the Win32 boundary: the object model's texts are UTF-8, the
// system's wide functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace larkspan::platform::win32 {

// UTF-8 to UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// A path for the file functions. "/" and "\" both separate; a path too long
// for the classic limit is made absolute and given the "\\?\" prefix, so
// deep project trees open as the short ones do. An unpaired surrogate kept
// as its three bytes (platform/utf16.h) is that surrogate in the name.
std::wstring WidePath(std::string_view utf8_path);

// The system's text for an error code, without its line end.
std::string SystemMessage(unsigned long code);

}  // namespace larkspan::platform::win32
