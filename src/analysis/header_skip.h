// The header skip of a member file, run as a rule's own state.
//
// A form, class or user control file opens with its designer header, which
// runs up to and including the first line whose whole text, upper-cased and
// not trimmed, is "END" (so "End" and "end" close it, " End" and "End " do
// not). Then, in every kind of file (a standard module has no designer
// header), come the attribute lines: consecutive lines whose first nine
// characters are exactly "Attribute" (case-sensitive, untrimmed). The first
// line after them is the first code line; it and every later line are code.
// A file that ends before its first code line fails with error 62.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/line.h"
#include "analysis/text_ops.h"
#include "larkspan/error.h"

namespace larkspan::analysis {

class HeaderSkip {
  public:
    explicit HeaderSkip(bool has_designer_header)
        : state_(has_designer_header ? State::kDesignerHeader : State::kAttributeLines) {}

    // True when the line is code: the first code line or a later one.
    bool IsCode(const Line& line) {
        if (state_ == State::kCode) [[likely]]
            return true;
        return IsFirstCodeLine(line.Head());
    }

    bool ReachedCode() const { return state_ == State::kCode; }

    // Error 62 when the file ended inside the header.
    void Finish() const {
        if (!ReachedCode()) throw PlatformError(kInputPastEndOfFile);
    }

  private:
    enum class State : std::uint8_t { kDesignerHeader, kAttributeLines, kCode };

    // The header's own lines, out of line: they are a few at the top. (Given
    // the line's first bytes alone, so that the line itself stays local to
    // the loop that reads it.)
    bool IsFirstCodeLine(std::string_view head);

    State state_;
};

}  // namespace larkspan::analysis
