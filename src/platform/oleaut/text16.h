// Conversions between the UTF-8 text of the object model and the UTF-16
// text of the automation ABI, and the registry's text form of a GUID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/oleaut/oleaut.h"
#include "platform/utf16.h"  // Utf16ToUtf8, Utf8ToUtf16

namespace larkspan::platform {

// Text in the automation ABI's characters (OLECHAR: char16_t here,
// wchar_t on Windows; UTF-16 on both).
using OleString = std::basic_string<OLECHAR>;

// Utf16ToUtf8 and Utf8ToUtf16 (platform/utf16.h) in the ABI's characters.
std::string OleToUtf8(const OLECHAR* text, std::size_t length);
OleString Utf8ToOle(std::string_view text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals.
std::string GuidToString(const GUID& guid);

// Accepts the form above in either letter case; nullopt otherwise.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace larkspan::platform
