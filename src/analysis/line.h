// One physical line of a member file, as the rules see it.
//
// A Line wraps the bytes of the line (without its line end). What nearly
// every rule asks for (the leading spaces, the trimmed end, the first word
// and its keyword) is found when the line is made, eight bytes at a time;
// the later words and the procedure and property shapes are worked out on
// first use and kept, so that many rules fed the same line share the work.
// Nothing is allocated.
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

// The keywords the declaration rules look for as words. DIM and CONST, then
// the visibility words, come first and together, so that a rule tells them
// from the rest with one comparison.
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

namespace detail {

// Up to eight bytes as one number, the first byte lowest (as LoadUpToEight).
constexpr std::uint64_t PackBytes(std::string_view bytes) {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        packed |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return packed;
}

// Clearing bit 5 of every byte upper-cases the ASCII letters and makes no
// other byte an upper-case letter: a folded word equals a key of letters
// exactly when the word is the key in some letter case.
inline constexpr std::uint64_t kFoldLetters = ~EightOf(0x20);

inline constexpr std::size_t kShortestKeyword = 3;
inline constexpr std::size_t kLongestKeyword = 8;

// No two keywords have both the same length and the same first letter, so
// the two pick the one keyword a word can be, and one comparison of the
// packed, folded word decides.
constexpr std::size_t KeywordSlot(std::size_t size, char first) {
    return (size - kShortestKeyword) * 32 + (static_cast<unsigned char>(first) & 31);
}

struct KeywordTable {
    static constexpr std::size_t kSlots = (kLongestKeyword - kShortestKeyword + 1) * 32;
    std::array<std::uint64_t, kSlots> keys{};  // 0 in an empty slot
    std::array<Keyword, kSlots> keywords{};
};

constexpr KeywordTable MakeKeywordTable() {
    struct Entry {
        std::string_view text;
        Keyword keyword;
    };
    constexpr Entry kKeywords[] = {
        {"DIM", Keyword::kDim},           {"CONST", Keyword::kConst},
        {"PRIVATE", Keyword::kPrivate},   {"PUBLIC", Keyword::kPublic},
        {"GLOBAL", Keyword::kGlobal},     {"ENUM", Keyword::kEnum},
        {"TYPE", Keyword::kType},         {"EVENT", Keyword::kEvent},
        {"DECLARE", Keyword::kDeclare},   {"SUB", Keyword::kSub},
        {"FUNCTION", Keyword::kFunction}, {"PROPERTY", Keyword::kProperty},
        {"STATIC", Keyword::kStatic},
    };
    KeywordTable table;
    for (const Entry& entry : kKeywords) {
        const std::size_t slot = KeywordSlot(entry.text.size(), entry.text[0]);
        // Two keywords in one slot: not a constant expression, no build.
        if (table.keys[slot] != 0) throw "two keywords share a slot";
        table.keys[slot] = PackBytes(entry.text);
        table.keywords[slot] = entry.keyword;
    }
    return table;
}

inline constexpr KeywordTable kKeywordTable = MakeKeywordTable();

// The keyword of a word of the given size whose first eight bytes (or all)
// are packed; the bytes past the word are ignored.
constexpr Keyword ClassifyPacked(std::uint64_t packed, std::size_t size) {
    if (size < kShortestKeyword || size > kLongestKeyword) return Keyword::kNone;
    if (size < 8) packed &= (std::uint64_t{1} << (8 * size)) - 1;
    const std::size_t slot = KeywordSlot(size, static_cast<char>(packed & 0xFF));
    // An empty slot's key 0 matches only NUL bytes, which fold to no letter.
    return (packed & kFoldLetters) == kKeywordTable.keys[slot] ? kKeywordTable.keywords[slot]
                                                               : Keyword::kNone;
}

}  // namespace detail

// The keyword a word is, without regard to letter case; kNone for any other.
constexpr Keyword ClassifyWord(std::string_view word) {
    return detail::ClassifyPacked(detail::PackBytes(word), word.size());
}

class Line {
  public:
    static constexpr int kMaxWords = 3;

    explicit Line(std::string_view raw)
        : raw_(raw), lead_(LeadingSpaces(raw)), trimmed_end_(TrimmedEnd(raw, lead_)) {
        words_[0] = Span{lead_, FindWordEnd(raw_, lead_)};
        keywords_[0] = ClassifyAt(words_[0]);
    }

    std::string_view Raw() const { return raw_; }

    std::string_view LeftTrimmed() const { return raw_.substr(lead_); }

    std::string_view Trimmed() const { return raw_.substr(lead_, trimmed_end_ - lead_); }

    // Nothing but spaces (or nothing at all).
    bool IsBlank() const { return lead_ == raw_.size(); }

    // IsCommentLine: the trimmed line is not empty and begins with "'".
    bool IsComment() const { return lead_ < raw_.size() && raw_[lead_] == '\''; }

    // The index-th word (from 0, below kMaxWords); empty past the last word.
    std::string_view Word(int index) const {
        const Span& word = FindWord(index);
        return raw_.substr(word.begin, word.end - word.begin);
    }

    // The keyword the index-th word is (see ClassifyWord).
    Keyword KeywordAt(int index) const {
        if (index == 0) return keywords_[0];
        FindWord(index);
        return keywords_[static_cast<std::size_t>(index)];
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
            property_word_ = ToTri(HasParentheses() && Contains(raw_, "Property "));
        if (property_word_ == Tri::kNo) return false;
        return Contains(raw_, kind == PropertyKind::kGet ? "Get " : "Let ");
    }

  private:
    enum class Tri : std::uint8_t { kUnknown, kNo, kYes };
    static Tri ToTri(bool value) { return value ? Tri::kYes : Tri::kNo; }

    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    static std::size_t TrimmedEnd(std::string_view raw, std::size_t lead) {
        std::size_t end = raw.size();
        while (end > lead && raw[end - 1] == ' ') --end;
        return end;
    }

    bool HasParentheses() const {
        if (parentheses_ == Tri::kUnknown)
            parentheses_ = ToTri(raw_.find(')') != std::string_view::npos &&
                                 raw_.find('(') != std::string_view::npos);
        return parentheses_ == Tri::kYes;
    }

    Keyword ClassifyAt(const Span& word) const {
        return detail::ClassifyPacked(detail::LoadUpToEight(raw_, word.begin),
                                      word.end - word.begin);
    }

    const Span& FindWord(int index) const {
        if (index >= words_found_) FindWordsThrough(index);
        return words_[static_cast<std::size_t>(index)];
    }

    // Finds the words after the first, up to and including the index-th.
    void FindWordsThrough(int index) const;

    std::string_view raw_;
    std::size_t lead_;
    std::size_t trimmed_end_;
    mutable std::array<Span, kMaxWords> words_;  // the first words_found_ are known
    mutable std::array<Keyword, kMaxWords> keywords_;
    mutable int words_found_ = 1;
    mutable Tri parentheses_ = Tri::kUnknown;
    mutable Tri procedure_shape_ = Tri::kUnknown;
    mutable Tri property_word_ = Tri::kUnknown;
};

}  // namespace larkspan::analysis
