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

#include <cstddef>
#include <string_view>

namespace larkspan::analysis {

// Spaces removed at the start.
inline std::string_view LeftTrim(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    return text.substr(first);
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
