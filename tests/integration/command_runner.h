// Runs the built `larkspan` command and captures what it did.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace larkspan::testing {

struct CommandResult {
    int status = -1;  // the exit status; 128 + n when signal n ended it
    std::string out;
    std::string err;
    long peak_memory_kb = 0;  // the child's peak resident set
};

struct RunOptions {
    std::filesystem::path directory;    // the working directory (default: the fixtures)
    bool stderr_is_terminal = false;    // standard error on a pseudo-terminal
    long file_size_limit = 0;           // bytes a written file may reach (0: no limit)
    std::filesystem::path stdout_file;  // where standard output goes (not read back)
    unsigned time_limit_seconds = 0;    // SIGALRM ends a run that takes longer (0: none)
    // Variables set ("NAME", "value") or, with an empty value, removed.
    std::vector<std::pair<std::string, std::string>> environment;
};

inline RunOptions InDirectory(std::filesystem::path directory) {
    RunOptions options;
    options.directory = std::move(directory);
    return options;
}
inline RunOptions StderrTerminal(bool terminal) {
    RunOptions options;
    options.stderr_is_terminal = terminal;
    return options;
}
inline RunOptions WithFileSizeLimit(long bytes) {
    RunOptions options;
    options.file_size_limit = bytes;
    return options;
}
inline RunOptions StdoutTo(std::filesystem::path file) {
    RunOptions options;
    options.stdout_file = std::move(file);
    return options;
}

inline RunOptions WithEnvironment(std::vector<std::pair<std::string, std::string>> variables) {
    RunOptions options;
    options.environment = std::move(variables);
    return options;
}

CommandResult RunLarkspan(const std::vector<std::string>& args, const RunOptions& options = {});

std::filesystem::path FixturesDir();

// Whether this machine can open a pseudo-terminal (for the progress tests).
bool PseudoTerminalAvailable();

// A command line run by /bin/sh, standard error with standard output.
struct ShellResult {
    int status = -1;  // as pclose gives it
    std::string out;
};
ShellResult RunShell(const std::string& command);

// A fresh directory below the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Big.vbp in dir: 3,000 member lines naming one module of 100,000 lines, a
// run of several seconds, long enough to be stopped while it writes.
void WriteLongRun(const std::filesystem::path& dir);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Lines joined with CR LF, each one ended.
std::string CrLf(const std::vector<std::string>& lines);

// Records of an RFC 4180 text (CR LF record ends). Fails the test on a
// malformed text.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

// The "projects" of a JSON report, parsed.
nlohmann::ordered_json ParseReport(const std::string& text);

}  // namespace larkspan::testing
