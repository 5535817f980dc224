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
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/code_text.h"
#include "analysis/text_ops.h"

namespace larkspan::analysis {

// A Begin line: its trimmed text's first word is "Begin" (any case), alone
// or followed by a blank.
inline bool IsBeginLine(std::string_view trimmed) {
    return StartsWithKey(trimmed, "BEGIN") && (trimmed.size() == 5 || IsBlank(trimmed[5]));
}

// The line "End" alone (any case) that closes a block.
inline bool IsBlockEndLine(std::string_view trimmed) {
    return EqualsKey(trimmed, "END");
}

class CodeRegion {
  public:
    enum class Place : std::uint8_t {
        kHeader,      // a header line that opens no block
        kBeginOuter,  // a Begin line at the outermost level (the member itself)
        kBeginInner,  // a Begin line inside another block (a control)
        kCode,        // a line of the code region
    };

    // Where the next physical line of the file lies. trimmed is the line
    // trimmed of spaces and tabs.
    Place Classify(std::string_view trimmed) {
        if (in_code_) [[likely]]
            return Place::kCode;
        return ClassifyHeaderLine(trimmed);
    }

    bool InCode() const { return in_code_; }

  private:
    Place ClassifyHeaderLine(std::string_view trimmed) {
        if (IsBeginLine(trimmed)) return ++depth_ == 1 ? Place::kBeginOuter : Place::kBeginInner;
        if (depth_ > 0) {
            if (IsBlockEndLine(trimmed)) --depth_;
            return Place::kHeader;
        }
        if (trimmed.empty() || StartsWithKey(trimmed, "VERSION ") ||
            StartsWithKey(trimmed, "OBJECT=") || StartsWithKey(trimmed, "OBJECT =") ||
            StartsWithKey(trimmed, "ATTRIBUTE "))
            return Place::kHeader;
        in_code_ = true;
        return Place::kCode;
    }

    std::size_t depth_ = 0;  // open Begin blocks
    bool in_code_ = false;
};

}  // namespace larkspan::analysis
