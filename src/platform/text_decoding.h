// Decoding of returned texts (settings, list items, declared names).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkspan::platform {

// In "auto" mode: UTF-8 when the bytes are valid UTF-8 and hold a
// non-ASCII byte, otherwise Windows-1252 (on Windows: the system's ANSI
// code page, DecodeAutoText). When the source stream was
// decoded by an explicit code page (already_utf8), the bytes are returned
// unchanged.
std::string DecodeText(std::string_view bytes, bool already_utf8);

// Windows-1252 bytes to UTF-8 (the five undefined bytes map to the same
// code points).
std::string DecodeWindows1252(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// The length of the valid UTF-8 sequence starting at bytes[i] (1 for an
// ASCII byte), or 0 when none starts there: overlong forms, surrogates,
// values past U+10FFFF and truncated sequences are not UTF-8.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);

// The bytes with every byte that starts no valid UTF-8 sequence replaced by
// U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// True when the process-wide code page is "auto".
bool CodePageIsAuto();

}  // namespace larkspan::platform
