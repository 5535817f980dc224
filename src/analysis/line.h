// One physical line of a member file, as the rules see it.
//
// A line comes whole (one piece, the usual case) or, when it is longer than
// the reader's buffer, in pieces. A Line holds what every rule asks for:
// the leading spaces, the trimmed end, the first words and their keywords,
// the procedure and property shapes, and the first bytes of the line and of
// its trimmed text. Of a whole line they are
// worked out from its text on first use and kept, so that many rules fed
// the same line share the work and a rule that asks for none pays for none; of a line in pieces
// each piece adds to them as it passes (Extend), by the same code, and only the first bytes are
// kept. Nothing is allocated.
//
// Words: the words of a line are those of its left-trimmed text. A word ends
// at a space, a tab or the end of the line, and words are separated by
// spaces or tabs; a line that begins with a tab after its spaces therefore
// has an empty first word.
//
//   Line line("  Private Sub Go()");
//   line.TrimmedHead();        // "Private Sub Go()"
//   line.KeywordAt(1);         // Keyword::kSub
//   line.HasProcedureShape();  // true
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "analysis/text_ops.h"
#include "analysis/word_table.h"
#include "platform/inlining.h"
#include "platform/line_scan.h"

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

inline constexpr std::size_t kShortestKeyword = 3;
inline constexpr std::size_t kLongestKeyword = 8;

using KeywordTable = WordTable<Keyword, kShortestKeyword, kLongestKeyword, 1>;

// No two keywords have both the same length and the same first letter, so
// one comparison of the packed, folded word decides.
inline constexpr KeywordTable::Entry kKeywords[] = {
    {"DIM", Keyword::kDim},           {"CONST", Keyword::kConst},
    {"PRIVATE", Keyword::kPrivate},   {"PUBLIC", Keyword::kPublic},
    {"GLOBAL", Keyword::kGlobal},     {"ENUM", Keyword::kEnum},
    {"TYPE", Keyword::kType},         {"EVENT", Keyword::kEvent},
    {"DECLARE", Keyword::kDeclare},   {"SUB", Keyword::kSub},
    {"FUNCTION", Keyword::kFunction}, {"PROPERTY", Keyword::kProperty},
    {"STATIC", Keyword::kStatic},
};
inline constexpr KeywordTable kKeywordTable(kKeywords);

// The keyword of a word of the given size whose first eight bytes (or all)
// are packed; the bytes past the word are ignored.
constexpr Keyword ClassifyPacked(std::uint64_t packed, std::size_t size) {
    return kKeywordTable.Find(packed, size);
}

}  // namespace detail

// A byte's bit in a set of first letters: bit (byte & 31), shared by a
// letter's two cases (and by other bytes: a set tells which lines may start
// with one of its words, not which do).
constexpr std::uint32_t InitialBit(char c) {
    return std::uint32_t{1} << (static_cast<unsigned char>(c) & 31);
}

// The first letters of the given keywords, as a set of InitialBit.
constexpr std::uint32_t InitialsOf(std::initializer_list<Keyword> words) {
    std::uint32_t initials = 0;
    for (Keyword word : words)
        for (const detail::KeywordTable::Entry& entry : detail::kKeywords)
            if (entry.word == word) initials |= InitialBit(entry.key[0]);
    return initials;
}

// The keyword a word is, without regard to letter case; kNone for any other.
constexpr Keyword ClassifyWord(std::string_view word) {
    return detail::ClassifyPacked(detail::PackBytes(word), word.size());
}

// The first words of a line, found from its start as far as asked, in as
// many pieces as it comes in.
class LineWords {
  public:
    static constexpr int kMaxWords = 3;

    // Looks at text, the line's bytes from offset on, until the index-th
    // word (below kMaxWords) is known or the text ends. line_ends: the text
    // ends the line. A line in pieces is scanned once per piece, in order (a
    // whole line's words are found by ScanNextOfWhole instead).
    void Scan(std::string_view text, std::size_t offset, int index, bool line_ends);

    // The next word of a whole line whose leading spaces are known (the
    // first at lead, a later one after the spaces and tabs that follow the
    // word before it): what Scan finds, without the stops where a piece
    // could end. A word's end is most often among its first eight bytes,
    // which are the ones its keyword is told by; a longer word's end is
    // looked for sixteen bytes at a time.
    void ScanNextOfWhole(std::string_view line, std::size_t lead) {
        std::size_t at = lead;
        if (known_ > 0) {
            at = spans_[static_cast<std::size_t>(known_) - 1].end;
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        }
        const std::uint64_t bytes = detail::LoadUpToEight(line, at);
        const std::uint64_t separators = detail::SeparatorBytes(bytes);
        const std::size_t end = separators != 0 ? at + detail::LowestNonZeroByte(separators)
                                                : FindWordEnd(line, at + 8);
        spans_[static_cast<std::size_t>(known_)] = Span{at, end};
        keywords_[static_cast<std::size_t>(known_)] = detail::ClassifyPacked(bytes, end - at);
        ++known_;
    }

