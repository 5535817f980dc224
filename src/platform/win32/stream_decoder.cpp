#include "platform/stream_decoder.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "larkspan/error.h"
#include "platform/win32/wide_text.h"

namespace larkspan::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A number made of digits only; 0 for anything else.
UINT Digits(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    UINT value = 0;
    for (char c : text) value = value * 10 + static_cast<UINT>(c - '0');
    return value;
}

// Code page numbers of the common names ("1252", "CP1252", "UTF-8",
// "ISO-8859-2", "SHIFT_JIS" ...); 0 for a name the system does not know.
UINT CodePageNumber(std::string_view name) {
    std::string upper = Upper(name);
    UINT number = Digits(upper);
    if (number == 0) {
        for (std::string_view prefix : {"CP", "WINDOWS-", "IBM"})
            if (upper.rfind(prefix, 0) == 0)
                number = Digits(std::string_view(upper).substr(prefix.size()));
    }
    if (number == 0 && upper.rfind("ISO-8859-", 0) == 0) {
        UINT part = Digits(std::string_view(upper).substr(9));
        if (part >= 1 && part <= 15) number = 28590 + part;
    }
    if (number == 0) {
        static constexpr std::array<std::pair<std::string_view, UINT>, 16> kNames{{
            {"UTF-8", CP_UTF8},
            {"UTF8", CP_UTF8},
            {"US-ASCII", 20127},
            {"ASCII", 20127},
            {"LATIN1", 28591},
            {"SHIFT_JIS", 932},
            {"SHIFT-JIS", 932},
            {"SJIS", 932},
            {"EUC-JP", 20932},
            {"GBK", 936},
            {"GB2312", 936},
            {"GB18030", 54936},
            {"BIG5", 950},
            {"EUC-KR", 51949},
            {"KOI8-R", 20866},
            {"KOI8-U", 21866},
        }};
        for (const auto& [known, value] : kNames)
            if (upper == known) number = value;
    }
    return number != 0 && ::IsValidCodePage(number) ? number : 0;
}

UINT CodePageOf(void* handle) {
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(handle));
}

// The length of the longest start of bytes that ends on a character
// boundary: a character split at the end of a chunk waits for the next one.
std::size_t CompletePrefix(UINT code_page, std::string_view bytes) {
    CPINFO info{};
    if (bytes.empty() || !::GetCPInfo(code_page, &info) || info.MaxCharSize <= 1)
        return bytes.size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (code_page == CP_UTF8) {
        // Back to the last lead byte; cut there when its sequence is short.
        std::size_t start = bytes.size();
        for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
            unsigned char c = byte(bytes.size() - back);
            if ((c & 0xC0) != 0x80) {
                start = bytes.size() - back;
                break;
            }
        }
        if (start == bytes.size()) return bytes.size();
        unsigned char lead = byte(start);
        std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return bytes.size() - start < needed ? start : bytes.size();
    }
    if (info.LeadByte[0] != 0 && info.MaxCharSize == 2) {
        // Double-byte code pages: walk the characters from the start.
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (::IsDBCSLeadByteEx(code_page, byte(i))) {
                if (i + 1 == bytes.size()) return i;
                i += 2;
            } else {
                ++i;
            }
        }
        return bytes.size();
    }
    // Other multi-byte code pages: the longest start that decodes without
    // a fault, holding back at most one character's bytes.
    for (std::size_t held = 0; held < info.MaxCharSize && held < bytes.size(); ++held) {
        int size = static_cast<int>(bytes.size() - held);
        if (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0) >
            0)
            return bytes.size() - held;
    }
    return bytes.size();
}

void AppendDecoded(UINT code_page, std::string_view bytes, std::string& out) {
    if (bytes.empty()) return;
    int size = static_cast<int>(bytes.size());
    int wide = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    if (wide <= 0) {
        for (std::size_t i = 0; i < bytes.size(); ++i) out.append(kReplacement);
        return;
    }
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), wide);
    out.append(win32::Narrow(text));
}

}  // namespace

std::string IconvCodePageName(std::string_view name) {
    UINT number = CodePageNumber(name);
    return number == 0 ? std::string() : "CP" + std::to_string(number);
}

StreamDecoder::StreamDecoder(const std::string& name) {
    UINT number = CodePageNumber(name);
    if (number == 0) throw PlatformError(kInvalidProcedureCall);
    handle_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::Decode(std::string_view input, bool last, std::string& out) {
    constexpr std::size_t kPiece = 1u << 20;  // keeps every call's length in an int
    pending_.append(input);
    const UINT code_page = CodePageOf(handle_);
    std::size_t complete = CompletePrefix(code_page, pending_);
    for (std::size_t done = 0; done < complete;) {
        std::size_t piece = std::min(kPiece, complete - done);
        if (done + piece < complete)
            piece = CompletePrefix(code_page, std::string_view(pending_).substr(done, piece));
        if (piece == 0) piece = complete - done;
        AppendDecoded(code_page, std::string_view(pending_).substr(done, piece), out);
        done += piece;
    }
    pending_.erase(0, complete);
    if (last) {
        // Bytes of a character the file does not finish.
        for (std::size_t i = 0; i < pending_.size(); ++i) out.append(kReplacement);
        pending_.clear();
    }
}

// Windows reads 8-bit text in the system's ANSI code page.
std::string DecodeAutoText(std::string_view bytes) {
    std::string out;
    AppendDecoded(CP_ACP, bytes, out);
    return out;
}

}  // namespace larkspan::platform
