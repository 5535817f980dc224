/*
 * Counts the items of a declaration line by jumping between the few bytes that matter, with quote,
 * parenthesis and comment state carried from one piece to the next.
 */
#include "analysis/declaration_rules.h"

#include <limits>

namespace larkspan::analysis {

void DeclarationItemCounter::Feed(std::string_view text) {
    if (in_comment_) return;
    // The state in locals for the loop, stored once after it.
    std::int64_t items = items_;
    std::size_t depth = depth_;
    bool in_string = in_string_;
    for (std::size_t at = 0;;) {
        if (in_string) {
            // A doubled quote closes and reopens the literal: same effect.
            at = FindAnyByte<'"'>(text, at);
            if (at == text.size()) break;
            in_string = false;
            ++at;
            continue;
        }
        at = FindAnyByte<'"', '(', ')', '\'', ','>(text, at);
        if (at == text.size()) break;
        switch (text[at++]) {
            case '"':
                in_string = true;
                break;
            case '(':
                ++depth;
                break;
            case ')':
                // An unmatched ")" leaves the depth at 0; the unsigned value would otherwise wrap
                // and hide every later top-level comma.
                if (depth > 0) --depth;
                break;
            case '\'':
                in_comment_ = true;  // the rest is a comment
                // Depth and string state need no storing, since later pieces are ignored.
                items_ = items;
                return;
            default:  // ','
                if (depth == 0) ++items;
                break;
        }
    }
    items_ = items;
    depth_ = depth;
    in_string_ = in_string;
}

std::int32_t Items32(std::int64_t items) {
    if (items > std::numeric_limits<std::int32_t>::max()) throw PlatformError(kOverflow);
    return static_cast<std::int32_t>(items);
}

// "Dim m(1 To 3, 1 To 4), b" gives 2: the first comma is at depth 1, the second at 0. An empty
// line gives 1, the counter's start.
std::int32_t CountDeclarationItems(std::string_view line) {
    DeclarationItemCounter counter;
    counter.Feed(line);
    return Items32(counter.Items());
}

}  // namespace larkspan::analysis
