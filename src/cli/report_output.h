// Where the report goes: standard output, or a file written through a
// temporary file beside it and renamed into place only when the report is
// complete. Until then, and on a failure or an interrupt, an existing file
// keeps its old content. A symbolic link stays a link: the file it names is
// replaced. A device or a named pipe is written directly, never replaced.
// Writes are gathered into large blocks.
//
//   ReportOutput output(options.output);    // throws OutputError
//   output.Write(bytes);                     // throws OutputWriteFailed
//   if (!output.Commit(problem)) ...         // status 2
#pragma once

#include <cstdio>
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

class ReportOutput : public ReportWriter {
  public:
    explicit ReportOutput(const std::optional<std::string>& file);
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
    std::string Destination() const;
    // Writes into the open descriptor fd (throws OutputError, fd closed).
    void AdoptDescriptor(int fd);
    // "cannot write the report to DESTINATION: <the system's text>".
    std::string CannotWrite(int error_number) const;

    std::optional<std::string> target_;  // as given
    std::string replaced_;               // the regular file renamed into; "" otherwise
    std::string temporary_;
    std::FILE* stream_ = nullptr;  // stdout, the temporary file, or the device
    std::string pending_;          // gathered bytes, written in blocks
    int write_error_ = 0;          // errno of the first failed write
    unsigned mode_ = 0644;
    bool done_ = false;
};

// On SIGINT, SIGTERM and SIGHUP, removes the temporary file of the active
// output before the signal ends the process.
void InstallInterruptCleanup();

}  // namespace larkspan::cli
