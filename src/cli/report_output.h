// Where the report goes: standard output, or a file written through a
// temporary file beside it and renamed into place only when the report is
// complete. Until then, and on a failure or an interrupt, an existing file
// keeps its old content.
//
//   ReportOutput output(options.output);    // throws OutputError
//   print(output.Stream());
//   if (!output.Commit(problem)) ...         // status 2
#pragma once

#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace larkspan::cli {

class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ReportOutput {
  public:
    explicit ReportOutput(const std::optional<std::string>& file);
    ~ReportOutput();  // discards what was not committed
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    std::ostream& Stream();
    // False when the stream has failed so far.
    bool Good();

    // Flushes the report and, for a file, renames it into place. False, with
    // the reason in problem, when the report could not be written.
    bool Commit(std::string& problem);
    // Removes the temporary file; the target is left as it was.
    void Discard();
    // After a failed write: discards, and tells why the report was not written.
    std::string Abandon();

  private:
    std::string Destination() const;

    std::optional<std::string> target_;
    std::string temporary_;
    std::ofstream file_;
    unsigned mode_ = 0644;
    bool done_ = false;
};

// On SIGINT, SIGTERM and SIGHUP, removes the temporary file of the active
// output before the signal ends the process.
void InstallInterruptCleanup();

}  // namespace larkspan::cli
