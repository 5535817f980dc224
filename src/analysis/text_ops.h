// The text operations every source rule is built from.
//
// Trimming removes the space character only: a tab is an ordinary
// character, so a tab-indented line keeps its tab. Keyword tests ignore
// letter case by comparing the upper-cased text with an upper-case key;
// only ASCII letters change, which is exact for every key (all keys are
// ASCII and no other letter of the 8-bit code pages upper-cases to one).
//
//   Trim("  Dim a  ")                  -> "Dim a"
//   StartsWithKey("Private Sub", "PRIVATE") -> true
//   EqualsKey("end", "END")            -> true
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analysis/block_search.h"

namespace larkspan::analysis {

namespace detail {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// The byte c in each of eight places.
constexpr std::uint64_t EightOf(char c) {
    return kEveryByte * static_cast<unsigned char>(c);
}

// The high bit of each zero byte of x, and possibly of bytes above the
// lowest zero byte (a borrow): the lowest bit set is always exact.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
    return (x - kEveryByte) & ~x & (kEveryByte << 7);
}

// The high bit of the lowest space or tab byte of x, and possibly of bytes
// above it (see ZeroBytes); zeros are neither.
constexpr std::uint64_t SeparatorBytes(std::uint64_t x) {
    return ZeroBytes(x ^ EightOf(' ')) | ZeroBytes(x ^ EightOf('\t'));
}

// The place (0 to 7) of the lowest byte of x that is not zero (x != 0).
constexpr std::size_t LowestNonZeroByte(std::uint64_t x) {
    return static_cast<std::size_t>(std::countr_zero(x)) / 8;
}

}  // namespace detail

// The position of the first of the given bytes in text at or after at,
// sixteen bytes at a time; text.size() when there is none.
template <char... kBytes>
LARKSPAN_INLINE std::size_t FindAnyByte(std::string_view text, std::size_t at) {
    return FindInBlocks(
        text, at, [](const platform::ByteBlock& block) { return (block.Equal(kBytes) | ...); });
}

// The number of spaces at the start of text, sixteen bytes at a time (most
// lines are indented).
LARKSPAN_INLINE std::size_t LeadingSpaces(std::string_view text) {
    return FindInBlocks(text, 0,
                        [](const platform::ByteBlock& block) { return ~block.Equal(' '); });
}

// The index of the first space or tab in text at or after at (text.size()
// when there is none): where a word that starts at at ends.
LARKSPAN_INLINE std::size_t FindWordEnd(std::string_view text, std::size_t at) {
    return FindAnyByte<' ', '\t'>(text, at);
}

// Spaces removed at the start.
inline std::string_view LeftTrim(std::string_view text) {
    return text.substr(LeadingSpaces(text));
}

// Spaces removed at the end.
inline std::string_view RightTrim(std::string_view text) {
    std::size_t size = text.size();
    while (size > 0 && text[size - 1] == ' ') --size;
    return text.substr(0, size);
}

// Spaces removed at both ends.
inline std::string_view Trim(std::string_view text) {
    return RightTrim(LeftTrim(text));
}

// The upper-case form of an ASCII letter; every other byte unchanged.
inline constexpr char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// True when the first key.size() characters of text, upper-cased, equal
// the upper-case key (false when text is shorter).
inline bool StartsWithKey(std::string_view text, std::string_view upper_key) {
    if (text.size() < upper_key.size()) return false;
    for (std::size_t i = 0; i < upper_key.size(); ++i)
        if (UpperCase(text[i]) != upper_key[i]) return false;
    return true;
}

// True when text, upper-cased, equals the upper-case key.
inline bool EqualsKey(std::string_view text, std::string_view upper_key) {
    return text.size() == upper_key.size() && StartsWithKey(text, upper_key);
}

// True when the text holds the key, compared exactly (letter case matters).
inline bool Contains(std::string_view text, std::string_view key) {
    return text.find(key) != std::string_view::npos;
}

}  // namespace larkspan::analysis
