#include "analysis/line.h"

namespace larkspan::analysis {

// Out of line: the first call per word does the work, later calls only
// read what it kept.
Keyword Line::ClassifyWordAt(int index) const {
    const Keyword keyword = ClassifyWord(Word(index));
    keywords_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(keyword);
    return keyword;
}

}  // namespace larkspan::analysis
