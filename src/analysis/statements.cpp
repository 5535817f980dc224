#include "analysis/statements.h"

#include <array>

#include "analysis/text_ops.h"

namespace larkspan::analysis {
namespace {

struct CodeWordEntry {
    std::string_view key;  // upper case
    CodeWord word;
};

constexpr CodeWordEntry kCodeWords[] = {
    {"PUBLIC", CodeWord::kPublic},     {"PRIVATE", CodeWord::kPrivate},
    {"FRIEND", CodeWord::kFriend},     {"STATIC", CodeWord::kStatic},
    {"SUB", CodeWord::kSub},           {"FUNCTION", CodeWord::kFunction},
    {"PROPERTY", CodeWord::kProperty}, {"GET", CodeWord::kGet},
    {"LET", CodeWord::kLet},           {"SET", CodeWord::kSet},
    {"END", CodeWord::kEnd},           {"IF", CodeWord::kIf},
    {"THEN", CodeWord::kThen},         {"ELSE", CodeWord::kElse},
    {"ELSEIF", CodeWord::kElseIf},     {"SELECT", CodeWord::kSelect},
    {"CASE", CodeWord::kCase},         {"FOR", CodeWord::kFor},
    {"EACH", CodeWord::kEach},         {"NEXT", CodeWord::kNext},
    {"DO", CodeWord::kDo},             {"LOOP", CodeWord::kLoop},
    {"WHILE", CodeWord::kWhile},       {"WEND", CodeWord::kWend},
    {"WITH", CodeWord::kWith},         {"REM", CodeWord::kRem},
};

constexpr std::size_t kLongestCodeWord = 8;

// The characters that end a run of ordinary code: a quote, a comment mark
// and a statement separator.
constexpr std::array<bool, 256> MakeCutBytes() {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>('"')] = true;
    table[static_cast<unsigned char>('\'')] = true;
    table[static_cast<unsigned char>(':')] = true;
    return table;
}
constexpr std::array<bool, 256> kCutBytes = MakeCutBytes();

bool IsDigits(std::string_view word) {
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

// Where the statements of a line start: past a leading line number or
// label, if any.
std::size_t StatementsStart(std::string_view line) {
    const std::size_t first = SkipBlanks(line, 0);
    const std::size_t end = WordEnd(line, first);
    if (end == first) return 0;
    const std::string_view word = line.substr(first, end - first);
    if (IsDigits(word)) return end;
    if (end < line.size() && line[end] == ':' && ClassifyCodeWord(word) == CodeWord::kOther)
        return end;
    return 0;
}

}  // namespace

CodeWord ClassifyCodeWord(std::string_view word) {
    if (word.size() < 2 || word.size() > kLongestCodeWord) return CodeWord::kOther;
    const char first = UpperCase(word[0]);
    for (const auto& entry : kCodeWords)
        if (entry.key.size() == word.size() && entry.key[0] == first && EqualsKey(word, entry.key))
            return entry.word;
    return CodeWord::kOther;
}

std::string_view WordCursor::Next() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (in_string_) {
            if (c == '"') in_string_ = false;
            ++at_;
        } else if (IsWordByte(c)) {
            const std::size_t end = WordEnd(text_, at_);
            const std::string_view word = text_.substr(at_, end - at_);
            at_ = end;
            return word;
        } else {
            if (c == '"') in_string_ = true;
            ++at_;
        }
    }
    return {};
}

char WordCursor::NextNonBlank() {
    for (; at_ < text_.size(); ++at_) {
        const char c = text_[at_];
        if (in_string_) {
            if (c == '"') in_string_ = false;
        } else if (c == '"') {
            in_string_ = true;
        } else if (!IsBlank(c)) {
            return c;
        }
    }
    return '\0';
}

std::string_view StatementFirstWord(std::string_view statement) {
    WordCursor cursor(statement);
    const char first = cursor.NextNonBlank();
    if (!IsWordByte(first)) return {};
    return cursor.Next();
}

std::string_view LastWord(std::string_view statement) {
    WordCursor cursor(statement);
    std::string_view last;
    for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) last = word;
    return last;
}

bool StatementCutter::Add(std::string_view text) {
    const std::string_view first = StatementFirstWord(text);
    if (EqualsKey(first, "REM")) return true;
    statements_.push_back(Statement{text, first});
    return false;
}

std::span<const Statement> StatementCutter::Cut(std::string_view line) {
    statements_.clear();
    std::size_t begin = StatementsStart(line);
    bool in_string = false;
    for (std::size_t at = begin; at < line.size(); ++at) {
        const char c = line[at];
        if (in_string) {
            if (c == '"') in_string = false;
            continue;
        }
        if (!kCutBytes[static_cast<unsigned char>(c)]) continue;
        if (c == '"') {
            in_string = true;
        } else if (c == '\'') {
            line = line.substr(0, at);  // the rest is a comment
            break;
        } else if (at + 1 == line.size() || line[at + 1] != '=') {
            if (Add(line.substr(begin, at - begin))) return statements_;
            begin = at + 1;
        }
    }
    Add(line.substr(begin));
    return statements_;
}

}  // namespace larkspan::analysis
