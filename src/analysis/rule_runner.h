// Feeding rules from a line source.
//
// A line source is platform::TextReader or MemoryLines: AtEnd(),
// ReadLine(), Decoded(). RunRule feeds one rule until it is done or the
// lines run out and returns its result; every error (the source's or the
// rule's) is thrown. RuleSlot holds one rule of the fused scan: the first
// error the rule raises ends its part, the others go on. AbsentSlot stands
// for a metric the member kind does not have, so that the scan of each kind
// holds and feeds its own rules only.
#pragma once

#include <new>
#include <optional>
#include <type_traits>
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

// Runs a read of a member with an allocation failure as error 7, so that
// it fails that member and never the run. The read's own memory is gone by
// the time the error is made.
template <class Read>
auto OutOfMemoryAsError(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

// What a slot keeps besides its rule: whether it still takes lines, and the
// error that ended it. The failure path is out of line, away from the loop.
class SlotState {
  public:
    bool Open() const { return open_; }
    void Close() { open_ = false; }
    void Fail(const Error& error);
    const std::optional<Error>& FailedWith() const { return error_; }

  private:
    bool open_ = true;
    std::optional<Error> error_;
};

template <class Rule>
class RuleSlot {
  public:
    template <class... Args>
    explicit RuleSlot(Args&&... args) : rule_(std::forward<Args>(args)...) {}

    void Feed(const Line& line) {
        if (!state_.Open()) return;
        try {
            rule_.Feed(line);
            if (rule_.Done()) state_.Close();
        } catch (const Error& error) {
            state_.Fail(error);
        }
    }

    // A read error reaches the rules that still wanted lines.
    void Interrupt(const Error& error) {
        if (state_.Open()) state_.Fail(error);
    }

    // The rule's result, or the error that ended it, as T.
    template <class T>
    Outcome<T> Take() const {
        if (state_.FailedWith()) return *state_.FailedWith();
        try {
            return Outcome<T>(std::in_place_index<0>, T(rule_.Finish()));
        } catch (const Error& error) {
            return error;
        }
    }

  private:
    Rule rule_;
    SlotState state_;
};

// A metric the member kind does not have: takes no line, gives no result.
class AbsentSlot {
  public:
    template <class... Args>
    explicit AbsentSlot(Args&&...) {}
    void Feed(const Line&) {}
    void Interrupt(const Error&) {}
};

// The slot of a rule the member kind has (present) or has not.
template <bool kPresent, class Rule>
using SlotIf = std::conditional_t<kPresent, RuleSlot<Rule>, AbsentSlot>;

}  // namespace larkspan::analysis
