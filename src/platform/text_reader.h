// The text-file reader every scan goes through.
//
// Opens a file for reading only (through the path resolver), never creates
// it, and hands out lines without their line ends. CR LF, a lone LF and a
// lone CR each end a line; a byte order mark at the start is skipped (the
// UTF-8 one in every mode, a UTF-16 or UTF-32 one in the code page it marks).
// The buffer has a fixed size: a line longer than it is handed out in
// pieces (ReadPiece), so a scan of any file takes the same memory; only
// ReadLine and ReadAll, which return whole texts, hold more. With an
// explicit code page the file is decoded to UTF-8 as it is read.
//
//   TextReader reader(path);            // 53, 70 or 75 on failure
//   while (!reader.AtEnd()) use(reader.ReadLine());
//   while (!reader.AtEnd()) use(reader.ReadPiece());  // .text, .more
//
// The file is closed by Close() or the destructor, on every path. A buffer
// of the default size is taken from the thread's spare ones and given back
// by the destructor, so that a scan of many files reuses the same memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_handle.h"
#include "platform/line_scan.h"

namespace larkspan::platform {

class StreamDecoder;

class TextReader {
  public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;
    static constexpr std::size_t kSmallestBufferSize = 4;

    // buffer_size: the longest piece plus one (at least kSmallestBufferSize).
    explicit TextReader(std::string_view path, std::size_t buffer_size = kDefaultBufferSize);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next piece of the current line, or the first of the next line,
    // without its line end; valid until the next call. Error 62 at the end
    // of the file.
    LinePiece ReadPiece() {
        // The usual line: its end is among the line ends found ahead, and
        // the byte after it is in the buffer. Each line takes its end from
        // the mask of them and clears it there: the next line's end is known
        // without a look at the bytes between.
        if (!pending_cr_) [[likely]] {
            if (ends_ahead_ == 0) FindLineEndsAhead();
            if (ends_ahead_ != 0) [[likely]] {
                const auto bit = static_cast<unsigned>(std::countr_zero(ends_ahead_));
                const std::size_t i = ahead_end_ - 64 + bit;
                if (i + 1 < end_) [[likely]] {
                    const char* buffer = buffer_.get();
                    const char* start = buffer + begin_;
                    const bool cr_lf = buffer[i] == '\r' && buffer[i + 1] == '\n';
                    // The LF of a CR LF is no line end of its own.
                    ends_ahead_ &= ~(std::uint64_t{cr_lf ? 3u : 1u} << bit);
                    const std::size_t size = i - begin_;
                    begin_ = i + 1 + cr_lf;
                    ++line_number_;
                    return LinePiece{std::string_view(start, size), false};
                }
            }
        }
        return ReadPieceAtBufferEnd();
    }

    // The next line without its line end, whole; valid until the next call.
    // Error 62 at the end of the file.
    std::string_view ReadLine();

    // The rest of the file, line ends included. Error 62 at the end.
    std::string ReadAll();

    // Reads the rest of the file, counting its line ends, keeping nothing.
    // Error 62 at the end.
    void SkipAll();

    bool AtEnd() {
        // Most calls come between lines of a buffer still holding bytes.
        if (begin_ != end_ && !pending_cr_) [[likely]]
            return false;
        return AtEndSlow();
    }

    // 1 after opening, plus one per line end consumed.
    std::int64_t LineNumber() const { return line_number_; }

    // True when an explicit code page decodes the stream (texts taken from
    // it are UTF-8 already).
    bool Decoded() const { return decoder_ != nullptr; }

    void Close();

  private:
    // The line ends ahead of begin_ in whole blocks of 64 bytes, while the
    // buffer holds such a block: none are known past begin_ when none is.
    void FindLineEndsAhead() {
        for (std::size_t from = ahead_end_ > begin_ ? ahead_end_ : begin_; from + 64 <= end_;
             from += 64) {
            ends_ahead_ = LineEndMask(buffer_.get() + from);
            ahead_end_ = from + 64;
            if (ends_ahead_ != 0) return;
        }
    }
    // What the other ways of reading leave: nothing known ahead.
    void ForgetLineEndsAhead() {
        ends_ahead_ = 0;
        ahead_end_ = 0;
    }

    bool AtEndSlow();
    LinePiece ReadPieceAtBufferEnd();
    bool Fill();  // moves the unread bytes to the front, adds more; false when none came

    FileHandle file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;    // first unread byte
    std::size_t end_ = 0;      // one past the last valid byte
    bool eof_ = false;         // the file has no more bytes to give
    bool pending_cr_ = false;  // a line ended at a CR that ended the buffer: an LF next is its
    // The bytes of [begin_, ahead_end_) hold no line end but these: bit k
    // for the byte at ahead_end_ - 64 + k, each at or after begin_.
    std::uint64_t ends_ahead_ = 0;
    std::size_t ahead_end_ = 0;
    std::int64_t line_number_ = 1;
    std::string line_;       // ReadLine's line when it came in pieces
    std::string code_page_;  // the explicit code page decoder_ reads
    std::unique_ptr<StreamDecoder> decoder_;
    std::string raw_;                // undecoded bytes when a decoder is active
    std::string decoded_;            // their decoding, waiting to join the buffer
    std::size_t decoded_taken_ = 0;  // how much of it has joined
    bool raw_ended_ = false;         // the file itself has no more bytes
    bool bom_checked_ = false;
};

// Reads a whole file (for the project text); errors as TextReader, 62 for an
// empty file.
std::string ReadWholeFile(std::string_view path);

}  // namespace larkspan::platform
