// The text operations of the code-structure rules (logical lines,
// statements, procedures, the control inventory).
//
// Unlike the line counters' text_ops.h, these rules treat a tab as a blank,
// as the language does: "blank" is a space or a tab. A word is a run of
// ASCII letters, digits, "_" and bytes of 0x80 and above. Keywords compare
// ASCII case-insensitively (EqualsKey with an upper-case key).
//
//   TrimBlanks("\t Begin VB.Form F \t")  -> "Begin VB.Form F"
//   WordEnd("cmdOK_Click()", 0)          -> 11
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/text_ops.h"

namespace larkspan::analysis {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

namespace detail {

constexpr std::array<bool, 256> MakeWordBytes() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                             (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
    return table;
}

inline constexpr std::array<bool, 256> kWordBytes = MakeWordBytes();

}  // namespace detail

constexpr bool IsWordByte(char c) {
    return detail::kWordBytes[static_cast<unsigned char>(c)];
}

// The index of the first character of text at or after at that is not a
// blank (text.size() when there is none): spaces eight at a time, as most
// lines are indented with them.
inline std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        // Bytes past the end are zeros, which are not spaces.
        const std::uint64_t other = detail::LoadUpToEight(text, at) ^ detail::EightOf(' ');
        if (other == 0) {
            at += 8;
            continue;
        }
        at += detail::LowestNonZeroByte(other);
        if (at >= text.size() || text[at] != '\t') return std::min(at, text.size());
        ++at;
    }
    return text.size();
}

namespace detail {

// The high bit of each byte of eight whose low seven bits lie in [lo, hi].
constexpr std::uint64_t InRange(std::uint64_t low_bits, char lo, char hi) {
    const std::uint64_t at_least = low_bits + EightOf(static_cast<char>(0x80 - lo));
    const std::uint64_t above = low_bits + EightOf(static_cast<char>(0x7F - hi));
    return at_least & ~above & (kEveryByte << 7);
}

// The high bit of each of eight bytes that is a word byte.
constexpr std::uint64_t WordBytes(std::uint64_t bytes) {
    const std::uint64_t low = bytes & ~(kEveryByte << 7);
    // A letter in either case is one in a-z with the 0x20 bit set.
    return (bytes & (kEveryByte << 7)) | InRange(low, '0', '9') |
           InRange(low | EightOf(' '), 'a', 'z') | InRange(low, '_', '_');
}

}  // namespace detail

// The index just past the word starting at at (at itself when no word
// starts there), eight bytes at a time.
inline std::size_t WordEnd(std::string_view text, std::size_t at) {
    for (;; at += 8) {
        if (at >= text.size()) return text.size();
        // Bytes past the end are zeros, which are no word bytes.
        const std::uint64_t other =
            ~detail::WordBytes(detail::LoadUpToEight(text, at)) & (detail::kEveryByte << 7);
        if (other != 0) return std::min(text.size(), at + detail::LowestNonZeroByte(other));
    }
}

// The size of text without its trailing blanks.
constexpr std::size_t BlankTrimmedSize(std::string_view text) {
    std::size_t size = text.size();
    while (size > 0 && IsBlank(text[size - 1])) --size;
    return size;
}

// Blanks removed at both ends.
inline std::string_view TrimBlanks(std::string_view text) {
    const std::size_t begin = SkipBlanks(text, 0);
    return text.substr(begin, BlankTrimmedSize(text) - begin);
}

}  // namespace larkspan::analysis
