// The line metrics of a member file: total, comment and blank lines.
//
// Each rule runs the header skip as its own state and examines every line
// from the first code line on, that line included. Counts are 32-bit; a
// file that ends inside its header gives error 62.
//
// Every rule of src/analysis has the same shape: Feed(line) for each line
// in file order (may throw larkspan::Error, after which the rule is fed no
// more), Done() when it needs no further line, Finish() for the result (or
// the error, thrown).
#pragma once

#include <cstdint>

#include "analysis/header_skip.h"
#include "analysis/line.h"
#include "platform/checked.h"

namespace larkspan::analysis {

// Counts the code lines that Which::Counts accepts. The test is a static
// inline call, so each rule compiles to the same loop a hand-written one
// would.
template <class Which>
class CodeLineCountRule {
  public:
    using Result = std::int32_t;
    explicit CodeLineCountRule(bool has_designer_header) : skip_(has_designer_header) {}

    void Feed(const Line& line) {
        if (skip_.IsCode(line) && Which::Counts(line)) count_ = platform::Add32(count_, 1);
    }
    bool Done() const { return false; }
    Result Finish() const {
        skip_.Finish();
        return count_;
    }

  private:
    HeaderSkip skip_;
    std::int32_t count_ = 0;
};

// The lines from the first code line through the last, with or without a
// line end after the last one.
struct EveryCodeLine {
    static bool Counts(const Line&) { return true; }
};
using TotalLinesRule = CodeLineCountRule<EveryCodeLine>;

// Code lines whose first character after leading spaces is an apostrophe.
struct CommentCodeLine {
    static bool Counts(const Line& line) { return line.IsComment(); }
};
using CommentLinesRule = CodeLineCountRule<CommentCodeLine>;

// Code lines that are empty or hold only spaces (a tab is not blank).
struct BlankCodeLine {
    static bool Counts(const Line& line) { return line.IsBlank(); }
};
using BlankLinesRule = CodeLineCountRule<BlankCodeLine>;

}  // namespace larkspan::analysis
