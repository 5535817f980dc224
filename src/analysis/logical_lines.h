// Logical lines: physical lines joined at their continuations, and what
// kind of line each one is.
//
// A physical line continues onto the next when, without its trailing
// blanks, it ends with "_" preceded by a blank (or is only "_"). A run of
// continued lines and the line that ends it form one logical line; the last
// line of a file ends its logical line whatever it ends with. The joined
// text has each " _" and line break replaced by one space.
//
// A logical line's kind is judged on its first physical line:
//   blank      only blanks                        ""  "  \t"
//   attribute  first word "Attribute"             Attribute Value.VB_UserMemId = 0
//   comment    first non-blank "'", or first word "Rem"   ' note   Rem note
//   code       anything else                      x = 1 ' a trailing comment
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/code_text.h"

namespace larkspan::analysis {

enum class LogicalLineKind : std::uint8_t { kBlank, kAttribute, kComment, kCode };

// True when the physical line continues onto the next.
constexpr bool ContinuesOnNextLine(std::string_view line) {
    const std::size_t size = BlankTrimmedSize(line);
    return size > 0 && line[size - 1] == '_' && (size == 1 || IsBlank(line[size - 2]));
}

// The kind of the logical line whose first physical line this is; its
// first non-blank character is at or after from.
LogicalLineKind ClassifyLogicalLine(std::string_view first_physical_line, std::size_t from = 0);

// Collects the physical lines of one logical line. Most logical lines are
// one physical line, whose text is used where it lies; only continued lines
// are copied, into a buffer that is kept for the next ones.
class LogicalLineJoiner {
  public:
    // Adds a physical line that continues (ContinuesOnNextLine).
    void AddContinued(std::string_view line);

    // Adds the line that ends the logical line and gives the joined text,
    // valid until the next call.
    std::string_view End(std::string_view line);

    // The logical line when the file ends on a line that would continue:
    // that last line as written (its " _" kept).
    std::string_view EndAtEndOfFile();

    bool Pending() const { return pending_; }

  private:
    std::string text_;
    std::string last_ending_;  // the last continued line from its " _" on
    bool pending_ = false;
};

}  // namespace larkspan::analysis
