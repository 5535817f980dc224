#include "analysis/header_skip.h"

namespace larkspan::analysis {

bool HeaderSkip::IsFirstCodeLine(const Line& line) {
    if (state_ == State::kDesignerHeader) {
        if (EqualsKey(line.Head(), "END")) state_ = State::kAttributeLines;
        return false;
    }
    if (line.Head().starts_with("Attribute")) return false;
    state_ = State::kCode;
    return true;
}

}  // namespace larkspan::analysis
