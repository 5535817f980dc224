/*
 * Decides whether a "/"-separated path fits an exclude pattern. The constructor cuts the pattern
 * into names once, and each query cuts its path the same way, so both sides are compared name by
 * name. One matcher walks the lists of names and lets "**" span folders; for each ordinary name it
 * calls a second one that walks the characters. A caller can ask about one path, or about a folder
 * whose contents are to be passed over as a whole.
 */
#include "cli/path_glob.h"

#include <algorithm>

#include "platform/path_resolver.h"

namespace larkspan::cli {
namespace {

// The names are views into path, whose text must outlive them.
std::vector<std::string_view> SplitNames(std::string_view path) {
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty()) names.push_back(name);  // "a//b" is "a/b"
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

// One name against one name pattern of "*", "?" and letters.
bool NameMatches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;  // the last "*" seen, to retry from
    std::size_t star_name = 0;
    while (n < name.size()) {
        // Tested before the plain comparison, or a "*" in the name itself would use up the
        // wildcard as a letter.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' ||
                    platform::FoldAsciiCase(pattern[p]) == platform::FoldAsciiCase(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // "*ab" against "aab": "b" fails on the second "a", so the "*" takes the first "a" and
            // "ab" fits the rest. Going back to the last "*" is enough, as an earlier one could
            // only leave less of the name.
            p = star + 1;  // the "*" takes one more character
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// patterns[p, end) against names[n, ...).
bool NamesMatch(const std::vector<std::string>& patterns, std::size_t p, std::size_t end,
                const std::vector<std::string_view>& names, std::size_t n) {
    while (p < end) {
        if (patterns[p] == "**") {
            // At the end, everything below: one name or more.
            if (p + 1 == end) return n < names.size();
            // Zero or more folders: the rest of the pattern from each place on.
            for (std::size_t from = n; from <= names.size(); ++from)
                if (NamesMatch(patterns, p + 1, end, names, from)) return true;
            return false;
        }
        // The end is checked first, since names[n] would be out of range there.
        if (n == names.size() || !NameMatches(patterns[p], names[n])) return false;
        ++p;
        ++n;
    }
    return n == names.size();
}

}  // namespace

PathGlob::PathGlob(std::string_view pattern) : pattern_(pattern) {
    std::string_view names = pattern;
    while (names.substr(0, 2) == "./") names.remove_prefix(2);
    for (std::string_view name : SplitNames(names)) {
        // "***" or "a/**/**/b" add nothing to one "**".
        const bool any_folders =
            name.find_first_not_of('*') == std::string_view::npos && name.size() >= 2;
        // MatchesAllBelow relies on this: it drops one final "**", and a second one left behind
        // would still demand a name below the folder.
        if (any_folders && !names_.empty() && names_.back() == "**") continue;
        names_.emplace_back(any_folders ? "**" : name);
    }
}

bool PathGlob::Matches(std::string_view relative_path) const {
    return NamesMatch(names_, 0, names_.size(), SplitNames(relative_path), 0);
}

bool PathGlob::MatchesAllBelow(std::string_view folder) const {
    const std::vector<std::string_view> names = SplitNames(folder);
    if (NamesMatch(names_, 0, names_.size(), names, 0)) return true;
    return names_.size() > 1 && names_.back() == "**" &&
           NamesMatch(names_, 0, names_.size() - 1, names, 0);
}

bool AnyMatches(const std::vector<PathGlob>& globs, std::string_view relative_path) {
    return std::any_of(globs.begin(), globs.end(),
                       [&](const PathGlob& glob) { return glob.Matches(relative_path); });
}

// With no globs the answer is false, so nothing is excluded.
bool AnyMatchesAllBelow(const std::vector<PathGlob>& globs, std::string_view folder) {
    return std::any_of(globs.begin(), globs.end(),
                       [&](const PathGlob& glob) { return glob.MatchesAllBelow(folder); });
}

}  // namespace larkspan::cli
