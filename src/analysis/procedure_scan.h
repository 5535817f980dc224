// Procedures: where each one opens and closes, its size, parameters,
// complexity and nesting, from the statements of the code region.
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
//
// The tracker listens to the statement reader (statements.h), statement by
// statement, as the bytes of a line come. Whether an If is a block If is
// known only at the end of its logical line (is "Then" its last word?), so
// within a line the decisions and levels are kept both ways and the one
// that holds is chosen when the line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/logical_lines.h"
#include "analysis/statements.h"
#include "larkspan/member_structure.h"

namespace larkspan::analysis {

// The second word of End that closes a procedure.
constexpr bool IsProcedureWord(CodeWord word) {
    return word == CodeWord::kSub || word == CodeWord::kFunction || word == CodeWord::kProperty;
}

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

// The parameters of an opening statement, from the bytes after its name
// (outside strings, one '"' for each string): 0 unless the first of them
// that is no blank and no string, after a type character directly after
// the name, is "("; then 0 when only blanks and strings lie between it and
// its matching ")" (or the end of the statement), otherwise 1 + the commas
// not nested in inner parentheses.
class ParameterCounter {
  public:
    // The next byte; false once the count is known.
    bool Add(char c);
    // The bytes it needs next: all, or (once something lies between the
    // parentheses) only the brackets and commas.
    Want Needs() const { return step_ == Step::kInside && !empty_ ? kBrackets : kCharacters; }
    std::int64_t Count() const { return empty_ ? 0 : 1 + commas_; }

  private:
    enum class Step : std::uint8_t { kTypeCharacter, kOpening, kInside, kDone };
    Step step_ = Step::kTypeCharacter;
    bool empty_ = true;
    std::int64_t depth_ = 0;
    std::int64_t commas_ = 0;
};

class ProcedureTracker {
  public:
    static constexpr bool kTellEverything = false;

    explicit ProcedureTracker(bool source_is_utf8) : source_is_utf8_(source_is_utf8) {}

    // A logical line of the code region begins at physical line first.
    void StartLine(std::int64_t first) {
        line_first_ = first;
        closed_before_line_ = done_.size();
    }
    // It has ended at physical line last; its kind is known by now.
    // last_word_is_then: the reader's answer (StatementReader::LastWordIsThen).
    void EndLine(LogicalLineKind kind, std::int64_t last, bool last_word_is_then) {
        if (line_has_if_ || closed_before_line_ != done_.size())
            EndEventfulLine(kind, last, last_word_is_then);
        else if (open_)
            CountLine(*open_, kind);
    }

    // The end of the file, whose last physical line is last_line.
    void Finish(std::int64_t last_line);

    // The procedures found (once, at the end).
    std::vector<ProcedureFacts> TakeProcedures() { return std::move(done_); }

    // The statement reader's listener.
    Want Begin(CodeWord first, std::string_view text);
    Want Word(CodeWord word, std::string_view text);
    Want Character(char c);
    void End();

  private:
    // The decisions and levels of the open procedure.
    struct Counters {
        std::int64_t complexity = 1;
        std::int64_t nesting = 0;
        std::int64_t max_nesting = 0;
        void OpenLevel();
        void CloseLevels(std::int64_t levels);
    };
    // A procedure closed on the line, as it would be if its Ifs were block Ifs.
    struct ClosedBlockWay {
        std::size_t index;
        Counters counters;
    };
    // What the statement being read is.
    enum class Role : std::uint8_t { kNone, kOpening, kIf, kCase, kSelect, kEnd, kNext };
    // How far an opening statement has come.
    enum class OpenStep : std::uint8_t { kStatic, kKind, kPropertyKind, kName, kParameters };

    // The end of a line with an If or a procedure closed on it.
    void EndEventfulLine(LogicalLineKind kind, std::int64_t last, bool last_word_is_then);
    static void CountLine(ProcedureFacts& procedure, LogicalLineKind kind) {
        switch (kind) {
            case LogicalLineKind::kCode:
                ++procedure.code_lines;
                break;
            case LogicalLineKind::kComment:
                ++procedure.comment_lines;
                break;
            case LogicalLineKind::kBlank:
                ++procedure.blank_lines;
                break;
            case LogicalLineKind::kAttribute:
                break;
        }
    }
    Want StepOpening(CodeWord word, std::string_view text);
    void AddComplexity(std::int64_t single_way, std::int64_t block_way);
    void OpenLevel();
    void CloseLevels(std::int64_t levels);
    void Close();

    bool source_is_utf8_;
    std::optional<ProcedureFacts> open_;
    Counters counters_;        // of the open procedure (the single-line-If way)
    Counters block_counters_;  // the same if the line's Ifs are block Ifs
    bool line_has_if_ = false;
    std::vector<ClosedBlockWay> closed_block_ways_;
    std::size_t closed_before_line_ = 0;  // done_.size() when the line began
    std::int64_t line_first_ = 0;

    // The statement being read.
    Role role_ = Role::kNone;
    std::int64_t words_ = 0;  // words after the first
    CodeWord second_ = CodeWord::kOther;
    std::int64_t ifs_ = 0;
    OpenStep step_ = OpenStep::kStatic;
    ProcedureFacts opening_;
    ParameterCounter parameters_;

    std::vector<ProcedureFacts> done_;
};

// Told of each word and byte the tracker asked for: inline, as they come
// often.
inline Want ProcedureTracker::Word(CodeWord word, std::string_view text) {
    ++words_;
    switch (role_) {
        case Role::kOpening:
            return StepOpening(word, text);
        case Role::kIf:
            if (word == CodeWord::kIf) ++ifs_;
            return kWords;
        case Role::kCase:
        case Role::kSelect:
            second_ = word;
            return kNothing;
        case Role::kEnd:
            if (words_ > 1) return kNothing;  // a third word: "End Sub x" closes nothing
            second_ = word;
            return IsProcedureWord(word) ? kWords : kNothing;
        case Role::kNext:
            return kWords;
        case Role::kNone:
            break;
    }
    return kNothing;
}

inline Want ProcedureTracker::Character(char c) {
    if (role_ == Role::kOpening && step_ == OpenStep::kParameters && parameters_.Add(c))
        return parameters_.Needs();
    return kNothing;
}

}  // namespace larkspan::analysis
