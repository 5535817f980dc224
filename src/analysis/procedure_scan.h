// Procedures: where each one opens and closes, its size, parameters,
// complexity and nesting, from the logical lines of the code region.
//
// While none is open, a statement opens one when its words begin, in
// order, with an optional Public, Private or Friend, an optional Static,
// then Sub, Function or Property Get/Let/Set, then the name (the next word;
// a type character after it is not part of it). While one is open, the
// statement whose words are exactly End Sub, End Function or End Property
// closes it; one still open at the end of the file closes at its last line.
//
// Complexity is 1 + the decisions of the procedure's statements, judged on
// their first word: a block If, ElseIf, each Case but Case Else, For, Do and
// While count 1; a single-line If counts each word If in its statement.
// Nesting: a block If, Select Case, For, Do and While open a level; End If,
// End Select, Next (one level per name), Loop and Wend close one; a closer
// with no level open is ignored.
//
//   Private Function Area(ByVal w As Long, h As Long) As Long   opens "Area", 2 parameters
//       If w > 0 Then                                            block If: complexity 2, level 1
//           For i = 1 To h: Next                                 complexity 3, level 2, then 1
//       End If                                                   level 0
//   End Function                                                 closes: complexity 3, max_nesting
//   2
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/logical_lines.h"
#include "analysis/statements.h"
#include "larkspan/member_structure.h"

namespace larkspan::analysis {

// A procedure as found; counts are kept wide and narrowed to 32 bits when
// reported (error 6 past 2^31 - 1).
struct ProcedureFacts {
    std::string name;  // decoded
    ProcedureKind kind = ProcedureKind::kSub;
    Visibility visibility = Visibility::kPublic;
    bool is_static = false;
    std::int64_t first_line = 0;
    std::int64_t last_line = 0;
    std::int64_t code_lines = 0;
    std::int64_t comment_lines = 0;
    std::int64_t blank_lines = 0;
    std::int64_t parameters = 0;
    std::int64_t complexity = 1;
    std::int64_t max_nesting = 0;
};

// The parameters of an opening statement whose name ends at after_name: 0
// unless the first non-blank character after the name and its type
// character is "("; then 0 when only blanks lie between it and its
// matching ")" (or the end of the statement), otherwise 1 + the commas not
// nested in inner parentheses. Strings count as blanks.
std::int64_t CountParameters(std::string_view statement, std::size_t after_name);

class ProcedureTracker {
  public:
    explicit ProcedureTracker(bool source_is_utf8) : source_is_utf8_(source_is_utf8) {}

    // One logical line of the code region, from physical line first to
    // last; statements are those of a code line (none for other kinds).
    void AddLine(LogicalLineKind kind, std::span<const Statement> statements, std::int64_t first,
                 std::int64_t last);

    // The end of the file, whose last physical line is last_line.
    void Finish(std::int64_t last_line);

    const std::vector<ProcedureFacts>& Procedures() const { return done_; }

  private:
    // The procedure the statement opens, if it opens one.
    std::optional<ProcedureFacts> Opened(const Statement& statement) const;
    static bool Closes(const Statement& statement);
    // The decisions and levels of a statement inside a procedure.
    void Judge(const Statement& statement, std::span<const Statement> line);
    void OpenLevel();
    void CloseLevels(std::int64_t levels);
    void CountLine(LogicalLineKind kind);

    bool source_is_utf8_;
    std::optional<ProcedureFacts> open_;
    std::int64_t nesting_ = 0;
    std::vector<ProcedureFacts> done_;
};

}  // namespace larkspan::analysis
