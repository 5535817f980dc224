// Logical lines: physical lines joined at their continuations, and what
// kind of line each one is.
//
// A physical line continues onto the next when, without its trailing
// blanks, it ends with "_" preceded by a blank (or is only "_"). A run of
// continued lines and the line that ends it form one logical line; the last
// line of a file ends its logical line whatever it ends with. The joined
// text has each " _" and line break replaced by one space.
//
// A logical line's kind is judged on its first physical line:
//   blank      only blanks                        ""  "  \t"
//   attribute  first word "Attribute"             Attribute Value.VB_UserMemId = 0
//   comment    first non-blank "'", or first word "Rem"   ' note   Rem note
//   code       anything else                      x = 1 ' a trailing comment
//
// The joiner reads a physical line in pieces of any size and keeps only a
// few bytes across them, so neither a long line nor a long run of continued
// lines is ever held; the statement reader (statements.h) tells the kind.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "analysis/code_text.h"

namespace larkspan::analysis {

enum class LogicalLineKind : std::uint8_t { kBlank, kAttribute, kComment, kCode };

// Joins physical lines into the text of a logical line, handing it on as
// it comes (Out: Feed(std::string_view), Blanks(std::int64_t count)). Only
// a "_" that may be the continuation, and the blanks after it, are held
// until the line's end tells: every other byte is handed on at once.
class LogicalLineJoiner {
  public:
    // A physical line begins (after a continued one, its space is handed on).
    template <class Out>
    void StartLine(Out& out);
    // The next bytes of the physical line.
    template <class Out>
    void Feed(std::string_view piece, Out& out);
    // The physical line has ended; true when it continues onto the next.
    bool EndLine();
    // The file ends after a continued line: it keeps its "_" as written.
    template <class Out>
    void EndAtEndOfFile(Out& out);

    // A continued line waits for the next.
    bool Pending() const { return pending_; }
    // The continued line was only blanks and its "_" ...
    bool OnlyContinuation() const { return only_continuation_; }
    // ... and the "_" was its first byte (a space of its own comes next).
    bool SpaceDue() const { return space_due_; }

  private:
    // What came before the next byte on the physical line.
    enum class Before : std::uint8_t { kLineStart, kBlank, kOther };

    template <class Out>
    void Release(Out& out);

    Before before_ = Before::kLineStart;
    bool underscore_ = false;           // a "_" after a blank or at the line's start is held
    bool underscore_at_start_ = false;  // ... and it is the line's first byte
    std::int64_t blanks_after_ = 0;     // the blanks held after it
    std::int64_t ending_blanks_ = 0;    // those of the last continued line
    bool non_blank_ = false;            // a non-blank byte was handed on from the line
    bool only_continuation_ = false;    // the last continued line was blanks and "_"
    bool pending_ = false;              // the last physical line continued
    bool space_due_ = false;            // ... from a line that was only "_"
};

template <class Out>
void LogicalLineJoiner::StartLine(Out& out) {
    // The " _" and the line break become one space; a line that is only "_"
    // has no blank before it of its own.
    if (space_due_) out.Blanks(1);
    space_due_ = false;
    pending_ = false;
    non_blank_ = false;
    before_ = Before::kLineStart;
}

template <class Out>
void LogicalLineJoiner::Release(Out& out) {
    if (!underscore_) return;
    out.Feed("_");
    out.Blanks(blanks_after_);
    non_blank_ = true;
    before_ = blanks_after_ > 0 ? Before::kBlank : Before::kOther;
    underscore_ = false;
    blanks_after_ = 0;
}

template <class Out>
void LogicalLineJoiner::Feed(std::string_view piece, Out& out) {
    const std::size_t kept = BlankTrimmedSize(piece);
    if (kept == 0) {
        // Only blanks: after a held "_" they are held too.
        if (underscore_) {
            blanks_after_ += static_cast<std::int64_t>(piece.size());
        } else if (!piece.empty()) {
            out.Blanks(static_cast<std::int64_t>(piece.size()));
            before_ = Before::kBlank;
        }
        return;
    }
    Release(out);
    const bool may_continue = piece[kept - 1] == '_' &&
                              (kept >= 2 ? IsBlank(piece[kept - 2]) : before_ != Before::kOther);
    if (!may_continue) {
        out.Feed(piece);
        non_blank_ = true;
        before_ = IsBlank(piece.back()) ? Before::kBlank : Before::kOther;
        return;
    }
    const std::string_view before = piece.substr(0, kept - 1);
    out.Feed(before);
    if (BlankTrimmedSize(before) > 0) non_blank_ = true;
    underscore_at_start_ = kept == 1 && before_ == Before::kLineStart;
    underscore_ = true;
    blanks_after_ = static_cast<std::int64_t>(piece.size() - kept);
}

inline bool LogicalLineJoiner::EndLine() {
    pending_ = underscore_;
    only_continuation_ = underscore_ && !non_blank_;
    space_due_ = underscore_ && underscore_at_start_;
    ending_blanks_ = blanks_after_;
    underscore_ = false;
    blanks_after_ = 0;
    return pending_;
}

template <class Out>
void LogicalLineJoiner::EndAtEndOfFile(Out& out) {
    space_due_ = false;
    pending_ = false;
    out.Feed("_");
    out.Blanks(ending_blanks_);
}

}  // namespace larkspan::analysis