    // Words known so far (their ends found).
    int Known() const { return known_; }
    // The number of leading spaces, once a byte that is not a space or the
    // line's end has been seen.
    bool LeadKnown() const { return known_ > 0 || phase_ != Phase::kLead; }
    std::size_t Lead() const { return spans_[0].begin; }
    std::size_t Begin(int index) const { return spans_[static_cast<std::size_t>(index)].begin; }
    std::size_t End(int index) const { return spans_[static_cast<std::size_t>(index)].end; }
    // Of a word known.
    Keyword KeywordOf(int index) const { return keywords_[static_cast<std::size_t>(index)]; }
    // Of a word known, or kNone.
    Keyword KeywordSoFar(int index) const {
        return index < known_ ? KeywordOf(index) : Keyword::kNone;
    }
    // The index-th word has ended, or has grown too long to be a keyword.
    bool KeywordKnown(int index) const {
        return index < known_ ||
               (index == known_ && phase_ == Phase::kWord &&
                scanned_ - spans_[static_cast<std::size_t>(index)].begin > detail::kLongestKeyword);
    }

  private:
    enum class Phase : std::uint8_t { kLead, kWord, kGap };
    // Written before they are read: a word's span and keyword once the
    // word is known, the first word's start once the lead is. (The keywords
    // start as kNone all the same: in a flattened loop the compiler cannot
    // always see that, and warns.)
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    void StartWord(std::string_view text, std::size_t at, std::size_t offset) {
        spans_[static_cast<std::size_t>(known_)].begin = offset + at;
        packed_ = detail::LoadUpToEight(text, at);
        packed_size_ = std::min<std::size_t>(8, text.size() - at);
        phase_ = Phase::kWord;
    }
    void EndWord(std::size_t end) {
        Span& span = spans_[static_cast<std::size_t>(known_)];
        span.end = end;
        keywords_[static_cast<std::size_t>(known_)] =
            detail::ClassifyPacked(packed_, span.end - span.begin);
        ++known_;
        phase_ = Phase::kGap;
    }

    Phase phase_ = Phase::kLead;
    int known_ = 0;             // words ended; the next one is being looked at
    std::size_t scanned_ = 0;   // where the next Scan goes on (line position)
    std::uint64_t packed_ = 0;  // the open word's first bytes (PackBytes order)
    std::size_t packed_size_ = 0;
    std::array<Span, kMaxWords> spans_;
    std::array<Keyword, kMaxWords> keywords_{};
};

// The texts whose presence anywhere in a line (case exact) makes its
// procedure and property shapes.
enum class ShapeText : std::uint8_t { kOpen, kClose, kSub, kFunction, kProperty, kGet, kLet };

inline constexpr std::string_view kShapeTexts[] = {"(",         ")",    "Sub ", "Function ",
                                                   "Property ", "Get ", "Let "};

constexpr std::uint8_t ShapeBit(ShapeText text) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(text));
}

// Whether text holds the shape text.
inline bool HoldsShapeText(std::string_view text, ShapeText shape) {
    const std::string_view key = kShapeTexts[static_cast<std::size_t>(shape)];
    return key.size() == 1 ? text.find(key[0]) != std::string_view::npos : Contains(text, key);
}

class Line {
  public:
    static constexpr int kMaxWords = LineWords::kMaxWords;
    // The first bytes of the line and of its trimmed text that a line in
    // pieces keeps: more than the longest prefix a rule tests.
    static constexpr std::size_t kHeadSize = 32;
    // The longest shape text less one: a line in pieces keeps that many of
    // the last bytes it took in, to find a shape text across two pieces.
    static constexpr std::size_t kCarrySize = 8;

    // What a line in pieces keeps of the pieces it has taken in, held by
    // the reader of the line (a whole line needs none of it).
    struct PiecesKept {
        std::uint8_t shape_texts = 0;  // a bit per ShapeText found
        std::size_t carry_size = 0;
        std::size_t head_size = 0;
        std::size_t trimmed_head_size = 0;
        char carry[kCarrySize]{};
        char head[kHeadSize]{};
        char trimmed_head[kHeadSize]{};
    };

