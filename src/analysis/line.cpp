#include "analysis/line.h"

namespace larkspan::analysis {

// Out of line: the second and third words are wanted only after a
// visibility word or DECLARE.
void Line::FindWordsThrough(int index) const {
    for (; words_found_ <= index && words_found_ < kMaxWords; ++words_found_) {
        // A later word starts after the spaces and tabs that follow the word
        // before it.
        std::size_t at = words_[static_cast<std::size_t>(words_found_ - 1)].end;
        while (at < raw_.size() && (raw_[at] == ' ' || raw_[at] == '\t')) ++at;
        const auto found = static_cast<std::size_t>(words_found_);
        words_[found] = Span{at, FindWordEnd(raw_, at)};
        keywords_[found] = ClassifyAt(words_[found]);
    }
}

}  // namespace larkspan::analysis
