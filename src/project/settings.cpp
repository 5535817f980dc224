/*
 * Finds a key at the start of a line in a project text and turns the rest of that line into a text
 * or a 16-bit number. Both readers share the key search and the line end, and report malformed
 * values by throwing PlatformError. The project type is mapped separately, from a line the caller
 * hands in.
 */
#include "project/settings.h"

#include <limits>

#include "larkspan/error.h"
#include "platform/line_scan.h"

namespace larkspan::project {
namespace {

std::size_t EndOfLine(std::string_view text, std::size_t from) {
    return from + platform::FindLineEnd(text.data() + from, text.size() - from);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<std::size_t> FindKeyAtLineStart(std::string_view text, std::string_view key) {
    // A hit inside a longer key is passed over: for "Name=" in "ExeName=a\nName=b" the hit at 3
    // follows an 'e', the one at 10 follows the line feed.
    for (std::size_t pos = text.find(key); pos != std::string_view::npos;
         pos = text.find(key, pos + 1)) {
        if (pos == 0 || text[pos - 1] == '\r' || text[pos - 1] == '\n') return pos;
    }
    return std::nullopt;
}

std::optional<std::string_view> ReadTextSetting(std::string_view text, std::string_view key) {
    auto pos = FindKeyAtLineStart(text, key);
    if (!pos) return std::nullopt;
    const std::size_t value_start = *pos + key.size();
    std::string_view rest = text.substr(value_start, EndOfLine(text, value_start) - value_start);
    std::size_t open = rest.find('"');
    if (open == std::string_view::npos) return rest;
    std::size_t close = rest.find('"', open + 1);
    if (close == std::string_view::npos) throw PlatformError(kInvalidProcedureCall);
    // Empty quotes give an empty view, not nullopt. The view points into text, which must outlive
    // it.
    return rest.substr(open + 1, close - open - 1);
}

std::int16_t ReadNumericSetting(std::string_view text, std::string_view key) {
    auto pos = FindKeyAtLineStart(text, key);
    if (!pos) return -1;
    const std::size_t value_start = *pos + key.size();
    std::string_view value = text.substr(value_start, EndOfLine(text, value_start) - value_start);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);

    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    if (value.empty()) throw PlatformError(kTypeMismatch);
    std::int64_t magnitude = 0;
    for (char c : value) {
        // Tested for digits past the saturation point too, so a long number with a stray letter is
        // a type mismatch, not an overflow.
        if (c < '0' || c > '9') throw PlatformError(kTypeMismatch);
        // Saturate: every value past the range is an overflow anyway.
        if (magnitude <= 1'000'000) magnitude = magnitude * 10 + (c - '0');
    }
    // The sign is applied in 64 bits, before the range check, so -32768 passes while 32768 throws.
    std::int64_t number = negative ? -magnitude : magnitude;
    if (number < std::numeric_limits<std::int16_t>::min() ||
        number > std::numeric_limits<std::int16_t>::max())
        throw PlatformError(kOverflow);
    return static_cast<std::int16_t>(number);
}

std::string ProjectTypeOfFirstLine(std::string_view line) {
    std::size_t equals = line.find('=');
    std::string value(equals == std::string_view::npos ? line : line.substr(equals + 1));
    for (char& c : value)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The match is exact after ASCII uppercasing: "Type=Exe" gives EXE, but a trailing blank or CR
    // gives "Unknown".
    if (value == "EXE") return "Standard Exe";
    if (value == "OLEDLL") return "ActiveX DLL";
    if (value == "CONTROL") return "ActiveX Control";
    if (value == "OLEEXE") return "ActiveX Exe";
    return "Unknown";
}

}  // namespace larkspan::project
