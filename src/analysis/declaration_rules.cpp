#include "analysis/declaration_rules.h"

#include <limits>

namespace larkspan::analysis {

void DeclarationItemCounter::Feed(std::string_view text) {
    if (in_comment_) return;
    // The state in locals for the loop, stored once after it.
    std::int64_t items = items_;
    std::size_t depth = depth_;
    bool in_string = in_string_;
    for (char c : text) {
        if (in_string) {
            // A doubled quote closes and reopens the literal: same effect.
            if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '(':
                ++depth;
                break;
            case ')':
                if (depth > 0) --depth;
                break;
            case '\'':
                in_comment_ = true;  // the rest is a comment
                items_ = items;
                return;
            case ',':
                if (depth == 0) ++items;
                break;
            default:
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

std::int32_t CountDeclarationItems(std::string_view line) {
    DeclarationItemCounter counter;
    counter.Feed(line);
    return Items32(counter.Items());
}

}  // namespace larkspan::analysis
