// Conversions between the UTF-8 text of the object model and the UTF-16
// text of the automation ABI, and the registry's text form of a GUID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/oleaut/oleaut.h"

namespace larkspan::platform {

// Text in the automation ABI's characters (OLECHAR: char16_t here,
// wchar_t on Windows; UTF-16 on both).
using OleString = std::basic_string<OLECHAR>;

std::string OleToUtf8(const OLECHAR* text, std::size_t length);
OleString Utf8ToOle(std::string_view text);

// UTF-16 to UTF-8. An unpaired surrogate is kept as the three bytes of its
// code point (WTF-8), so Utf8ToUtf16 gives back exactly the text given; text
// without one is plain UTF-8.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 (with unpaired surrogates as Utf16ToUtf8 writes them) to UTF-16.
// Bytes that are not that are read as Windows-1252, so no byte is lost.
std::u16string Utf8ToUtf16(std::string_view text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals.
std::string GuidToString(const GUID& guid);

// Accepts the form above in either letter case; nullopt otherwise.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace larkspan::platform
