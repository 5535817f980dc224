#include "analysis/statements.h"

#include <algorithm>
#include <array>

#include "analysis/line.h"
#include "analysis/text_ops.h"

namespace larkspan::analysis {
namespace {

struct CodeWordEntry {
    std::string_view key;  // upper case
    CodeWord word;
};

constexpr CodeWordEntry kCodeWords[] = {
    {"PUBLIC", CodeWord::kPublic},
    {"PRIVATE", CodeWord::kPrivate},
    {"FRIEND", CodeWord::kFriend},
    {"STATIC", CodeWord::kStatic},
    {"SUB", CodeWord::kSub},
    {"FUNCTION", CodeWord::kFunction},
    {"PROPERTY", CodeWord::kProperty},
    {"GET", CodeWord::kGet},
    {"LET", CodeWord::kLet},
    {"SET", CodeWord::kSet},
    {"END", CodeWord::kEnd},
    {"IF", CodeWord::kIf},
    {"THEN", CodeWord::kThen},
    {"ELSE", CodeWord::kElse},
    {"ELSEIF", CodeWord::kElseIf},
    {"SELECT", CodeWord::kSelect},
    {"CASE", CodeWord::kCase},
    {"FOR", CodeWord::kFor},
    {"EACH", CodeWord::kEach},
    {"NEXT", CodeWord::kNext},
    {"DO", CodeWord::kDo},
    {"LOOP", CodeWord::kLoop},
    {"WHILE", CodeWord::kWhile},
    {"WEND", CodeWord::kWend},
    {"WITH", CodeWord::kWith},
    {"REM", CodeWord::kRem},
};

// Every statement's first word is looked up: by its length and first
// letter, which leave at most two keywords to compare (ELSE and EACH, WEND
// and WITH, STATIC and SELECT share both), each as one packed number.
constexpr std::size_t kShortestCodeWord = 2;
constexpr std::size_t kLongestCodeWord = 8;
constexpr std::size_t kCandidates = 2;

constexpr std::size_t CodeWordSlot(std::size_t size, char first) {
    return (size - kShortestCodeWord) * 32 + (static_cast<unsigned char>(first) & 31);
}

struct CodeWordTable {
    static constexpr std::size_t kSlots = (kLongestCodeWord - kShortestCodeWord + 1) * 32;
    std::array<std::array<std::uint64_t, kCandidates>, kSlots> keys{};  // 0: none
    std::array<std::array<CodeWord, kCandidates>, kSlots> words{};
};

constexpr CodeWordTable MakeCodeWordTable() {
    CodeWordTable table;
    for (const CodeWordEntry& entry : kCodeWords) {
        const std::size_t slot = CodeWordSlot(entry.key.size(), entry.key[0]);
        std::size_t free = 0;
        while (free < kCandidates && table.keys[slot][free] != 0) ++free;
        // More keywords in a slot than it holds: not a constant expression, no build.
        if (free == kCandidates) throw "a code word slot is full";
        table.keys[slot][free] = detail::PackBytes(entry.key);
        table.words[slot][free] = entry.word;
    }
    return table;
}

constexpr CodeWordTable kCodeWordTable = MakeCodeWordTable();

// The first of '"', "'" and ':' in text at or after at (text.size() when
// none), eight bytes at a time: most lines hold none of them.
std::size_t FindCutByte(std::string_view text, std::size_t at) {
    for (;; at += 8) {
        if (at >= text.size()) return text.size();
        // Bytes past the end are zeros, which are none of the three.
        const std::uint64_t bytes = detail::LoadUpToEight(text, at);
        const std::uint64_t found = detail::ZeroBytes(bytes ^ detail::EightOf('"')) |
                                    detail::ZeroBytes(bytes ^ detail::EightOf('\'')) |
                                    detail::ZeroBytes(bytes ^ detail::EightOf(':'));
        if (found != 0) return at + detail::LowestNonZeroByte(found);
    }
}

bool IsDigits(std::string_view word) {
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

// True when the word from first to colon, followed by the ":" at colon, is
// a label (the word alone before it, not a keyword).
bool IsLabel(std::string_view line, std::size_t first, std::size_t colon) {
    return colon > first && WordEnd(line, first) == colon &&
           ClassifyCodeWord(line.substr(first, colon - first)) == CodeWord::kOther;
}

// Past a leading line number (a word of digits only), if any.
std::size_t PastLineNumber(std::string_view line, std::size_t first) {
    if (first == line.size() || line[first] < '0' || line[first] > '9') return 0;
    const std::size_t end = WordEnd(line, first);
    return IsDigits(line.substr(first, end - first)) ? end : 0;
}

}  // namespace

CodeWord ClassifyCodeWord(std::string_view word) {
    if (word.size() < kShortestCodeWord || word.size() > kLongestCodeWord) return CodeWord::kOther;
    const std::size_t slot = CodeWordSlot(word.size(), word[0]);
    std::uint64_t packed = detail::LoadUpToEight(word, 0);
    if (word.size() < 8) packed &= (std::uint64_t{1} << (8 * word.size())) - 1;
    // Folding upper-cases letters and makes no other word byte a letter.
    packed &= detail::kFoldLetters;
    for (std::size_t i = 0; i < kCandidates; ++i)
        if (kCodeWordTable.keys[slot][i] == packed) return kCodeWordTable.words[slot][i];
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
    const std::size_t first = SkipBlanks(statement, 0);
    if (first == statement.size()) return {};
    if (IsWordByte(statement[first]))
        return statement.substr(first, WordEnd(statement, first) - first);
    if (statement[first] != '"') return {};
    // Strings before the first word count as blanks.
    WordCursor cursor(statement);
    if (!IsWordByte(cursor.NextNonBlank())) return {};
    return cursor.Next();
}

CodeWord StatementKeyword(std::string_view statement, std::size_t from) {
    const std::size_t first = SkipBlanks(statement, from);
    if (first == statement.size()) return CodeWord::kOther;
    if (!IsWordByte(statement[first])) {
        return statement[first] == '"' ? ClassifyCodeWord(StatementFirstWord(statement))
                                       : CodeWord::kOther;
    }
    constexpr std::size_t kLongestKeyword = 8;
    const std::size_t limit = std::min(statement.size(), first + kLongestKeyword + 1);
    std::size_t end = first + 1;
    while (end < limit && IsWordByte(statement[end])) ++end;
    if (end - first > kLongestKeyword) return CodeWord::kOther;
    return ClassifyCodeWord(statement.substr(first, end - first));
}

std::string_view LastWord(std::string_view statement) {
    WordCursor cursor(statement);
    std::string_view last;
    for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) last = word;
    return last;
}

bool StatementCutter::Add(std::string_view text, std::size_t from) {
    const CodeWord code = StatementKeyword(text, from);
    if (code == CodeWord::kRem) return true;
    statements_.push_back(Statement{text, code});
    return false;
}

std::span<const Statement> StatementCutter::Cut(std::string_view line, std::size_t first) {
    statements_.clear();
    first = SkipBlanks(line, first);
    std::size_t begin = PastLineNumber(line, first);
    // A label is a word directly followed by the first ":" of the line.
    bool label_possible = begin == 0;
    for (std::size_t at = begin;;) {
        at = FindCutByte(line, at);
        if (at == line.size()) break;
        if (line[at] == '"') {
            // A doubled quote closes and opens again: the same effect.
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos) break;  // runs to the end of the line
            at = close + 1;
            label_possible = false;
        } else if (line[at] == '\'') {
            line = line.substr(0, at);  // the rest is a comment
            break;
        } else {
            if (label_possible && IsLabel(line, first, at)) {
                begin = at;  // the label is dropped; an empty statement stays
            }
            label_possible = false;
            if (at + 1 == line.size() || line[at + 1] != '=') {
                if (Add(line.substr(begin, at - begin), begin == 0 ? first : 0)) return statements_;
                begin = at + 1;
            }
            ++at;
        }
    }
    Add(line.substr(begin), begin == 0 ? first : 0);
    return statements_;
}

}  // namespace larkspan::analysis
