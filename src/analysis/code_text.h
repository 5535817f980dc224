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
// blank (text.size() when there is none).
LARKSPAN_INLINE std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    return FindInBlocks(text, at, [](const platform::ByteBlock& block) {
        return ~(block.Equal(' ') | block.Equal('\t'));
    });
}

// The index just past the word starting at at (at itself when no word
// starts there): the first byte that is no word byte (kWordBytes).
LARKSPAN_INLINE std::size_t WordEnd(std::string_view text, std::size_t at) {
    return FindInBlocks(text, at, [](const platform::ByteBlock& block) {
        return ~(block.High() | block.Within('0', '9') | block.WithBit20().Within('a', 'z') |
                 block.Equal('_'));
    });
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
