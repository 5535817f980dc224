// Feeding rules from a line source.
//
// A line source is platform::TextReader or MemoryLines: AtEnd(),
// ReadLine(), Decoded(). RunRule feeds one rule until it is done or the
// lines run out and returns its result; every error (the source's or the
// rule's) is thrown. RuleSlot holds one rule of the fused scan: the first
// error the rule raises ends its part, the others go on.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "analysis/line.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"

namespace larkspan::analysis {

template <class Source, class Rule>
typename Rule::Result RunRule(Source& source, Rule& rule) {
    while (!rule.Done() && !source.AtEnd()) rule.Feed(Line(source.ReadLine()));
    return rule.Finish();
}

template <class Rule>
class RuleSlot {
  public:
    // An inactive slot (a metric the member kind does not have) takes no
    // line and gives no result.
    template <class... Args>
    explicit RuleSlot(bool active, Args&&... args)
        : rule_(std::forward<Args>(args)...), open_(active), active_(active) {}

    bool Active() const { return active_; }

    void Feed(const Line& line) {
        if (!open_) return;
        try {
            rule_.Feed(line);
            if (rule_.Done()) open_ = false;
        } catch (const Error& error) {
            Fail(error);
        }
    }

    // A read error reaches the rules that still wanted lines.
    void Interrupt(const Error& error) {
        if (open_) Fail(error);
    }

    // The rule's result, or the error that ended it, as T.
    template <class T>
    Outcome<T> Take() const {
        if (error_) return *error_;
        try {
            return Outcome<T>(std::in_place_index<0>, T(rule_.Finish()));
        } catch (const Error& error) {
            return error;
        }
    }

  private:
    void Fail(const Error& error) {
        error_ = error;
        open_ = false;
    }

    Rule rule_;
    bool open_;
    bool active_;
    std::optional<Error> error_;
};

}  // namespace larkspan::analysis
