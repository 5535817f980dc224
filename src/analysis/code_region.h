// Where the code of a member file starts: the header and its Begin blocks.
//
// The header is the longest run of leading lines each of which, trimmed of
// spaces and tabs and compared ASCII case-insensitively, is empty, or begins
// with "VERSION ", "Object=", "Object =" or "Attribute ", or lies inside a
// block opened by a Begin line (first word "Begin", alone or followed by a
// blank) and closed by the matching line "End". Blocks nest; "BeginProperty"
// and "EndProperty" lines lie inside a block and do not count for the
// nesting. A file that ends inside a block is all header. Every later line
// is the code region, whatever it holds.
//
//   VERSION 5.00                     header
//   Begin VB.Form frmMain            header, opens level 1 (the form itself)
//      Begin VB.CommandButton cmdOK  header, opens level 2 (a control)
//      End                           header, closes level 2
//   End                              header, closes level 1
//   Attribute VB_Name = "frmMain"    header
//   Option Explicit                  the first line of the code region
//
// A line is read in pieces of any size. Which place it has depends on its
// first ten bytes after the leading blanks and on whether anything but
// blanks follows them, so only those are kept (and the leading blanks and
// the blanks after them as counts) until the place is known; the line that
// begins the code region is then handed on from its start (Held).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/code_text.h"
#include "analysis/text_ops.h"

namespace larkspan::analysis {

class CodeRegion {
  public:
    enum class Place : std::uint8_t {
        kUndecided,   // not known yet: more of the line is needed
        kHeader,      // a header line that opens no block
        kBeginOuter,  // a Begin line at the outermost level (the member itself)
        kBeginInner,  // a Begin line inside another block (a control)
        kCode,        // a line of the code region
    };

    // The bytes of the line held while its place was not known, to hand
    // on when it begins the code region: lead blanks, then start, then
    // trailing blanks.
    struct Held {
        std::int64_t lead;
        std::string_view start;
        std::int64_t trailing;
    };

    bool InCode() const { return in_code_; }

    // The next bytes of a header line (the first after StartLine). When the
    // place becomes known, used tells how many of these bytes it took.
    Place Feed(std::string_view bytes, std::size_t& used);
    // The line has ended: its place (never kUndecided).
    Place EndLine();
    // A new line begins.
    void StartLine();

    // The bytes of the line so far (valid once the place is kCode).
    Held HeldBytes() const {
        return {lead_, std::string_view(start_.data(), start_size_), trailing_};
    }

    // The control type of a kBeginInner line, the line's second run of
    // non-blank bytes, complete once the line has ended.
    const std::string& ControlType() const { return type_; }
    // Bytes of the control type being collected (kBeginInner lines only).
    void CollectType(std::string_view bytes);

    std::size_t KeptBytes() const { return type_.capacity(); }

  private:
    // Where a line lies, from its trimmed text's first bytes and size (any
    // size past the kept bytes stands for "longer").
    Place Decide(std::string_view start, std::size_t size);

    static constexpr std::size_t kKept = 10;  // "ATTRIBUTE " is the longest key
    std::size_t depth_ = 0;                   // open Begin blocks
    bool in_code_ = false;
    Place place_ = Place::kUndecided;
    std::int64_t lead_ = 0;  // blanks before the first non-blank
    std::array<char, kKept> start_{};
    std::size_t start_size_ = 0;
    std::int64_t trailing_ = 0;  // blanks after the kept bytes
    // The control type: blanks before it skipped, then its bytes.
    enum class TypeStep : std::uint8_t { kBlanks, kBytes, kDone };
    TypeStep type_step_ = TypeStep::kBlanks;
    std::string type_;
};

inline void CodeRegion::StartLine() {
    place_ = in_code_ ? Place::kCode : Place::kUndecided;
    lead_ = 0;
    start_size_ = 0;
    trailing_ = 0;
}

inline CodeRegion::Place CodeRegion::Decide(std::string_view start, std::size_t size) {
    // A Begin line: the first word "Begin", alone or followed by a blank.
    if (StartsWithKey(start, "BEGIN") && (size == 5 || IsBlank(start[5]))) {
        place_ = ++depth_ == 1 ? Place::kBeginOuter : Place::kBeginInner;
        if (place_ == Place::kBeginInner) {
            type_.clear();
            type_step_ = TypeStep::kBlanks;
            CollectType(start.substr(5));
        }
        return place_;
    }
    if (depth_ > 0) {
        // The line "End" alone closes a block.
        if (size == 3 && StartsWithKey(start, "END")) --depth_;
        return place_ = Place::kHeader;
    }
    if (size == 0 || StartsWithKey(start, "VERSION ") || StartsWithKey(start, "OBJECT=") ||
        StartsWithKey(start, "OBJECT =") || StartsWithKey(start, "ATTRIBUTE "))
        return place_ = Place::kHeader;
    in_code_ = true;
    return place_ = Place::kCode;
}

inline CodeRegion::Place CodeRegion::Feed(std::string_view bytes, std::size_t& used) {
    if (place_ != Place::kUndecided) {
        used = bytes.size();
        if (place_ == Place::kBeginInner) CollectType(bytes);
        return place_;
    }
    std::size_t at = 0;
    if (start_size_ == 0) {
        at = SkipBlanks(bytes, 0);
        lead_ += static_cast<std::int64_t>(at);
    }
    const std::size_t taken = std::min(kKept - start_size_, bytes.size() - at);
    std::memcpy(start_.data() + start_size_, bytes.data() + at, taken);
    start_size_ += taken;
    at += taken;
    if (start_size_ == kKept) {
        const std::size_t blanks = SkipBlanks(bytes, at) - at;
        trailing_ += static_cast<std::int64_t>(blanks);
        at += blanks;
        if (at < bytes.size()) {
            // Something follows the kept bytes: the size is past them.
            used = at;
            const Place place = Decide(std::string_view(start_.data(), kKept), kKept + 1);
            if (place == Place::kBeginInner) {
                if (trailing_ > 0) CollectType(" ");
                CollectType(bytes.substr(at));
                used = bytes.size();
            } else if (place != Place::kCode) {
                used = bytes.size();
            }
            return place;
        }
    }
    used = bytes.size();
    return Place::kUndecided;
}

inline CodeRegion::Place CodeRegion::EndLine() {
    if (place_ != Place::kUndecided) return place_;
    // Nothing but blanks after the kept bytes: the line is within them.
    const std::string_view start(start_.data(), start_size_);
    const std::size_t size = BlankTrimmedSize(start);
    return Decide(start.substr(0, size), size);
}

inline void CodeRegion::CollectType(std::string_view bytes) {
    std::size_t at = 0;
    if (type_step_ == TypeStep::kBlanks) {
        at = SkipBlanks(bytes, 0);
        if (at == bytes.size()) return;
        type_step_ = TypeStep::kBytes;
    }
    if (type_step_ != TypeStep::kBytes) return;
    std::size_t end = at;
    while (end < bytes.size() && !IsBlank(bytes[end])) ++end;
    type_.append(bytes.substr(at, end - at));
    if (end < bytes.size()) type_step_ = TypeStep::kDone;
}

}  // namespace larkspan::analysis
