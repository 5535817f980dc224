/*
 * Holds the process-wide code page setting and turns the bytes of a text into UTF-8. The setting
 * sits behind one mutex, is either "auto" or a name that IconvCodePageName knows, and is handed
 * out as a copy. DecodeText returns ASCII and text already marked as UTF-8 unchanged and sends the
 * rest to DecodeAutoText. The UTF-8 check and the repair both step through their input with
 * Utf8SequenceLength, so they agree on what is malformed.
 */
#include "larkspan/code_page.h"

#include <cstdint>
#include <mutex>

#include "larkspan/error.h"
#include "platform/stream_decoder.h"
#include "platform/text_decoding.h"

namespace larkspan {
namespace {

std::mutex& CodePageMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& CodePageSetting() {
    static std::string setting = "auto";
    return setting;
}

bool IsAuto(std::string_view name) {
    return name.empty() || name == "auto";
}

}  // namespace

void SetCodePage(std::string_view name) {
    // An empty name is stored as "auto", so CodePageIsAuto needs a single comparison.
    std::string chosen = IsAuto(name) ? std::string("auto") : std::string(name);
    // Checked before anything is stored, so a refused name leaves the previous setting in force.
    if (chosen != "auto" && platform::IconvCodePageName(chosen).empty())
        throw PlatformError(kInvalidProcedureCall);
    std::lock_guard lock(CodePageMutex());
    CodePageSetting() = std::move(chosen);
}

std::string CodePage() {
    std::lock_guard lock(CodePageMutex());
    return CodePageSetting();
}

namespace platform {

bool CodePageIsAuto() {
    return CodePage() == "auto";
}

namespace {

// Windows-1252 code points of the bytes 0x80..0x9F; the five bytes it leaves
// undefined map to the same code point, as Windows does.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Handles code points up to 0xFFFF, having no four-byte form; the table above stays below that.
// 0x20AC gives E2 82 AC.
void AppendUtf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0xA0) {
            AppendUtf8(kWindows1252High[c - 0x80], out);
        } else {
            // From 0xA0 up the byte is its own code point: 0xE9 is U+00E9, written C3 A9.
            AppendUtf8(c, out);
        }
    }
    return out;
}

// Length of the well-formed sequence starting at i, or 0 when there is none; i must be below
// bytes.size(). C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) return 1;
    std::size_t extra;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end counts as malformed.
    if (i + extra >= bytes.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        auto cc = static_cast<unsigned char>(bytes[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // These values fit the bit pattern but are not UTF-8: E0 80 80 is an overlong 0, ED A0 80 the
    // surrogate 0xD800.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            // Only one byte is skipped, so a cut-off E2 82 becomes two replacement characters and
            // a valid character after a bad byte survives.
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string DecodeText(std::string_view bytes, bool already_utf8) {
    if (already_utf8) return std::string(bytes);
    bool ascii = true;
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return std::string(bytes);
    return DecodeAutoText(bytes);
}

}  // namespace platform
}  // namespace larkspan
