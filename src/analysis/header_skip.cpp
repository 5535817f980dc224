/*
 * Advances the header state line by line until code begins.
 */
#include "analysis/header_skip.h"

namespace larkspan::analysis {

bool HeaderSkip::IsFirstCodeLine(std::string_view head) {
    if (state_ == State::kDesignerHeader) {
        if (EqualsKey(head, "END")) state_ = State::kAttributeLines;
        // The closing END line is itself still header.
        return false;
    }
    if (head.starts_with("Attribute")) return false;
    state_ = State::kCode;
    return true;
}

}  // namespace larkspan::analysis
