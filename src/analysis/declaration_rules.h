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

// The items one declaration line declares: 1 + its commas outside
// parentheses, outside string literals ("" inside one is an escaped quote)
// and before a comment apostrophe.
std::int32_t CountDeclarationItems(std::string_view line);

// True when word is one of PRIVATE, PUBLIC, GLOBAL (any case).
inline bool IsVisibilityWord(std::string_view word) {
    return EqualsKey(word, "PRIVATE") || EqualsKey(word, "PUBLIC") || EqualsKey(word, "GLOBAL");
}

// From the first code line on (header skip): a line whose first word is DIM
// or CONST adds its items; a line whose first word is PRIVATE, PUBLIC or
// GLOBAL adds its items unless its second word is SUB, FUNCTION, PROPERTY,
// DECLARE, EVENT, ENUM, TYPE or STATIC; any other line adds nothing.
class VariableDeclarationsRule {
  public:
    using Result = std::int32_t;
    explicit VariableDeclarationsRule(bool has_designer_header) : skip_(has_designer_header) {}

    void Feed(const Line& line) {
        if (!skip_.IsCode(line)) return;
        const auto first = line.Word(0);
        if (EqualsKey(first, "DIM") || EqualsKey(first, "CONST") ||
            (IsVisibilityWord(first) && !IsNonVariableWord(line.Word(1))))
            count_ = platform::Add32(count_, CountDeclarationItems(line.Raw()));
    }
    bool Done() const { return false; }
    Result Finish() const {
        skip_.Finish();
        return count_;
    }

  private:
    static bool IsNonVariableWord(std::string_view word);

    HeaderSkip skip_;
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
    explicit DeclarationRule(DeclarationKind kind) : kind_(kind) {}

    void Feed(const Line& line) {
        const int key = KeyWordIndex(line);
        if (key >= 0 && line.TextFollowsWord(key)) count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    // The index of the key word on a counted line's word list, or -1.
    int KeyWordIndex(const Line& line) const;

    DeclarationKind kind_;
    std::int16_t count_ = 0;
};

enum class DeclaredProcedureKind { kSub, kFunction };

// A Declare statement (first word DECLARE, or a visibility word and then
// DECLARE, with something after it) whose word after DECLARE is SUB, or
// FUNCTION.
class DeclaredProcedureRule {
  public:
    using Result = std::int16_t;
    explicit DeclaredProcedureRule(DeclaredProcedureKind kind) : kind_(kind) {}

    void Feed(const Line& line);
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    DeclaredProcedureKind kind_;
    std::int16_t count_ = 0;
};

// The index of the word key on the line: 0 when the first word is key, 1
// when the first is a visibility word accepted by visibility and the second
// is key; -1 otherwise.
template <class VisibilityTest>
int KeyWordAfterVisibility(const Line& line, std::string_view key, VisibilityTest visibility) {
    const auto first = line.Word(0);
    if (EqualsKey(first, key)) return 0;
    if (visibility(first) && EqualsKey(line.Word(1), key)) return 1;
    return -1;
}

inline int DeclarationRule::KeyWordIndex(const Line& line) const {
    switch (kind_) {
        case DeclarationKind::kEnum:
            return KeyWordAfterVisibility(line, "ENUM", IsVisibilityWord);
        case DeclarationKind::kType:
            return KeyWordAfterVisibility(line, "TYPE", IsVisibilityWord);
        case DeclarationKind::kEvent:
            return KeyWordAfterVisibility(
                line, "EVENT", [](std::string_view word) { return EqualsKey(word, "PUBLIC"); });
    }
    return -1;
}

inline void DeclaredProcedureRule::Feed(const Line& line) {
    const int declare = KeyWordAfterVisibility(line, "DECLARE", IsVisibilityWord);
    if (declare < 0 || !line.TextFollowsWord(declare)) return;
    const auto kind = line.Word(declare + 1);
    if (EqualsKey(kind, kind_ == DeclaredProcedureKind::kSub ? "SUB" : "FUNCTION"))
        count_ = platform::Increment16(count_);
}

inline bool VariableDeclarationsRule::IsNonVariableWord(std::string_view word) {
    for (std::string_view key :
         {"SUB", "FUNCTION", "PROPERTY", "DECLARE", "EVENT", "ENUM", "TYPE", "STATIC"})
        if (EqualsKey(word, key)) return true;
    return false;
}

}  // namespace larkspan::analysis
