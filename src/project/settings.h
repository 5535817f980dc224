// The two families of settings readers over a project text, and the
// project-type mapping of its first line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larkspan::project {

// Position of the first occurrence of key that begins a line (at the start
// of the text or right after a CR or LF); nullopt when there is none.
std::optional<std::size_t> FindKeyAtLineStart(std::string_view text, std::string_view key);

// The raw bytes of a text setting: between the first two quotes on the
// key's line, or the rest of the line after "=" when the line holds no
// quote; nullopt when the key is absent. Error 5 for an unclosed quote.
std::optional<std::string_view> ReadTextSetting(std::string_view text, std::string_view key);

// A numeric setting; -1 when the key is absent. Error 13 for a value that is
// not a decimal integer, 6 outside -32768..32767.
std::int16_t ReadNumericSetting(std::string_view text, std::string_view key);

// "Standard Exe", "ActiveX DLL", "ActiveX Control", "ActiveX Exe" or
// "Unknown" for the first line of a project file.
std::string ProjectTypeOfFirstLine(std::string_view line);

}  // namespace larkspan::project
