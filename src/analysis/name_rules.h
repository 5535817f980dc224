// The declared name of a member, read from the first line that gives it
// (no header skip; the rule is done at that line). The name is decoded as
// every returned text (platform::DecodeText). An empty file fails with
// error 62; a file without a name line gives "Not Found".
//
//   Begin VB.Form frmMain                 -> frmMain      (forms)
//   Begin VB.MDIForm MDIForm1             -> MDIForm1     (forms)
//   Attribute VB_Name = "clsParser"       -> clsParser    (classes, modules, user controls)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/line.h"

namespace larkspan::analysis {

inline constexpr std::string_view kNameNotFound = "Not Found";

// Shared ending of the two name rules.
class NameRuleBase {
  public:
    using Result = std::string;
    explicit NameRuleBase(bool source_is_utf8) : source_is_utf8_(source_is_utf8) {}

    bool Done() const { return found_; }
    Result Finish() const;

  protected:
    void Found(std::string name_bytes) {
        name_ = std::move(name_bytes);
        found_ = true;
    }
    bool lines_seen_ = false;

  private:
    bool source_is_utf8_;
    bool found_ = false;
    std::string name_;  // the name's bytes, decoded by Finish
};

// A text fed in pieces, its trailing spaces removed (and, when asked, its
// leading ones): a run of spaces is held as a count until a byte that is
// not a space follows it.
class TrimmedText {
  public:
    explicit TrimmedText(bool trim_start = true) : trim_start_(trim_start) {}
    void Append(std::string_view text);
    // Starts again, empty.
    void Restart(bool trim_start);
    std::string Take();

  private:
    bool trim_start_;
    bool started_ = false;    // a byte that is not a space has come
    std::size_t spaces_ = 0;  // held back
    std::string text_;
};

// Forms: the trimmed line begins with "Begin VB.Form" or "Begin VB.MDIForm"
// (case exact); the name is the rest of it, trimmed.
class FormNameRule : public NameRuleBase {
  public:
    using NameRuleBase::NameRuleBase;
    void FeedPiece(const Line& line, std::string_view piece);
    void Feed(const Line& line);

  private:
    TrimmedText name_;
};

// The name of an "Attribute VB_Name" line, from the text after the key:
// the text between the first double quote and the next one (error 5 when
// it is not closed); without a quote, the text after the first "=",
// trimmed; without either, the whole line trimmed.
class AttributeNameText {
  public:
    void Feed(std::string_view text);
    std::string Take(std::string_view key);

  private:
    enum class State : std::uint8_t { kSeeking, kQuoted, kClosed };
    State state_ = State::kSeeking;
    bool equals_seen_ = false;
    TrimmedText unquoted_{false};  // after the key, or after the first "="
    std::string quoted_;
};

// Classes, modules, user controls: the trimmed line begins with
// "Attribute VB_Name" (case exact); the name is its AttributeNameText.
class AttributeNameRule : public NameRuleBase {
  public:
    using NameRuleBase::NameRuleBase;
    void FeedPiece(const Line& line, std::string_view piece);
    void Feed(const Line& line);

  private:
    AttributeNameText name_;
};

}  // namespace larkspan::analysis
