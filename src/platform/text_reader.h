// The text-file reader every scan goes through.
//
// Opens a file for reading only (through the path resolver), never creates
// it, and hands out lines without their line ends. CR LF, a lone LF and a
// lone CR each end a line; a byte order mark at the start is skipped (the
// UTF-8 one in every mode, a UTF-16 or UTF-32 one in the code page it marks).
// Lines are views into a buffer that grows to the longest line and no
// further: memory never grows with the number of lines. With an explicit
// code page the file is decoded to UTF-8 as it is read.
//
//   TextReader reader(path);            // 53, 70 or 75 on failure
//   while (!reader.AtEnd()) use(reader.ReadLine());
//
// The file is closed by Close() or the destructor, on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_handle.h"

namespace larkspan::platform {

class StreamDecoder;

class TextReader {
  public:
    explicit TextReader(std::string_view path);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next line without its line end; valid until the next call.
    // Error 62 at the end of the file.
    std::string_view ReadLine();

    // The rest of the file, line ends included. Error 62 at the end.
    std::string ReadAll();

    // Reads the rest of the file, counting its line ends, keeping nothing.
    // Error 62 at the end.
    void SkipAll();

    bool AtEnd();

    // 1 after opening, plus one per line end consumed.
    std::int64_t LineNumber() const { return line_number_; }

    // True when an explicit code page decodes the stream (texts taken from
    // it are UTF-8 already).
    bool Decoded() const { return decoder_ != nullptr; }

    void Close();

  private:
    bool Fill();  // false at the end of the file
    void Reserve(std::size_t size);

    FileHandle file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last valid byte
    bool eof_ = false;       // the file has no more bytes to give
    std::int64_t line_number_ = 1;
    std::string code_page_;  // the explicit code page decoder_ reads
    std::unique_ptr<StreamDecoder> decoder_;
    std::string raw_;      // undecoded bytes when a decoder is active
    std::string decoded_;  // their decoding, before it joins the buffer
    bool bom_checked_ = false;
};

// Reads a whole file (for the project text); errors as TextReader, 62 for an
// empty file.
std::string ReadWholeFile(std::string_view path);

}  // namespace larkspan::platform
