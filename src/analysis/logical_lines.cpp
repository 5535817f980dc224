#include "analysis/logical_lines.h"

#include "analysis/text_ops.h"

namespace larkspan::analysis {

bool LineKindReader::Feed(std::string_view bytes) {
    if (known_) return true;
    std::size_t at = 0;
    if (first_non_blank_ < 0) {
        at = SkipBlanks(bytes, 0);
        if (at == bytes.size()) {
            offset_ += static_cast<std::int64_t>(bytes.size());
            return false;
        }
        first_non_blank_ = offset_ + static_cast<std::int64_t>(at);
        const char c = bytes[at];
        if (c == '\'') {
            Decide(LogicalLineKind::kComment);
            return true;
        }
        // Only a word that starts with A or R can be Attribute or Rem.
        if (UpperCase(c) != 'A' && UpperCase(c) != 'R') {
            Decide(LogicalLineKind::kCode);
            return true;
        }
    }
    offset_ += static_cast<std::int64_t>(bytes.size());
    for (; at < bytes.size(); ++at) {
        if (!IsWordByte(bytes[at])) {
            DecideOnWord();
            return true;
        }
        if (word_size_ == word_.size()) {  // longer than any of the two
            Decide(LogicalLineKind::kCode);
            return true;
        }
        word_[word_size_++] = bytes[at];
    }
    return false;
}

void LineKindReader::EndLine() {
    if (known_) return;
    if (first_non_blank_ < 0)
        Decide(LogicalLineKind::kBlank);
    else
        DecideOnWord();
}

void LineKindReader::DecideOnWord() {
    const std::string_view word(word_.data(), word_size_);
    Decide(EqualsKey(word, "ATTRIBUTE") ? LogicalLineKind::kAttribute
           : EqualsKey(word, "REM")     ? LogicalLineKind::kComment
                                        : LogicalLineKind::kCode);
}

bool LogicalLineJoiner::EndLine() {
    pending_ = underscore_;
    space_due_ = underscore_ && underscore_at_start_;
    ending_blanks_ = blanks_after_;
    underscore_ = false;
    blanks_after_ = 0;
    return pending_;
}

}  // namespace larkspan::analysis
