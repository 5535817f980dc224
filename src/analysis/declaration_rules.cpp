#include "analysis/declaration_rules.h"

namespace larkspan::analysis {

std::int32_t CountDeclarationItems(std::string_view line) {
    std::int32_t items = 1;
    std::size_t depth = 0;  // open parentheses
    bool in_string = false;
    for (char c : line) {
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
                return items;  // the rest is a comment
            case ',':
                if (depth == 0) items = platform::Add32(items, 1);
                break;
            default:
                break;
        }
    }
    return items;
}

}  // namespace larkspan::analysis
