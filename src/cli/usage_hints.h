// What a usage message offers beside the fault: the nearest known name for a
// misspelt one, and a command line the user can paste back into the shell.
//
//   NearestName("--frmat", {"--format", "--output"})   // "--format"
//   ShellWord("my file.vbp")                           // "'my file.vbp'"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan::cli {

// Insertions, deletions, substitutions and swaps of two neighbouring
// characters that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The one name nearest to word, when it is within two edits and no other
// name is as near; none otherwise.
std::optional<std::string> NearestName(std::string_view word,
                                       const std::vector<std::string>& names);

// word as the shell reads it back: unchanged when it holds only safe
// characters, else in single quotes.
std::string ShellWord(std::string_view word);

}  // namespace larkspan::cli
