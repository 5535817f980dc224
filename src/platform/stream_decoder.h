// Decodes a byte stream in an explicit 8-bit or double-byte code page to
// UTF-8, chunk by chunk (a character split across two chunks is kept for the
// next one). Bytes the code page does not define become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace larkspan::platform {

class StreamDecoder {
  public:
    // name as accepted by SetCodePage ("1252", "932", "CP437", an iconv name).
    explicit StreamDecoder(const std::string& name);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Appends the UTF-8 of input (after any bytes held back) to out.
    // With last set, held-back bytes are flushed as U+FFFD.
    void Decode(std::string_view input, bool last, std::string& out);

  private:
    void* handle_;
    std::string pending_;
};

// The iconv name of a code page name; "" when the system cannot decode it.
std::string IconvCodePageName(std::string_view name);

// How "auto" decodes a returned text that is not all ASCII. Linux has no
// system code page: UTF-8 when the bytes are valid UTF-8, otherwise
// Windows-1252. Windows: the system's ANSI code page.
std::string DecodeAutoText(std::string_view bytes);

}  // namespace larkspan::platform
