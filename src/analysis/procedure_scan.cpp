/*
 * Turns a stream of statements into a list of procedures with their line counts, parameters,
 * complexity and nesting. Begin looks at a statement's first word and answers what it needs to
 * hear next; later words and characters refine that, and End applies the effect of the statements
 * that could not be settled at once. StartLine and EndLine bracket the statements of a logical
 * line, and its end settles which of two sets of counters holds. Finish closes a procedure still
 * open, so it must follow the last EndLine.
 */
#include "analysis/procedure_scan.h"

#include <algorithm>
#include <utility>

#include "analysis/code_text.h"
#include "platform/text_decoding.h"

namespace larkspan::analysis {
namespace {

constexpr bool IsTypeCharacter(char c) {
    return c == '%' || c == '&' || c == '!' || c == '#' || c == '@' || c == '$';
}

// The first words a statement that opens a procedure can have.
constexpr bool MayOpen(CodeWord first) {
    switch (first) {
        case CodeWord::kPublic:
        case CodeWord::kPrivate:
        case CodeWord::kFriend:
        case CodeWord::kStatic:
        case CodeWord::kSub:
        case CodeWord::kFunction:
        case CodeWord::kProperty:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ParameterCounter::Add(char c) {
    switch (step_) {
        case Step::kTypeCharacter:
            // The type character can only be the very first byte, so the step moves on whatever it
            // is; any other byte is then judged again as a possible opening bracket.
            step_ = Step::kOpening;
            if (IsTypeCharacter(c)) return true;
            [[fallthrough]];
        case Step::kOpening:
            // Blanks and strings may lie before the "(".
            if (IsBlank(c) || c == '"') return true;
            step_ = c == '(' ? Step::kInside : Step::kDone;
            depth_ = 1;
            return step_ == Step::kInside;
        case Step::kInside:
            if (c == '"') return true;
            // Only the bracket that brings the depth back to 0 ends the list. In "(a(1, 2), b)"
            // the first comma is at depth 2 and is passed over, the second is at depth 1, so the
            // count is 1 + 1 = 2.
            if (c == ')' && --depth_ == 0) {
                step_ = Step::kDone;
                return false;
            }
            if (c == '(') ++depth_;
            if (c == ',' && depth_ == 1) ++commas_;
            if (!IsBlank(c)) empty_ = false;
            return true;
        case Step::kDone:
            break;
    }
    return false;
}

void ProcedureTracker::Counters::OpenLevel() {
    ++nesting;
    max_nesting = std::max(max_nesting, nesting);
}

void ProcedureTracker::Counters::CloseLevels(std::int64_t levels) {
    // Stops at 0 so that a surplus closer leaves no debt that would hide the next level opened.
    nesting = std::max<std::int64_t>(0, nesting - levels);
}

void ProcedureTracker::AddComplexity(std::int64_t single_way, std::int64_t block_way) {
    counters_.complexity += single_way;
    // Before the line's first If both ways are the same, and block_counters_ may be stale; End
    // copies counters_ into it when that If is complete.
    if (line_has_if_) block_counters_.complexity += block_way;
}

void ProcedureTracker::OpenLevel() {
    counters_.OpenLevel();
    if (line_has_if_) block_counters_.OpenLevel();
}

void ProcedureTracker::CloseLevels(std::int64_t levels) {
    counters_.CloseLevels(levels);
    if (line_has_if_) block_counters_.CloseLevels(levels);
}

void ProcedureTracker::Close() {
    // Stores the single-line way for now. The last line and the line counts are still missing and
    // are added by EndEventfulLine.
    open_->complexity = counters_.complexity;
    open_->max_nesting = counters_.max_nesting;
    done_.push_back(std::move(*open_));
    open_.reset();
    // Keeps the other way beside the stored one, since the line may go on after the closing
    // statement. An index stays valid when done_ grows, which a pointer would not.
    if (line_has_if_) closed_block_ways_.push_back({done_.size() - 1, block_counters_});
}

void ProcedureTracker::EndEventfulLine(LogicalLineKind kind, std::int64_t last,
                                       bool last_word_is_then) {
    // Only a line ending in Then takes the block way, both for procedures already closed on it and
    // for the one still open. Otherwise the single-line values already in place stand.
    if (line_has_if_ && last_word_is_then) {
        for (const ClosedBlockWay& way : closed_block_ways_) {
            done_[way.index].complexity = way.counters.complexity;
            done_[way.index].max_nesting = way.counters.max_nesting;
        }
        if (open_) counters_ = block_counters_;
    }
    line_has_if_ = false;
    // Must follow the choice above, and must be done before the next line, whose first If takes a
    // fresh copy of the counters.
    closed_block_ways_.clear();
    // The line counts for every procedure open on it at any point.
    for (std::size_t i = closed_before_line_; i < done_.size(); ++i) {
        CountLine(done_[i], kind);
        done_[i].last_line = last;
    }
    if (open_) CountLine(*open_, kind);
}

void ProcedureTracker::Finish(std::int64_t last_line) {
    if (!open_) return;
    // The counters are final here because the last EndLine has already chosen between the two
    // ways.
    open_->last_line = last_line;
    open_->complexity = counters_.complexity;
    open_->max_nesting = counters_.max_nesting;
    done_.push_back(std::move(*open_));
    open_.reset();
}

Want ProcedureTracker::Begin(CodeWord first, std::string_view text) {
    role_ = Role::kNone;
    words_ = 0;
    second_ = CodeWord::kOther;
    // With no procedure open, only opening statements matter. The facts are gathered in opening_
    // and reach open_ only in End, so a statement that fails halfway leaves nothing behind.
    if (!open_) {
        if (!MayOpen(first)) return kNothing;
        role_ = Role::kOpening;
        opening_ = ProcedureFacts{};
        parameters_ = ParameterCounter{};
        step_ = OpenStep::kStatic;
        switch (first) {
            case CodeWord::kPublic:
                return kWords;
            case CodeWord::kPrivate:
                opening_.visibility = Visibility::kPrivate;
                return kWords;
            case CodeWord::kFriend:
                opening_.visibility = Visibility::kFriend;
                return kWords;
            default:
                // Static, Sub, Function and Property are themselves steps of the opening, so the
                // first word is run through the same step machine as later ones.
                return StepOpening(first, text);
        }
    }
    switch (first) {
        case CodeWord::kIf:
            role_ = Role::kIf;
            ifs_ = 1;
            // Further words are needed to count nested Ifs, and the last word to tell a block If
            // from a single-line one.
            return kWords | kLastWord;
        case CodeWord::kElseIf:
            // The first word alone settles this statement, as it does for the loops below, so the
            // effect is applied at once and nothing more is asked for.
            AddComplexity(1, 1);
            return kNothing;
        case CodeWord::kCase:
            role_ = Role::kCase;
            return kWords;
        case CodeWord::kSelect:
            role_ = Role::kSelect;
            return kWords;
        case CodeWord::kFor:
        case CodeWord::kDo:
        case CodeWord::kWhile:
            AddComplexity(1, 1);
            OpenLevel();
            return kNothing;
        case CodeWord::kEnd:
            role_ = Role::kEnd;
            return kWords;
        case CodeWord::kNext:
            role_ = Role::kNext;
            return kWords;
        case CodeWord::kLoop:
        case CodeWord::kWend:
            CloseLevels(1);
            return kNothing;
        default:
            return kNothing;
    }
}

Want ProcedureTracker::StepOpening(CodeWord word, std::string_view text) {
    switch (step_) {
        case OpenStep::kStatic:
            if (word == CodeWord::kStatic) {
                opening_.is_static = true;
                step_ = OpenStep::kKind;
                return kWords;
            }
            // Static is optional: a word that is not Static is tried as the kind instead.
            [[fallthrough]];
        case OpenStep::kKind:
            if (word == CodeWord::kSub || word == CodeWord::kFunction) {
                opening_.kind =
                    word == CodeWord::kSub ? ProcedureKind::kSub : ProcedureKind::kFunction;
                step_ = OpenStep::kName;
                return kWords | kWordText;
            }
            if (word == CodeWord::kProperty) {
                step_ = OpenStep::kPropertyKind;
                return kWords;
            }
            break;
        case OpenStep::kPropertyKind:
            if (word == CodeWord::kGet || word == CodeWord::kLet || word == CodeWord::kSet) {
                opening_.kind = word == CodeWord::kGet   ? ProcedureKind::kPropertyGet
                                : word == CodeWord::kLet ? ProcedureKind::kPropertyLet
                                                         : ProcedureKind::kPropertySet;
                step_ = OpenStep::kName;
                return kWords | kWordText;
            }
            break;
        case OpenStep::kName:
            // Whatever word comes here is taken as the name. Its text is available because the
            // step before asked for kWordText.
            opening_.name = platform::DecodeText(text, source_is_utf8_);
            step_ = OpenStep::kParameters;
            return kCharacters;
        case OpenStep::kParameters:
            return kCharacters;
    }
    // Reached by "Public Declare Function", for example: Declare is neither Static nor a kind, so
    // the statement opens nothing.
    role_ = Role::kNone;  // not an opening statement after all
    return kNothing;
}

void ProcedureTracker::End() {
    switch (role_) {
        case Role::kOpening:
            // A statement that ended before its name, such as a lone "Sub", opens nothing.
            if (step_ != OpenStep::kParameters) break;
            opening_.parameters = parameters_.Count();
            opening_.first_line = line_first_;
            open_ = std::move(opening_);
            // Both sets start afresh, as a procedure may open on a line where an earlier one had
            // an If.
            counters_ = Counters{};
            block_counters_ = Counters{};
            break;
        case Role::kIf:
            // Both ways until the line's last word is known.
            if (!line_has_if_) {
                // The copy takes along what the line did before its first If. For "For i = 1 To 3:
                // If a Then" in a fresh procedure, it holds complexity 2 and level 1, and the If
                // makes them 3 and 2.
                block_counters_ = counters_;
                line_has_if_ = true;
            }
            block_counters_.complexity += 1;
            block_counters_.OpenLevel();
            // The single-line way counts every If word of the statement but opens no level: "If a
            // Then If b Then x = 1" adds 2.
            counters_.complexity += ifs_;
            break;
        case Role::kCase:
            // Case Else is the fallback, not a further decision.
            if (second_ != CodeWord::kElse) AddComplexity(1, 1);
            break;
        case Role::kSelect:
            if (second_ == CodeWord::kCase) OpenLevel();
            break;
        case Role::kEnd:
            // The word count keeps "End Sub x" from closing. A bare End has second_ still at
            // kOther and changes nothing.
            if (words_ == 1 && IsProcedureWord(second_))
                Close();
            else if (second_ == CodeWord::kIf || second_ == CodeWord::kSelect)
                CloseLevels(1);
            break;
        case Role::kNext:
            // One level per name ("Next i, j"), one for a bare Next.
            CloseLevels(std::max<std::int64_t>(1, words_));
            break;
        case Role::kNone:
            break;
    }
    role_ = Role::kNone;
}

}  // namespace larkspan::analysis
