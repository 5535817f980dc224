#include "analysis/logical_lines.h"

#include "analysis/text_ops.h"

namespace larkspan::analysis {

LogicalLineKind ClassifyLogicalLine(std::string_view line, std::size_t from) {
    const std::size_t first = SkipBlanks(line, from);
    if (first == line.size()) return LogicalLineKind::kBlank;
    const char c = line[first];
    if (c == '\'') return LogicalLineKind::kComment;
    // Only a word that starts with A or R can be Attribute or Rem.
    if (UpperCase(c) != 'A' && UpperCase(c) != 'R') return LogicalLineKind::kCode;
    const std::string_view word = line.substr(first, WordEnd(line, first) - first);
    if (EqualsKey(word, "ATTRIBUTE")) return LogicalLineKind::kAttribute;
    if (EqualsKey(word, "REM")) return LogicalLineKind::kComment;
    return LogicalLineKind::kCode;
}

void LogicalLineJoiner::AddContinued(std::string_view line) {
    if (!pending_) text_.clear();
    pending_ = true;
    // The "_", the blank before it (if any) and the line break become one
    // space.
    const std::size_t size = BlankTrimmedSize(line);
    const std::size_t kept = size >= 2 ? size - 2 : 0;
    text_.append(line.substr(0, kept));
    text_ += ' ';
    last_ending_.assign(line.substr(kept));
}

std::string_view LogicalLineJoiner::End(std::string_view line) {
    if (!pending_) return line;
    pending_ = false;
    text_.append(line);
    return text_;
}

std::string_view LogicalLineJoiner::EndAtEndOfFile() {
    // The last line continues onto nothing: it keeps its " _" as written.
    pending_ = false;
    text_.pop_back();
    text_ += last_ending_;
    return text_;
}

}  // namespace larkspan::analysis
