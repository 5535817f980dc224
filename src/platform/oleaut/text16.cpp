/*
 * Converts automation strings to and from UTF-8 and GUIDs to and from their braced text. String
 * calls only adapt types and pass the work to the UTF-16 converters. GUID parsing checks the fixed
 * layout first, then reads each field by position.
 */
#include "platform/oleaut/text16.h"

#include <cstdio>

namespace larkspan::platform {
namespace {

// Returns -1 for a character that is not a hex digit, which the parser turns into nullopt.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

static_assert(sizeof(OLECHAR) == sizeof(char16_t), "OLECHAR is a UTF-16 code unit");

std::string OleToUtf8(const OLECHAR* text, std::size_t length) {
    if (text == nullptr) return std::string();
    // The length is passed on, so embedded NULs do not end the text.
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

OleString Utf8ToOle(std::string_view text) {
    std::u16string wide = Utf8ToUtf16(text);
    return OleString(reinterpret_cast<const OLECHAR*>(wide.data()), wide.size());
}

std::string GuidToString(const GUID& guid) {
    // 38 characters and the final NUL.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

// Accepts both letter cases but nothing before or after the braces.
std::optional<GUID> GuidFromString(std::string_view text) {
    // Positions of the hex digits in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    // At most 8 digits are read per call, so the 64-bit value cannot overflow.
    auto hex = [&](std::size_t from, std::size_t count) -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            int digit = HexValue(text[i]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
        }
        return value;
    };
    GUID guid{};
    auto d1 = hex(1, 8), d2 = hex(10, 4), d3 = hex(15, 4);
    if (!d1 || !d2 || !d3) return std::nullopt;
    guid.Data1 = static_cast<std::uint32_t>(*d1);
    guid.Data2 = static_cast<std::uint16_t>(*d2);
    guid.Data3 = static_cast<std::uint16_t>(*d3);
    // The step from 22 to 25 skips the dash at 24.
    const std::size_t starts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        auto b = hex(starts[i], 2);
        if (!b) return std::nullopt;
        guid.Data4[i] = static_cast<std::uint8_t>(*b);
    }
    return guid;
}

}  // namespace larkspan::platform
