#include "analysis/declaration_rules.h"

#include <limits>

namespace larkspan::analysis {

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
