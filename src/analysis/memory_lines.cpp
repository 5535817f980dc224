#include "analysis/memory_lines.h"

#include "larkspan/error.h"
#include "platform/line_scan.h"

namespace larkspan::analysis {

MemoryLines::MemoryLines(std::string_view text, bool decoded) : text_(text), decoded_(decoded) {
    if (text_.starts_with("\xEF\xBB\xBF")) next_ = 3;
}

MemoryLines MemoryLines::OfReadText(std::string_view text, bool decoded) {
    MemoryLines lines(text, decoded);
    lines.next_ = 0;
    return lines;
}

std::string_view MemoryLines::ReadLine() {
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    const auto begin = next_;
    const auto end = begin + platform::FindLineEnd(text_.data() + begin, text_.size() - begin);
    if (end == text_.size()) {
        next_ = end;
        return text_.substr(begin);
    }
    next_ =
        end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
    return text_.substr(begin, end - begin);
}

}  // namespace larkspan::analysis
