// The structure of a form's designer description, from every line of the
// file (no header skip). Prefixes are compared with the trimmed line, case
// exact. Counts are 16-bit: the 32768th counted line fails with error 6.
//
//   Begin VB.Form frmMain        controls: the form's own line, not counted
//     Begin VB.TextBox txtName   controls 1
//     BeginProperty Font         not counted (no space after Begin)
//     Begin VB.Menu mnuFile      controls 1, menus 1
//   Object = "{...}#2.0#0"; "MSCOMCTL.OCX"   components "MSCOMCTL.OCX"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/line.h"
#include "larkspan/string_array.h"
#include "platform/checked.h"

namespace larkspan::analysis {

// Lines beginning with "Begin " (the word and one space), less one for the
// form's own Begin line: -1 for a file without any.
class ControlsRule {
  public:
    using Result = std::int16_t;

    void Feed(const Line& line) {
        if (line.TrimmedHead().starts_with("Begin ")) count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return static_cast<std::int16_t>(count_ - 1); }

  private:
    std::int16_t count_ = 0;
};

// Lines beginning with "Begin VB.Menu": top-level menus and items alike.
class MenusRule {
  public:
    using Result = std::int16_t;

    void Feed(const Line& line) {
        if (line.TrimmedHead().starts_with("Begin VB.Menu")) count_ = platform::Increment16(count_);
    }
    bool Done() const { return false; }
    Result Finish() const { return count_; }

  private:
    std::int16_t count_ = 0;
};

// The text between the last two double quotes of a text fed in pieces.
// What follows the last quote is kept while the text goes on: it becomes
// the answer if another quote comes.
class LastQuotedText {
  public:
    void Feed(std::string_view text);
    bool Found() const { return quotes_ >= 2; }
    std::string_view Text() const { return between_; }
    void Clear();

  private:
    std::size_t quotes_ = 0;
    std::string between_;  // between the last two quotes
    std::string after_;    // after the last quote
};

// Lines beginning with "Object" that hold two double quotes or more: the
// text between the last two, decoded, in file order.
class FormObjectsRule {
  public:
    using Result = StringArray;
    explicit FormObjectsRule(bool source_is_utf8) : source_is_utf8_(source_is_utf8) {}

    // Before the trimmed line holds the key, its bytes are spaces and the
    // key's first letters: no quote is missed.
    void FeedPiece(const Line& line, std::string_view piece) {
        if (line.TrimmedHead().starts_with(kKey)) [[unlikely]]
            quoted_.Feed(piece);
    }
    void Feed(const Line& line) {
        if (line.TrimmedHead().starts_with(kKey)) [[unlikely]]
            AddEntry();
    }
    bool Done() const { return false; }
    Result Finish() const { return objects_; }

  private:
    static constexpr std::string_view kKey = "Object";

    void AddEntry();

    bool source_is_utf8_;
    LastQuotedText quoted_;
    StringArray objects_;
};

}  // namespace larkspan::analysis
