// The statements and words of a code logical line.
//
// String literals ("...", with "" inside; one not closed runs to the end of
// the line) count as blanks throughout: no word, ":" or "'" lies in one.
// Everything from a "'" on is a comment and dropped; the rest is split at
// each ":" not followed by "="; a statement whose first word is "Rem" ends
// the line. At the start of the line one word is dropped when it is a line
// number (digits only) or a label (a word followed directly by ":") that is
// not one of the keywords of CodeWord.
//
//   Retry: x = "a:b" ' c: d   ->  "", " x = \"a:b\" "
//   100 If x Then             ->  " If x Then"
//   Else: y = 1               ->  "Else", " y = 1"
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/code_text.h"

namespace larkspan::analysis {

// The keywords the procedure and complexity rules look at; they are also
// the words that are never a label.
enum class CodeWord : std::uint8_t {
    kOther,
    kPublic,
    kPrivate,
    kFriend,
    kStatic,
    kSub,
    kFunction,
    kProperty,
    kGet,
    kLet,
    kSet,
    kEnd,
    kIf,
    kThen,
    kElse,
    kElseIf,
    kSelect,
    kCase,
    kFor,
    kEach,
    kNext,
    kDo,
    kLoop,
    kWhile,
    kWend,
    kWith,
    kRem,
};

// The keyword a word is, in any letter case; kOther for any other word.
CodeWord ClassifyCodeWord(std::string_view word);

// The words of a statement in order, strings blanked.
class WordCursor {
  public:
    explicit WordCursor(std::string_view statement) : text_(statement) {}

    // The next word; empty at the end of the statement.
    std::string_view Next();

    // The index just past the word last returned (0 before the first).
    std::size_t Position() const { return at_; }

    // The first character at or after Position() that is neither a blank
    // nor inside a string literal ('\0' at the end), and moves to it.
    char NextNonBlank();

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool in_string_ = false;
};

struct Statement {
    std::string_view text;
    CodeWord code = CodeWord::kOther;  // the keyword its first word is (kOther: none, or no word)
};

// The word starting at the statement's first non-blank character, strings
// counting as blanks; empty when that character starts no word (".Next").
std::string_view StatementFirstWord(std::string_view statement);

// The keyword of the statement's first word (from the first non-blank
// character at or after from): only its first nine bytes are read, as no
// keyword is longer than eight.
CodeWord StatementKeyword(std::string_view statement, std::size_t from = 0);

// The last word of a statement (empty when it has none).
std::string_view LastWord(std::string_view statement);

class StatementCutter {
  public:
    // Cuts a code logical line (whose first non-blank character is not
    // "#", at first); the statements are views into the line.
    std::span<const Statement> Cut(std::string_view line, std::size_t first = 0);

  private:
    // True when the statement ends the line (its first word is "Rem").
    bool Add(std::string_view text, std::size_t from = 0);

    std::vector<Statement> statements_;
};

}  // namespace larkspan::analysis