    // A whole line.
    explicit Line(std::string_view raw) : raw_(raw), size_(raw.size()), head_(raw) {}

    // The first piece of a line in pieces: each further one is given to
    // Extend; kept (made afresh) outlives the line.
    Line(std::string_view first, PiecesKept& kept);

    // The next piece of a line in pieces: every fact so far takes it in.
    void Extend(platform::LinePiece piece);

    // The line has been seen to its end.
    bool Complete() const { return !more_; }

    // The line's length (of a line in pieces: so far).
    std::size_t Size() const { return size_; }

    // The first bytes of the line: all of a whole line; at least
    // min(Size(), kHeadSize) of a line in pieces. A prefix test of up to
    // kHeadSize bytes, or a comparison with a shorter text, is exact on it.
    std::string_view Head() const { return head_; }

    // The same of the trimmed text: all of it, or at least its first
    // min(trimmed size, kHeadSize) bytes.
    std::string_view TrimmedHead() const {
        KnowLead();
        if (!trimmed_known_) [[unlikely]]
            WorkOutTrimmedEnd();
        return trimmed_head_;
    }

    // Nothing but spaces (or nothing at all).
    bool IsBlank() const {
        KnowLead();
        return lead_ == size_;
    }

    // IsCommentLine: the trimmed line is not empty and begins with "'".
    bool IsComment() const {
        const std::string_view start = TrimmedStart();
        return !start.empty() && start[0] == '\'';
    }

    // False when the first word cannot be one of the keywords whose
    // InitialsOf are given: a look at its first byte alone, made while the
    // first word is not known. Once it is (a line in pieces knows its words
    // as they come; see also FindFirstWord), true: the rule's own test of
    // the word costs no more.
    bool MayStartWithOneOf(std::uint32_t initials) const {
        if (facts_ == Facts::kFirstWord) return true;
        const std::string_view start = TrimmedStart();
        return !start.empty() && (initials & InitialBit(start[0])) != 0;
    }

    // Works out the first word now, before any rule asks for it: for a
    // reader whose rules between them ask for every line's, so that none
    // makes the look of MayStartWithOneOf.
    void FindFirstWord() const { KnowFirstWord(); }

    // The keyword the index-th word (from 0, below kMaxWords) is (see
    // ClassifyWord); kNone past the last word.
    Keyword KeywordAt(int index) const {
        if (pieces_) [[unlikely]]
            return words_.KeywordSoFar(index);
        FindWord(index);
        return words_.KeywordOf(index);
    }

    // True when a space or tab follows the index-th word on the line, that
    // is, when the word does not end the line.
    bool TextFollowsWord(int index) const {
        FindWord(index);
        return words_.End(index) < size_;
    }

    // HasProcedureShape: the untrimmed line contains ")" and "(" and at least
    // one of "Sub " and "Function ", each anywhere, letter case exact.
    bool HasProcedureShape() const {
        if (procedure_shape_ == Tri::kUnknown)
            procedure_shape_ =
                ToTri(HasParentheses() && (Holds(ShapeText::kSub) || Holds(ShapeText::kFunction)));
        return procedure_shape_ == Tri::kYes;
    }

    // HasPropertyShape: the untrimmed line contains ")" and "(", the kind
    // word ("Get " or "Let ") and "Property ", each anywhere, case exact.
    bool HasPropertyShape(PropertyKind kind) const {
        if (property_word_ == Tri::kUnknown)
            property_word_ = ToTri(HasParentheses() && Holds(ShapeText::kProperty));
        if (property_word_ == Tri::kNo) return false;
        return Holds(kind == PropertyKind::kGet ? ShapeText::kGet : ShapeText::kLet);
    }

    // Whether the keyword of the index-th word is known: always of a whole
    // line; of a line in pieces once the word has ended, or has grown too
    // long to be a keyword (KeywordAt is then kNone).
    bool KeywordKnown(int index) const { return !pieces_ || words_.KeywordKnown(index); }

    // The part of piece (the piece the line last took in) at or after
    // position from of the trimmed text, trailing spaces included; empty
    // while the leading spaces go on.
    std::string_view PieceFrom(std::string_view piece, std::size_t from) const {
        if (pieces_ && !words_.LeadKnown()) return {};
        KnowLead();
        const std::size_t begin = lead_ + from;
        const std::size_t piece_begin = size_ - piece.size();
        if (begin <= piece_begin) return piece;
        return piece.substr(std::min(begin - piece_begin, piece.size()));
    }

    // --- Of a whole line only ---------------------------------------------

