/*
 * Finds a suggestion for a mistyped name and quotes words for a shell command line. NearestName
 * measures the word against each candidate with EditDistance and answers only when a single name
 * is nearest; ShellWord works on its own. No function keeps state between calls.
 */
#include "cli/usage_hints.h"

#include <algorithm>
#include <limits>

namespace larkspan::cli {

// Works on bytes, so a character of several UTF-8 bytes can cost several edits. A swapped pair is
// not edited again: "ca" to "abc" costs 3, not 2.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Three rows of the distance table: two before and the current one.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    // From an empty prefix of a, the first j characters of b take j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap costs one edit on top of the row two back: "ab" to "ba" gives before[0] + 1 =
            // 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Two swaps rotate the rows; current gets the oldest one, which the next round overwrites.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // The last rotation left the finished row here; with a empty it is still the starting row.
    return previous[b.size()];
}

std::optional<std::string> NearestName(std::string_view word,
                                       const std::vector<std::string>& names) {
    constexpr std::size_t kMostEdits = 2;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    std::optional<std::string> nearest;
    bool tied = false;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        // A strictly nearer name also clears a tie among farther ones.
        if (distance < best) {
            best = distance;
            nearest = name;
            tied = false;
        } else if (distance == best && name != *nearest) {
            // A name listed twice does not tie with itself.
            tied = true;
        }
    }
    if (!nearest || best > kMostEdits || tied) return std::nullopt;
    return nearest;
}

std::string ShellWord(std::string_view word) {
    // An empty word must be quoted as '', or the shell would drop the argument.
    const bool safe = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./,:=+@%").find(c) != std::string_view::npos;
    });
    if (safe) return std::string(word);
    std::string quoted = "'";
    for (char c : word) {
        // Nothing can be escaped inside single quotes, so the quote is closed, escaped and
        // reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace larkspan::cli
