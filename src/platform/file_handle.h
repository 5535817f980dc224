// The operating system's handle of a file opened for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace larkspan::platform {

class FileHandle {
  public:
    // Opens an existing regular file for reading only; never creates it.
    // 53 when it does not exist, 70 without permission, 75 for anything
    // else (a directory, FIFO, device or socket, a link loop, a name too
    // long), all before a byte is read.
    static FileHandle OpenForReading(std::string_view resolved_path);

    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept : native_(other.native_) { other.native_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    // Up to size bytes; 0 at the end of the file. 75 on a read error.
    std::size_t Read(char* buffer, std::size_t size);
    bool IsOpen() const { return native_ != -1; }
    void Close();

  private:
    explicit FileHandle(std::intptr_t native) : native_(native) {}
    // The system's open of a path already checked to be non-empty and free
    // of NULs (posix/ or win32/).
    static std::intptr_t OpenNative(std::string_view path);
    std::intptr_t native_ = -1;
};

// While one lives, every file opened for reading (or refused for want of
// the right to read it) is compared with one file, by device and inode, so
// a run that must not overwrite its own inputs learns whether it read that
// file, whatever path reached it. One at a time per process; opens on any
// thread are seen.
class ReadWatch {
  public:
    ReadWatch(std::uint64_t device, std::uint64_t inode);
    ~ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // The path the file was first opened by; "" while it has not been.
    std::string SeenAs() const;
};

// Called by the system's open with each file it opened or refused.
void NoteFileRead(std::uint64_t device, std::uint64_t inode, std::string_view path);

}  // namespace larkspan::platform
