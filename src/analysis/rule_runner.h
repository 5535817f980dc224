// Feeding rules from a line source.
//
// A line source is platform::TextReader or MemoryLines: AtEnd(),
// ReadPiece(), Decoded(). A line comes in one piece or, when it is longer
// than the source's buffer, in several (platform::LinePiece); ReadLineOf
// builds the Line of each. A rule takes each complete line (Feed); a rule
// that keeps text from a line, which may be longer than any buffer, also
// takes each piece as it comes (FeedPiece(line, piece), before the line's
// Feed, with the facts of the line so far). RunRule feeds one rule until it
// is done or the lines run out and returns its result; every error (the
// source's or the rule's) is thrown. RuleSlot holds one rule of the fused scan: the first
// error the rule raises ends its part, the others go on. AbsentSlot stands
// for a metric the member kind does not have, so that the scan of each kind
// holds and feeds its own rules only.
#pragma once

#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "analysis/line.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"
#include "platform/inlining.h"
#include "platform/line_scan.h"

namespace larkspan::analysis {

// Reads the lines of a source, each as one Line: Read gives each piece of
// the next line to on_piece(line, piece, starts, ends) as soon as the line
// holds it, then the complete line to on_line(line). What a line in pieces
// keeps of them is kept here, for one line at a time. kFirstWordAhead: a
// whole line's first word is found before the line is handed on, for the
// fused scan, whose rules between them ask for every line's (a rule run
// alone finds it when asked, if at all: see Line::MayStartWithOneOf).
template <class Source, bool kFirstWordAhead = true>
class LineReader {
  public:
    explicit LineReader(Source& source) : source_(source) {}

    bool AtEnd() { return source_.AtEnd(); }

    template <class OnPiece, class OnLine>
    void Read(OnPiece&& on_piece, OnLine&& on_line) {
        const platform::LinePiece piece = source_.ReadPiece();
        if (!piece.more) [[likely]] {
            // A whole line of its own, which nothing out of line sees: the
            // compiler may keep its facts in registers.
            const Line line(piece.text);
            if constexpr (kFirstWordAhead) line.FindFirstWord();
            on_piece(line, piece.text, true, true);
            on_line(line);
            return;
        }
        ReadInPieces(piece, on_piece, on_line);
    }

  private:
    template <class OnPiece, class OnLine>
    LARKSPAN_NOINLINE void ReadInPieces(platform::LinePiece piece, OnPiece& on_piece,
                                        OnLine& on_line) {
        Line line(piece.text, kept_);
        for (bool starts = true;; starts = false) {
            on_piece(std::as_const(line), piece.text, starts, !piece.more);
            if (!piece.more) break;
            piece = source_.ReadPiece();
            line.Extend(piece);
        }
        on_line(std::as_const(line));
    }

    Source& source_;
    Line::PiecesKept kept_;
};

// Whether a rule takes the pieces of a line (FeedPiece).
template <class Rule>
inline constexpr bool kTakesPieces = requires(Rule& rule, const Line& line,
                                              std::string_view piece) {
    rule.FeedPiece(line, piece);
}
|| requires(Rule& rule, const Line& line, std::string_view piece) {
    rule.FeedPiece(line, piece, true, true);
};

// A rule's FeedPiece, for the rules that have one.
template <class Rule>
void FeedPieceTo(Rule& rule, const Line& line, std::string_view piece, bool starts, bool ends) {
    if constexpr (requires { rule.FeedPiece(line, piece, starts, ends); })
        rule.FeedPiece(line, piece, starts, ends);
    else if constexpr (requires { rule.FeedPiece(line, piece); })
        rule.FeedPiece(line, piece);
}

// A rule that takes the pieces of each physical line as they come, with
// where the line starts and ends (FeedPiece(piece, starts, ends)), and no
// Line: the code structure.
template <class Rule>
class PieceFed {
  public:
    using Result = typename Rule::Result;
    template <class... Args>
    explicit PieceFed(Args&&... args) : rule_(std::forward<Args>(args)...) {}

    void FeedPiece(const Line&, std::string_view piece, bool starts, bool ends) {
        rule_.FeedPiece(piece, starts, ends);
    }
    void Feed(const Line&) {}
    bool Done() const { return rule_.Done(); }
    Result Finish() const& { return rule_.Finish(); }
    Result Finish() && { return std::move(rule_).Finish(); }

  private:
    Rule rule_;
};

// Flattened, as the fused scans are: the line's facts stay in registers
// whatever the compiler's own measure of the rule's size.
template <class Source, class Rule>
LARKSPAN_FLATTEN typename Rule::Result RunRule(Source& source, Rule& rule) {
    LineReader<Source, false> lines(source);
    while (!rule.Done() && !lines.AtEnd())
        lines.Read([&](const Line& line, std::string_view piece, bool starts,
                       bool ends) { FeedPieceTo(rule, line, piece, starts, ends); },
                   [&](const Line& line) { rule.Feed(line); });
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

    void FeedPiece(const Line& line, std::string_view piece, bool starts, bool ends) {
        if constexpr (kTakesPieces<Rule>) {
            if (!state_.Open()) return;
            try {
                FeedPieceTo(rule_, line, piece, starts, ends);
            } catch (const Error& error) {
                state_.Fail(error);
            }
        }
    }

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
    // The same, once: the rule gives up what it holds and is fed no more.
    template <class T>
    Outcome<T> TakeOnce() {
        if (state_.FailedWith()) return *state_.FailedWith();
        try {
            return Outcome<T>(std::in_place_index<0>, T(std::move(rule_).Finish()));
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
    void FeedPiece(const Line&, std::string_view, bool, bool) {}
    void Feed(const Line&) {}
    void Interrupt(const Error&) {}
};

// The slot of a rule the member kind has (present) or has not.
template <bool kPresent, class Rule>
using SlotIf = std::conditional_t<kPresent, RuleSlot<Rule>, AbsentSlot>;

}  // namespace larkspan::analysis