    std::string_view Raw() const { return raw_; }
    std::string_view LeftTrimmed() const {
        KnowLead();
        return std::string_view(raw_.data() + lead_, size_ - lead_);
    }
    std::string_view Trimmed() const { return TrimmedHead(); }

    // The index-th word (from 0, below kMaxWords); empty past the last word.
    std::string_view Word(int index) const {
        FindWord(index);
        return raw_.substr(words_.Begin(index), words_.End(index) - words_.Begin(index));
    }

  private:
    enum class Tri : std::uint8_t { kUnknown, kNo, kYes };
    static Tri ToTri(bool value) { return value ? Tri::kYes : Tri::kNo; }

    static std::size_t TrimmedEnd(std::string_view raw, std::size_t lead) {
        std::size_t end = raw.size();
        while (end > lead && raw[end - 1] == ' ') --end;
        return end;
    }

    std::size_t TrimmedSize() const {
        return trimmed_end_ > words_.Lead() && words_.LeadKnown() ? trimmed_end_ - words_.Lead()
                                                                  : 0;
    }

    // The facts of a whole line are worked out on first use, in two steps:
    // the leading spaces, then the first word; and apart from them the
    // trimmed end and head (a line in pieces keeps them all as its pieces
    // pass).
    enum class Facts : std::uint8_t { kNone, kLead, kFirstWord };
    LARKSPAN_INLINE void KnowLead() const {
        if (facts_ == Facts::kNone) [[unlikely]]
            WorkOutLead();
    }
    LARKSPAN_INLINE void KnowFirstWord() const {
        if (facts_ != Facts::kFirstWord) [[unlikely]]
            WorkOutFirstWord();
    }
    LARKSPAN_INLINE void WorkOutLead() const {
        lead_ = LeadingSpaces(raw_);
        facts_ = Facts::kLead;
    }
    void WorkOutTrimmedEnd() const {
        trimmed_end_ = TrimmedEnd(raw_, lead_);
        trimmed_head_ = std::string_view(raw_.data() + lead_, trimmed_end_ - lead_);
        trimmed_known_ = true;
    }

    // The trimmed text's first bytes as far as they are known without its
    // end: empty exactly when it is, and beginning with the same byte.
    std::string_view TrimmedStart() const {
        KnowLead();
        if (pieces_) [[unlikely]]
            return trimmed_head_;
        return std::string_view(raw_.data() + lead_, size_ - lead_);
    }
    LARKSPAN_INLINE void WorkOutFirstWord() const {
        KnowLead();
        words_.ScanNextOfWhole(raw_, lead_);
        facts_ = Facts::kFirstWord;
    }

    bool HasParentheses() const {
        if (parentheses_ == Tri::kUnknown)
            parentheses_ = ToTri(Holds(ShapeText::kClose) && Holds(ShapeText::kOpen));
        return parentheses_ == Tri::kYes;
    }

    // Whether the line holds the shape text: looked for in a whole line,
    // noted piece by piece in a line in pieces.
    bool Holds(ShapeText text) const {
        if (pieces_) [[unlikely]]
            return (pieces_->shape_texts & ShapeBit(text)) != 0;
        return HoldsShapeText(raw_, text);
    }

    // A whole line's words are looked for as far as asked; a complete line
    // in pieces has looked for all of them. (Of a line in pieces not yet
    // complete no word may be asked.)
    LARKSPAN_INLINE void FindWord(int index) const {
        KnowFirstWord();
        if (index > 0 && index >= words_.Known()) [[unlikely]] {
            assert(!pieces_);
            do words_.ScanNextOfWhole(raw_, lead_);
            while (index >= words_.Known());
        }
    }

    void TakePiece(std::string_view piece);

    std::string_view raw_;  // a whole line; of a line in pieces, the last piece
    std::size_t size_;
    mutable std::size_t lead_ = 0;  // leading spaces (of a line in pieces: so far)
    mutable std::size_t trimmed_end_ = 0;
    std::string_view head_;                  // Head()
    mutable std::string_view trimmed_head_;  // TrimmedHead()
    mutable Facts facts_ = Facts::kNone;     // the facts worked out so far
    mutable bool trimmed_known_ = false;     // trimmed_end_ and trimmed_head_
    mutable LineWords words_;
    mutable Tri parentheses_ = Tri::kUnknown;
    mutable Tri procedure_shape_ = Tri::kUnknown;
    mutable Tri property_word_ = Tri::kUnknown;
    bool more_ = false;             // more of the line is to come
    PiecesKept* pieces_ = nullptr;  // of a line in pieces only
};

}  // namespace larkspan::analysis
