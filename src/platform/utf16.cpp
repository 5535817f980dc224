/*
 * Converts text between UTF-16 and UTF-8 one code point at a time: a loop decodes the source, then
 * AppendUtf8 or AppendUtf16 encodes the result. Utf8ToUtf16 runs IsWtf8 over the whole input first
 * and sends text that fails through DecodeWindows1252. Its decoding loop depends on that step,
 * since it checks neither bounds nor continuation bytes itself.
 */
#include "platform/utf16.h"

#include "platform/text_decoding.h"

namespace larkspan::platform {
namespace {

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give
        // DE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (code >> 10));
        out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
}

}  // namespace

bool IsWtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(text, i);
        // Utf8SequenceLength answers 0 for surrogates, so their three-byte form is recognised
        // here.
        if (length == 0 && i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xED &&
            (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80)
            length = 3;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            // AppendUtf8 does not reject surrogates, which is what lets a lone one through.
            AppendUtf8(out, unit);  // an unpaired surrogate too: its own three bytes
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::string decoded;
    if (!IsWtf8(text)) {
        decoded = DecodeWindows1252(text);
        // The view now points into decoded, which therefore has to outlive the loop below.
        text = decoded;
    }
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte alone settles the length, because a stray continuation byte cannot get
        // this far.
        int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1   ? byte
                        : length == 2 ? byte & 0x1F
                        : length == 3 ? byte & 0x0F
                                      : byte & 0x07;
        // E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        AppendUtf16(out, code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace larkspan::platform
