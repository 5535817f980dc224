// A pattern for paths below a directory argument, as `--exclude` takes it.
// It matches the whole "/"-separated path, letters compared as the path
// resolver compares them (ASCII case folded): "*" is any run of characters
// within one name, "?" one character of a name, a "**" name zero or more
// folders, and at the end everything below ("**/orig/**" is every path
// through a folder "orig"). A leading "./" and a trailing "/" are not part
// of it.
//
//   PathGlob glob("**/archiv/**");
//   glob.Matches("old/Archiv/App.vbp")   // true
//   glob.Matches("old/Archiv")           // false: the folder itself is not below it,
//   glob.MatchesAllBelow("old/Archiv")   // but all it holds is: the walk does not enter it
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkspan::cli {

class PathGlob {
  public:
    explicit PathGlob(std::string_view pattern);
    bool Matches(std::string_view relative_path) const;
    // Whether the folder or everything below it matches.
    bool MatchesAllBelow(std::string_view folder) const;
    const std::string& Pattern() const { return pattern_; }

  private:
    std::string pattern_;             // as given
    std::vector<std::string> names_;  // between the "/"
};

// Whether any of globs matches the path.
bool AnyMatches(const std::vector<PathGlob>& globs, std::string_view relative_path);
bool AnyMatchesAllBelow(const std::vector<PathGlob>& globs, std::string_view folder);

}  // namespace larkspan::cli
