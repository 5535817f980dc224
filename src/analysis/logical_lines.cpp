/*
 * Turns an underscore still held at a line's end into the flags that StartLine and the callers
 * read next.
 */
#include "analysis/logical_lines.h"

namespace larkspan::analysis {

bool LogicalLineJoiner::EndLine() {
    pending_ = underscore_;
    only_continuation_ = underscore_ && !non_blank_;
    space_due_ = underscore_ && underscore_at_start_;
    ending_blanks_ = blanks_after_;
    underscore_ = false;
    blanks_after_ = 0;
    return pending_;
}

}  // namespace larkspan::analysis
