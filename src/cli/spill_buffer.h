// Bytes a printer puts aside while the report runs and reads back at its
// end (the rows of a summary table, the sections of a page that waits for
// its head): in memory up to a bound, past it in an unnamed temporary file,
// so a report of any length holds a bounded amount. The file is written a
// memory's worth at a time (the file system takes large writes several
// times faster than a row or a section each). The file has no name (or
// loses it at once) and is closed with the buffer: nothing of it is left
// after the run, however the run ends.
//
//   SpillBuffer rows;
//   rows.Append(row);                                   // many times
//   rows.ForEach([&](std::string_view piece) { out.Write(piece); });
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace larkspan::cli {

// The temporary file could not be made, written or read: "cannot write the
// report's temporary file: No space left on device".
class SpillFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SpillBuffer {
  public:
    // What is held in memory: every byte while they fit, else the last ones
    // before they go to the file.
    static constexpr std::size_t kKeptInMemory = std::size_t{64} << 10;
    // The pieces ForEach hands out are at most this long.
    static constexpr std::size_t kPiece = std::size_t{64} << 10;

    explicit SpillBuffer(std::size_t kept_in_memory = kKeptInMemory)
        : kept_in_memory_(kept_in_memory) {}

    // Throws SpillFailed when the temporary file cannot be made or written
    // (as ForEach and Gather do when it cannot be read).
    void Append(std::string_view bytes);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Whether bytes went to the file.
    bool Spilled() const { return file_ != nullptr; }

    // Hands every byte in order to piece, in pieces of at most kPiece.
    void ForEach(const std::function<void(std::string_view)>& piece);

    // A run of bytes: [offset, offset + length).
    struct Range {
        std::size_t offset;
        std::size_t length;
    };
    // Appends the bytes of each range to out, in the order given; the file
    // is read in the order of the offsets, nearby ranges at once.
    void Gather(std::span<const Range> ranges, std::string& out);

  private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Writes bytes at the end of the file, making it first if need be.
    void WriteFile(std::string_view bytes);
    // Reads length bytes at offset (all of them in the file) into to.
    void ReadFile(std::size_t offset, std::size_t length, char* to);

    std::size_t kept_in_memory_;
    std::unique_ptr<std::FILE, CloseFile> file_;  // the first bytes
    std::size_t in_file_ = 0;
    std::string memory_;  // the bytes after them
    std::size_t size_ = 0;
    bool reading_ = false;  // the file was last read, not written
};

}  // namespace larkspan::cli
