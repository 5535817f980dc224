#include "analysis/memory_lines.h"

#include <algorithm>

#include "larkspan/error.h"
#include "platform/line_scan.h"

namespace larkspan::analysis {

MemoryLines::MemoryLines(std::string_view text, bool decoded, std::size_t piece_size)
    : text_(text), decoded_(decoded), piece_size_(piece_size < 1 ? 1 : piece_size) {
    if (text_.starts_with("\xEF\xBB\xBF")) next_ = 3;
}

MemoryLines MemoryLines::OfReadText(std::string_view text, bool decoded) {
    MemoryLines lines(text, decoded, kWholeLines);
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

platform::LinePiece MemoryLines::ReadPiece() {
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    const auto begin = next_;
    // A line end within the piece size ends the line; past it, the piece
    // is full and at least one byte of the line is left for the next one.
    const auto look = std::min(text_.size() - begin, piece_size_ + 1);
    const auto found = platform::FindLineEnd(text_.data() + begin, look);
    if (found == look && look > piece_size_) {
        next_ = begin + piece_size_;
        return platform::LinePiece{text_.substr(begin, piece_size_), true};
    }
    return platform::LinePiece{ReadLine(), false};
}

}  // namespace larkspan::analysis
