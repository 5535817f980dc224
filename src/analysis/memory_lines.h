// Lines of an in-memory text, split as the file reader splits a file: CR LF,
// a lone LF and a lone CR each end a line, a UTF-8 byte order mark at the
// start is skipped, and reading past the end fails with error 62. Lets every
// rule and the fused scan run on text without a file. ReadPiece hands out a
// line in pieces of at most piece_size bytes, as the reader does a line
// longer than its buffer.
//
//   MemoryLines lines("Option Explicit\r\nDim a\r\n");
//   while (!lines.AtEnd()) use(lines.ReadLine());
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/line_scan.h"

namespace larkspan::analysis {

class MemoryLines {
  public:
    // decoded: the text is UTF-8 from an explicit code page (as
    // platform::TextReader::Decoded()).
    static constexpr std::size_t kWholeLines = static_cast<std::size_t>(-1) / 2;

    explicit MemoryLines(std::string_view text, bool decoded = false,
                         std::size_t piece_size = kWholeLines);

    // The lines of a text the file reader returned whole
    // (platform::TextReader::ReadAll): its byte order mark is gone already,
    // so bytes that look like one belong to the first line, as they do for
    // the reader.
    static MemoryLines OfReadText(std::string_view text, bool decoded);

    bool AtEnd() const { return next_ >= text_.size(); }
    std::string_view ReadLine();  // the whole line, whatever the piece size
    platform::LinePiece ReadPiece();
    bool Decoded() const { return decoded_; }

  private:
    std::string_view text_;
    std::size_t next_ = 0;
    bool decoded_;
    std::size_t piece_size_;
};

}  // namespace larkspan::analysis
