// The declaration counters: variables and constants (after the header
// skip, 32-bit), and the Enum, Type, Event and Declare counters (the whole
// file, 16-bit: the 32768th counted line fails with error 6).
//
// Keywords are whole words compared without regard to case (see line.h for
// what a word is).
//
//   "Dim a, b, c"                          variables 3
//   "Dim m(1 To 3, 1 To 4) As Long"        variables 1
//   "Private Const A = 1, B = 2"           variables 2
//   "Private Sub Go(a, b)"                 variables 0
//   "Public Enum Colour"                   enums 1
//   "Public Declare Function F Lib ..."    declared functions 1, types 0
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/header_skip.h"
#include "analysis/line.h"
#include "analysis/text_ops.h"
#include "platform/checked.h"

namespace larkspan::analysis {

// The items a declaration line declares: 1 + its commas outside
// parentheses, outside string literals ("" inside one is an escaped quote)
// and before a comment apostrophe. Fed the line's bytes in order, in any
// number of pieces.
class DeclarationItemCounter {
  public:
    void Feed(std::string_view text);
    std::int64_t Items() const { return items_; }

  private:
    std::int64_t items_ = 1;
    std::size_t depth_ = 0;  // open parentheses
    bool in_string_ = false;
    bool in_comment_ = false;
};

// The items one declaration line declares (DeclarationItemCounter); error 6
// past 2^31 - 1.
std::int32_t CountDeclarationItems(std::string_view line);

// A count of items as a 32-bit value: error 6 past 2^31 - 1.
std::int32_t Items32(std::int64_t items);

// PRIVATE, PUBLIC and GLOBAL.
inline bool IsVisibility(Keyword keyword) {
    return keyword == Keyword::kPrivate || keyword == Keyword::kPublic ||
           keyword == Keyword::kGlobal;
}

// The first words a declaration line of the key word may have (see
// DeclarationKeyIndex), as InitialsOf them.
constexpr std::uint32_t DeclarationInitials(Keyword key, bool public_only) {
    return public_only ? InitialsOf({key, Keyword::kPublic})
                       : InitialsOf({key, Keyword::kPrivate, Keyword::kPublic, Keyword::kGlobal});
}

// The index of the key word of a declaration line: 0 when the first word is
// the key, 1 when the first word is a visibility word (PUBLIC alone when
// public_only) and the second is the key; -1 otherwise. initials:
// DeclarationInitials(key, public_only).
inline int DeclarationKeyIndex(const Line& line, Keyword key, bool public_only,
                               std::uint32_t initials) {
    // Most lines start with none of these words: their first byte tells.
    if (!line.MayStartWithOneOf(initials)) return -1;
    const Keyword first = line.KeywordAt(0);
    if (first == key) return 0;
    const bool visibility = public_only ? first == Keyword::kPublic : IsVisibility(first);
    if (visibility && line.KeywordAt(1) == key) return 1;
    return -1;
}

// From the first code line on (header skip): a line whose first word is DIM
// or CONST adds its items; a line whose first word is PRIVATE, PUBLIC or
// GLOBAL adds its items unless its second word is SUB, FUNCTION, PROPERTY,
// DECLARE, EVENT, ENUM, TYPE or STATIC; any other line adds nothing.
class VariableDeclarationsRule {
  public:
    using Result = std::int32_t;
    explicit VariableDeclarationsRule(bool has_designer_header) : skip_(has_designer_header) {}

    // The items are counted while the line may still be a declaration: its
    // first words decide, and of a line in pieces they may come late.
    void FeedPiece(const Line& line, std::string_view piece) {
        if (MayDeclare(line)) {
            items_.Feed(piece);
            counting_ = true;
        }
    }
    void Feed(const Line& line) {
        const bool code = skip_.IsCode(line);  // every line moves the skip on
        if (!counting_) return;
        if (code && MayDeclare(line)) count_ = platform::Add32(count_, Items32(items_.Items()));
        items_ = DeclarationItemCounter();
        counting_ = false;
    }
    bool Done() const { return false; }
    Result Finish() const {
        skip_.Finish();
        return count_;
    }

  private:
    // The second words after which a visibility word starts no variable.
    static bool DeclaresNoVariable(Keyword second) {
        switch (second) {
            case Keyword::kSub:
            case Keyword::kFunction:
            case Keyword::kProperty:
            case Keyword::kDeclare:
            case Keyword::kEvent:
            case Keyword::kEnum:
            case Keyword::kType:
            case Keyword::kStatic:
                return true;
            default:
                return false;
        }
    }

    // Exact for a complete line; of a line in pieces, true while its first
    // words are not known.
    static bool MayDeclare(const Line& line) {
        // Most lines start with none of these words: their first byte tells.
        constexpr std::uint32_t kInitials =
            InitialsOf({Keyword::kDim, Keyword::kConst, Keyword::kPrivate, Keyword::kPublic,
                        Keyword::kGlobal});
        if (!line.MayStartWithOneOf(kInitials)) return false;
        if (!line.KeywordKnown(0)) return true;
        const Keyword first = line.KeywordAt(0);
        if (first == Keyword::kDim || first == Keyword::kConst) return true;
        if (!IsVisibility(first)) return false;
        return !line.KeywordKnown(1) || !DeclaresNoVariable(line.KeywordAt(1));
    }

    HeaderSkip skip_;
    DeclarationItemCounter items_;
    bool counting_ = false;  // items_ holds this line's count
    std::int32_t count_ = 0;
};

// The block and statement keywords of the Enum, Type and Event counters.
enum class DeclarationKind { kEnum, kType, kEvent };

// A line counts when its first word is the key word (ENUM, TYPE, EVENT), or
// its first word is a visibility word (for EVENT only PUBLIC) and its second
// the key word; in both cases something must follow the key word.
class DeclarationRule {
  public:
    using Result = std::int16_t;
    explicit DeclarationRule(DeclarationKind kind)
        : key_(kind == DeclarationKind::kEnum   ? Keyword::kEnum
               : kind == DeclarationKind::kType ? Keyword::kType
                                                : Keyword::kEvent),
          public_only_(kind == DeclarationKind::kEvent),
          initials_(DeclarationInitials(key_, public_only_)) {}

    void Feed(const Line& line) {
        const int key = DeclarationKeyIndex(line, key_, public_only_, initials_);
        if (key >= 0 && line.TextFollowsWord(key)) count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    Keyword key_;
    bool public_only_;
    std::uint32_t initials_;
    std::int16_t count_ = 0;
};

enum class DeclaredProcedureKind { kSub, kFunction };

// A Declare statement (first word DECLARE, or a visibility word and then
// DECLARE, with something after it) whose word after DECLARE is SUB, or
// FUNCTION.
class DeclaredProcedureRule {
  public:
    using Result = std::int16_t;
    explicit DeclaredProcedureRule(DeclaredProcedureKind kind)
        : kind_(kind == DeclaredProcedureKind::kSub ? Keyword::kSub : Keyword::kFunction) {}

    void Feed(const Line& line) {
        constexpr std::uint32_t kInitials = DeclarationInitials(Keyword::kDeclare, false);
        const int declare = DeclarationKeyIndex(line, Keyword::kDeclare, false, kInitials);
        if (declare >= 0 && line.TextFollowsWord(declare) && line.KeywordAt(declare + 1) == kind_)
            count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    Keyword kind_;
    std::int16_t count_ = 0;
};

}  // namespace larkspan::analysis
