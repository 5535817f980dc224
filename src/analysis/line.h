// One physical line of a member file, as the rules see it.
//
// A Line wraps the bytes of the line (without its line end) and works out
// the views the rules ask for (left-trimmed, trimmed, the first words, the
// procedure and property shapes) once, on first use, so that many rules fed
// the same line share the work. Nothing is allocated.
//
// Words: the words of a line are those of its left-trimmed text. A word ends
// at a space, a tab or the end of the line, and words are separated by
// spaces or tabs; a line that begins with a tab after its spaces therefore
// has an empty first word.
//
//   Line line("  Private Sub Go()");
//   line.LeftTrimmed();   // "Private Sub Go()"
//   line.Word(1);         // "Sub"
//   line.HasProcedureShape();  // true
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/text_ops.h"

namespace larkspan::analysis {

enum class PropertyKind { kGet, kLet };

// The keywords the declaration rules look for as words.
enum class Keyword : std::uint8_t {
    kNone,
    kDim,
    kConst,
    kPrivate,
    kPublic,
    kGlobal,
    kEnum,
    kType,
    kEvent,
    kDeclare,
    kSub,
    kFunction,
    kProperty,
    kStatic,
};

// The keyword a word is, without regard to letter case; kNone for any other.
inline Keyword ClassifyWord(std::string_view word) {
    struct Entry {
        std::string_view key;
        Keyword keyword = Keyword::kNone;
    };
    // By length, so most words are told apart by their size alone.
    static constexpr Entry kBySize[][3] = {
        /* 3 */ {{"DIM", Keyword::kDim}, {"SUB", Keyword::kSub}, {}},
        /* 4 */ {{"ENUM", Keyword::kEnum}, {"TYPE", Keyword::kType}, {}},
        /* 5 */ {{"CONST", Keyword::kConst}, {"EVENT", Keyword::kEvent}, {}},
        /* 6 */
        {{"PUBLIC", Keyword::kPublic}, {"GLOBAL", Keyword::kGlobal}, {"STATIC", Keyword::kStatic}},
        /* 7 */ {{"PRIVATE", Keyword::kPrivate}, {"DECLARE", Keyword::kDeclare}, {}},
        /* 8 */ {{"FUNCTION", Keyword::kFunction}, {"PROPERTY", Keyword::kProperty}, {}},
    };
    if (word.size() < 3 || word.size() > 8) return Keyword::kNone;
    for (const Entry& entry : kBySize[word.size() - 3])
        if (EqualsKey(word, entry.key)) return entry.keyword;
    return Keyword::kNone;
}

class Line {
  public:
    static constexpr int kMaxWords = 3;

    explicit Line(std::string_view raw) : raw_(raw) {}

    std::string_view Raw() const { return raw_; }

    std::string_view LeftTrimmed() const { return raw_.substr(Lead()); }

    std::string_view Trimmed() const {
        if (trimmed_end_ == kUnknown) trimmed_end_ = Lead() + RightTrim(LeftTrimmed()).size();
        return raw_.substr(Lead(), trimmed_end_ - Lead());
    }

    // Nothing but spaces (or nothing at all).
    bool IsBlank() const { return Lead() == raw_.size(); }

    // IsCommentLine: the trimmed line is not empty and begins with "'".
    bool IsComment() const { return Lead() < raw_.size() && raw_[Lead()] == '\''; }

    // The index-th word (from 0, below kMaxWords); empty past the last word.
    std::string_view Word(int index) const {
        const Span& word = FindWord(index);
        return raw_.substr(word.begin, word.end - word.begin);
    }

    // The keyword the index-th word is (see ClassifyWord).
    Keyword KeywordAt(int index) const {
        const auto known = keywords_[static_cast<std::size_t>(index)];
        return known != kUnknownKeyword ? static_cast<Keyword>(known) : ClassifyWordAt(index);
    }

    // True when a space or tab follows the index-th word on the line, that
    // is, when the word does not end the line.
    bool TextFollowsWord(int index) const { return FindWord(index).end < raw_.size(); }

    // HasProcedureShape: the untrimmed line contains ")" and "(" and at least
    // one of "Sub " and "Function ", each anywhere, letter case exact.
    bool HasProcedureShape() const {
        if (procedure_shape_ == Tri::kUnknown)
            procedure_shape_ =
                ToTri(HasParentheses() && (Contains(raw_, "Sub ") || Contains(raw_, "Function ")));
        return procedure_shape_ == Tri::kYes;
    }

    // HasPropertyShape: the untrimmed line contains ")" and "(", the kind
    // word ("Get " or "Let ") and "Property ", each anywhere, case exact.
    bool HasPropertyShape(PropertyKind kind) const {
        if (property_word_ == Tri::kUnknown)
            property_word_ = ToTri(Contains(raw_, "Property ") && HasParentheses());
        if (property_word_ == Tri::kNo) return false;
        return Contains(raw_, kind == PropertyKind::kGet ? "Get " : "Let ");
    }

  private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    static constexpr std::uint8_t kUnknownKeyword = 0xFF;
    enum class Tri : std::uint8_t { kUnknown, kNo, kYes };
    static Tri ToTri(bool value) { return value ? Tri::kYes : Tri::kNo; }
    static bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // Works out and keeps the keyword of the index-th word.
    Keyword ClassifyWordAt(int index) const;

    std::size_t Lead() const {
        if (lead_ == kUnknown) lead_ = raw_.size() - LeftTrim(raw_).size();
        return lead_;
    }

    bool HasParentheses() const {
        if (parentheses_ == Tri::kUnknown)
            parentheses_ = ToTri(raw_.find(')') != std::string_view::npos &&
                                 raw_.find('(') != std::string_view::npos);
        return parentheses_ == Tri::kYes;
    }

    const Span& FindWord(int index) const {
        FindWords(index);
        return words_[static_cast<std::size_t>(index)];
    }

    // Finds the words up to and including the index-th one.
    void FindWords(int index) const {
        while (words_found_ <= index && words_found_ < kMaxWords) {
            // The first word starts right after the spaces; a later one
            // after the spaces and tabs that follow the word before it.
            std::size_t at = next_word_at_ == kUnknown ? Lead() : next_word_at_;
            if (next_word_at_ != kUnknown)
                while (at < raw_.size() && IsSeparator(raw_[at])) ++at;
            std::size_t end = at;
            while (end < raw_.size() && !IsSeparator(raw_[end])) ++end;
            words_[static_cast<std::size_t>(words_found_)] = Span{at, end};
            next_word_at_ = end;
            ++words_found_;
        }
    }

    std::string_view raw_;
    mutable std::size_t lead_ = kUnknown;
    mutable std::size_t trimmed_end_ = kUnknown;
    mutable std::array<Span, kMaxWords> words_{};
    mutable std::array<std::uint8_t, kMaxWords> keywords_{kUnknownKeyword, kUnknownKeyword,
                                                          kUnknownKeyword};
    mutable int words_found_ = 0;
    mutable std::size_t next_word_at_ = kUnknown;
    mutable Tri parentheses_ = Tri::kUnknown;
    mutable Tri procedure_shape_ = Tri::kUnknown;
    mutable Tri property_word_ = Tri::kUnknown;
};

}  // namespace larkspan::analysis
