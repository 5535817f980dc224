// The procedure counters: textual tests on single lines of the whole file
// (no header skip). Comment lines never count. Counts are 16-bit: the
// 32768th counted line fails with error 6.
//
//   "Sub Main()"                 public 1
//   "    Public Sub Refresh()"   public 0 (indented), private 0
//   "    Private Sub Refresh()"  private 1
//   "Public Property Get Name() As String"  Get 1, public 0
#pragma once

#include <cstdint>

#include "analysis/line.h"
#include "analysis/text_ops.h"
#include "platform/checked.h"

namespace larkspan::analysis {

// Lines with the procedure shape whose untrimmed text begins, in any case,
// with FUNCTION, SUB or PUBLIC: headers without a visibility word, Public
// headers and Public Declare statements, never an indented one.
class PublicProceduresRule {
  public:
    using Result = std::int16_t;

    void Feed(const Line& line) {
        const auto head = line.Head();
        if ((StartsWithKey(head, "FUNCTION") || StartsWithKey(head, "SUB") ||
             StartsWithKey(head, "PUBLIC")) &&
            !line.IsComment() && line.HasProcedureShape())
            count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    std::int16_t count_ = 0;
};

// Lines with the procedure shape whose trimmed text begins, in any case,
// with PRIVATE; indented ones count.
class PrivateProceduresRule {
  public:
    using Result = std::int16_t;

    void Feed(const Line& line) {
        if (StartsWithKey(line.TrimmedHead(), "PRIVATE") && !line.IsComment() &&
            line.HasProcedureShape())
            count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    std::int16_t count_ = 0;
};

// Non-comment lines with the property shape of the kind ("Property ",
// "Get " or "Let ", "(" and ")" anywhere), whatever their visibility.
class PropertyProceduresRule {
  public:
    using Result = std::int16_t;
    explicit PropertyProceduresRule(PropertyKind kind) : kind_(kind) {}

    void Feed(const Line& line) {
        if (line.HasPropertyShape(kind_) && !line.IsComment())
            count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    PropertyKind kind_;
    std::int16_t count_ = 0;
};

}  // namespace larkspan::analysis
