// The declared name of a member, read from the first line that gives it
// (no header skip; the rule is done at that line). The name is decoded as
// every returned text (platform::DecodeText). An empty file fails with
// error 62; a file without a name line gives "Not Found".
//
//   Begin VB.Form frmMain                 -> frmMain      (forms)
//   Begin VB.MDIForm MDIForm1             -> MDIForm1     (forms)
//   Attribute VB_Name = "clsParser"       -> clsParser    (classes, modules, user controls)
#pragma once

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
    void Found(std::string_view name_bytes) {
        name_.assign(name_bytes);
        found_ = true;
    }
    bool lines_seen_ = false;

  private:
    bool source_is_utf8_;
    bool found_ = false;
    std::string name_;  // the name's bytes, decoded by Finish
};

// Forms: the trimmed line begins with "Begin VB.Form" or "Begin VB.MDIForm"
// (case exact); the name is the rest of it, trimmed.
class FormNameRule : public NameRuleBase {
  public:
    using NameRuleBase::NameRuleBase;
    void Feed(const Line& line);
};

// Classes, modules, user controls: the trimmed line begins with
// "Attribute VB_Name" (case exact). The name is the text between the first
// double quote after the key and the next one (error 5 when it is not
// closed); without a quote, the text after the first "=" after the key
// (the whole line without one), trimmed.
class AttributeNameRule : public NameRuleBase {
  public:
    using NameRuleBase::NameRuleBase;
    void Feed(const Line& line);
};

}  // namespace larkspan::analysis
