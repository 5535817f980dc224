#include "analysis/procedure_scan.h"

#include <algorithm>
#include <utility>

#include "analysis/text_ops.h"
#include "platform/text_decoding.h"

namespace larkspan::analysis {
namespace {

constexpr bool IsTypeCharacter(char c) {
    return c == '%' || c == '&' || c == '!' || c == '#' || c == '@' || c == '$';
}

// The last word of the logical line: its statements hold neither the
// comment nor a Rem statement.
std::string_view LastWordOfLine(std::span<const Statement> line) {
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        const std::string_view word = LastWord(it->text);
        if (!word.empty()) return word;
    }
    return {};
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

// The second word of a statement.
std::string_view SecondWord(std::string_view statement) {
    WordCursor cursor(statement);
    cursor.Next();
    return cursor.Next();
}

}  // namespace

std::int64_t CountParameters(std::string_view statement, std::size_t after_name) {
    std::size_t at = after_name;
    if (at < statement.size() && IsTypeCharacter(statement[at])) ++at;
    WordCursor cursor(statement.substr(at));
    if (cursor.NextNonBlank() != '(') return 0;
    const std::string_view inside = statement.substr(at + cursor.Position() + 1);
    std::int64_t commas = 0;
    std::size_t depth = 1;
    bool in_string = false;
    bool empty = true;
    for (char c : inside) {
        if (in_string) {
            if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c == ')' && --depth == 0) break;
        if (c == '(') ++depth;
        if (c == ',' && depth == 1) ++commas;
        if (!IsBlank(c)) empty = false;
    }
    return empty ? 0 : 1 + commas;
}

std::optional<ProcedureFacts> ProcedureTracker::Opened(const Statement& statement) const {
    ProcedureFacts facts;
    WordCursor cursor(statement.text);
    std::string_view word = cursor.Next();
    CodeWord code = ClassifyCodeWord(word);
    const auto next = [&] { code = ClassifyCodeWord(word = cursor.Next()); };
    switch (code) {
        case CodeWord::kPublic:
            next();
            break;
        case CodeWord::kPrivate:
            facts.visibility = Visibility::kPrivate;
            next();
            break;
        case CodeWord::kFriend:
            facts.visibility = Visibility::kFriend;
            next();
            break;
        default:
            break;
    }
    if (code == CodeWord::kStatic) {
        facts.is_static = true;
        next();
    }
    if (code == CodeWord::kSub) {
        facts.kind = ProcedureKind::kSub;
    } else if (code == CodeWord::kFunction) {
        facts.kind = ProcedureKind::kFunction;
    } else if (code == CodeWord::kProperty) {
        next();
        if (code == CodeWord::kGet)
            facts.kind = ProcedureKind::kPropertyGet;
        else if (code == CodeWord::kLet)
            facts.kind = ProcedureKind::kPropertyLet;
        else if (code == CodeWord::kSet)
            facts.kind = ProcedureKind::kPropertySet;
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const std::string_view name = cursor.Next();
    if (name.empty()) return std::nullopt;
    facts.name = platform::DecodeText(name, source_is_utf8_);
    facts.parameters = CountParameters(statement.text, cursor.Position());
    return facts;
}

bool ProcedureTracker::Closes(const Statement& statement) {
    if (statement.code != CodeWord::kEnd) return false;
    WordCursor cursor(statement.text);
    cursor.Next();
    const CodeWord second = ClassifyCodeWord(cursor.Next());
    return (second == CodeWord::kSub || second == CodeWord::kFunction ||
            second == CodeWord::kProperty) &&
           cursor.Next().empty();
}

void ProcedureTracker::OpenLevel() {
    ++nesting_;
    open_->max_nesting = std::max(open_->max_nesting, nesting_);
}

void ProcedureTracker::CloseLevels(std::int64_t levels) {
    nesting_ = std::max<std::int64_t>(0, nesting_ - levels);
}

void ProcedureTracker::Judge(const Statement& statement, std::span<const Statement> line) {
    switch (statement.code) {
        case CodeWord::kIf:
            if (EqualsKey(LastWordOfLine(line), "THEN")) {
                ++open_->complexity;
                OpenLevel();
            } else {
                WordCursor cursor(statement.text);
                for (auto word = cursor.Next(); !word.empty(); word = cursor.Next())
                    if (EqualsKey(word, "IF")) ++open_->complexity;
            }
            break;
        case CodeWord::kElseIf:
            ++open_->complexity;
            break;
        case CodeWord::kCase:
            if (!EqualsKey(SecondWord(statement.text), "ELSE")) ++open_->complexity;
            break;
        case CodeWord::kSelect:
            if (EqualsKey(SecondWord(statement.text), "CASE")) OpenLevel();
            break;
        case CodeWord::kFor:
        case CodeWord::kDo:
        case CodeWord::kWhile:
            ++open_->complexity;
            OpenLevel();
            break;
        case CodeWord::kEnd: {
            const CodeWord second = ClassifyCodeWord(SecondWord(statement.text));
            if (second == CodeWord::kIf || second == CodeWord::kSelect) CloseLevels(1);
            break;
        }
        case CodeWord::kNext: {
            // One level per name ("Next i, j"), one for a bare Next.
            WordCursor cursor(statement.text);
            cursor.Next();
            std::int64_t names = 0;
            while (!cursor.Next().empty()) ++names;
            CloseLevels(std::max<std::int64_t>(1, names));
            break;
        }
        case CodeWord::kLoop:
        case CodeWord::kWend:
            CloseLevels(1);
            break;
        default:
            break;
    }
}

void ProcedureTracker::CountLine(LogicalLineKind kind) {
    switch (kind) {
        case LogicalLineKind::kCode:
            ++open_->code_lines;
            break;
        case LogicalLineKind::kComment:
            ++open_->comment_lines;
            break;
        case LogicalLineKind::kBlank:
            ++open_->blank_lines;
            break;
        case LogicalLineKind::kAttribute:
            break;
    }
}

void ProcedureTracker::AddLine(LogicalLineKind kind, std::span<const Statement> statements,
                               std::int64_t first, std::int64_t last) {
    if (open_) CountLine(kind);
    for (const Statement& statement : statements) {
        if (statement.code == CodeWord::kOther) continue;  // most statements
        if (!open_) {
            if (!MayOpen(statement.code)) continue;
            open_ = Opened(statement);
            if (open_) {
                open_->first_line = first;
                nesting_ = 0;
                CountLine(kind);
            }
        } else if (Closes(statement)) {
            open_->last_line = last;
            done_.push_back(std::move(*open_));
            open_.reset();
        } else {
            Judge(statement, statements);
        }
    }
}

void ProcedureTracker::Finish(std::int64_t last_line) {
    if (!open_) return;
    open_->last_line = last_line;
    done_.push_back(std::move(*open_));
    open_.reset();
}

}  // namespace larkspan::analysis
