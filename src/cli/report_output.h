// Where the report goes. The destination is decided once, before anything
// is opened, by what FILE is:
//
// - a regular file, existing or new: written through a temporary file in
//   its folder and renamed into place only when the report is complete.
//   Until then, and on a failure or a signal, an existing file keeps its old
//   content, and no temporary file is left. The temporary file has no name
//   until it is complete where the file system allows (O_TMPFILE), so not
//   even SIGKILL leaves one. A replaced file keeps its permissions.
// - a symbolic link: followed to the name it finally leads to, which is then
//   written as above (a dangling link's target is created); the link stays.
//   A link loop is an error.
// - a descriptor path (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
//   given or reached through links): descriptor N itself takes the report,
//   at its offset and with its flags (append stays append); it is never
//   reopened, truncated or renamed.
// - a device or a named pipe: opened and written directly, never replaced.
// - a folder: an error.
// Writes are gathered into large blocks.
//
//   OutputDestination destination = DecideDestination(options.output);  // throws OutputError
//   ReportOutput output(destination);        // throws OutputError
//   output.Write(bytes);                     // throws OutputWriteFailed
//   if (!output.Commit(problem)) ...         // status 2
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/report_printer.h"

namespace larkspan::cli {

class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A write failed (a full disk, a closed pipe): the run stops there.
class OutputWriteFailed : public std::runtime_error {
  public:
    OutputWriteFailed() : std::runtime_error("write failed") {}
};

// A file as the system knows it, whatever name reaches it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct OutputDestination {
    enum class Kind {
        kStandardOutput,
        kDescriptor,  // descriptor, named by a descriptor path
        kFile,        // path: a regular file (existing or new), replaced by rename
        kDirect,      // path: a device or a named pipe, written as it is
    };
    Kind kind = Kind::kStandardOutput;
    std::optional<std::string> shown;  // FILE as given; absent for standard output
    std::string path;                  // kFile, kDirect: the name the links lead to
    int descriptor = -1;               // kDescriptor
    // The regular file that would take the report, when one exists already
    // (so a report never overwrites one of its own inputs).
    std::optional<FileIdentity> existing;
    unsigned mode = 0644;  // kFile: the permissions the written file gets
};

// Throws OutputError (with the "cannot write the report to ..." message)
// for a folder, a link loop or a name that cannot be looked up.
OutputDestination DecideDestination(const std::optional<std::string>& file);

// "cannot write the report to DESTINATION: <the system's text>".
std::string CannotWriteMessage(const OutputDestination& destination, int error_number);

class ReportOutput : public ReportWriter {
  public:
    explicit ReportOutput(const OutputDestination& destination);
    ~ReportOutput() override;  // discards what was not committed
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Throws OutputWriteFailed when the bytes cannot be written.
    void Write(std::string_view bytes) override;

    // Writes what is gathered and, for a file, renames it into place. False,
    // with the reason in problem, when the report could not be written.
    bool Commit(std::string& problem);
    // Removes the temporary file; the target is left as it was.
    void Discard();
    // After a failed write: discards, and tells why the report was not written.
    std::string Abandon();

  private:
    // Hands bytes to the stream; false (and the reason kept) on a failure.
    bool Put(std::string_view bytes);
    // Creates the temporary file beside the destination; returns its
    // descriptor (-1 and errno on a failure).
    int CreateTemporary();
    // Gives the temporary file a name the folder accepts and no other file
    // has: create(name) makes it, false with errno on a failure (EEXIST: the
    // next name is tried).
    bool NameTemporary(const std::function<bool(const std::string&)>& create);
    // Writes into the open descriptor fd (throws OutputError, fd closed).
    void AdoptDescriptor(int fd);
    std::string CannotWrite(int error_number) const;

    OutputDestination destination_;
    int folder_ = -1;              // kFile: the destination's folder
    std::string base_name_;        // kFile: the destination's name in it
    std::string temporary_;        // kFile: the temporary file's name in it, once it has one
    bool unnamed_ = false;         // kFile: the temporary file has no name until it is complete
    std::FILE* stream_ = nullptr;  // stdout, the temporary file, the descriptor or the device
    std::string pending_;          // gathered bytes, written in blocks
    int write_error_ = 0;          // errno of the first failed write
    bool done_ = false;
};

}  // namespace larkspan::cli
