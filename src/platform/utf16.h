// UTF-16 text from and to the UTF-8 of the object model, losslessly: an
// unpaired surrogate (which UTF-16 text from a client or a file system may
// hold) is kept in UTF-8 as the three bytes of its code point (WTF-8).
#pragma once

#include <string>
#include <string_view>

namespace larkspan::platform {

// UTF-16 to UTF-8. An unpaired surrogate is kept as the three bytes of its
// code point, so Utf8ToUtf16 gives back exactly the text given; text
// without one is plain UTF-8.
std::string Utf16ToUtf8(std::u16string_view text);

// True for UTF-8 that may also hold unpaired surrogates as the three bytes
// of their code point (ED A0..BF 80..BF), as Utf16ToUtf8 writes them.
bool IsWtf8(std::string_view text);

// UTF-8 (with unpaired surrogates as Utf16ToUtf8 writes them) to UTF-16.
// Bytes that are not that are read as Windows-1252, so no byte is lost.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace larkspan::platform
