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
    FileHandle(FileHandle&& other) noexcept
        : native_(other.native_), plain_entry_(other.plain_entry_) {
        other.native_ = -1;
    }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    // Up to size bytes; 0 at the end of the file. 75 on a read error.
    std::size_t Read(char* buffer, std::size_t size);
    bool IsOpen() const { return native_ != -1; }
    // The path opened named the file itself, no link (known where the
    // system tells it on the open; false elsewhere).
    bool ReachedPlainEntry() const { return plain_entry_; }
    void Close();

  private:
    FileHandle(std::intptr_t native, bool plain_entry)
        : native_(native), plain_entry_(plain_entry) {}
    // The system's open of a path already checked to be non-empty and free
    // of NULs (posix/ or win32/); plain_entry tells ReachedPlainEntry.
    static std::intptr_t OpenNative(std::string_view path, bool& plain_entry);
    std::intptr_t native_ = -1;
    bool plain_entry_ = false;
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
