/*
 * Cuts names out of project lines and makes member keys. The names are views into the caller's
 * line, so they must be used or copied before that line goes away.
 */
#include "members/member_lines.h"

namespace larkspan::members {

bool IsMemberLine(std::string_view line, std::string_view prefix) {
    // substr stops at the line's end, so a line shorter than the prefix simply compares unequal.
    return line.substr(0, prefix.size()) == prefix;
}

std::string_view TextAfterEquals(std::string_view line) {
    auto equals = line.find('=');
    return equals == std::string_view::npos ? line : line.substr(equals + 1);
}

std::string_view NameAfterSemicolon(std::string_view text) {
    auto semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return text;
    std::string_view name = text.substr(semicolon + 1);
    // Only spaces after the ";" give an empty name.
    auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

std::string MemberKey(std::int16_t number) {
    std::string key = "E";
    key += std::to_string(number);
    return key;
}

}  // namespace larkspan::members
