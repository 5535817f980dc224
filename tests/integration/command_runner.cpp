/*
 * Runs the built command in a forked child and gathers its exit, output and peak memory into one
 * result. The child changes directory, streams, limits and environment between fork and exec, so
 * the test process keeps its own. Output goes to files in a temporary directory, or for standard
 * error to a pseudo-terminal that the parent drains while the child runs; the files are read after
 * the wait, before that directory is removed on return. The remaining helpers write inputs and
 * parse reports, and a malformed report counts as a failure of the running test instead of
 * throwing.
 */
#include "command_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace larkspan::testing {
namespace fs = std::filesystem;

ShellResult RunShell(const std::string& command) {
    ShellResult shell;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return shell;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        shell.out.append(buffer, got);
    shell.status = pclose(pipe);
    return shell;
}

std::filesystem::path FixturesDir() {
    return LARKSPAN_INTEGRATION_FIXTURES;
}

bool PseudoTerminalAvailable() {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    close(master);
    close(slave);
    return true;
}

namespace {

// _exit skips the atexit handlers and the stdio flush that the child inherited from the test
// process, so buffered test output is not written twice.
[[noreturn]] void ChildFail(const char* what) {
    std::perror(what);
    _exit(127);
}

// Collects what the child writes until it closes its end, or until nothing arrives for 10 seconds,
// so a silent child cannot hold the test in this loop.
void DrainTerminal(int master, std::string& into) {
    char buffer[4096];
    for (;;) {
        pollfd watch{master, POLLIN, 0};
        if (poll(&watch, 1, 10000) <= 0) return;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // EIO: the child has closed its end
        }
    }
}

}  // namespace

CommandResult RunLarkspan(const std::vector<std::string>& args, const RunOptions& options) {
    TempDir capture;
    const bool capture_out = options.stdout_file.empty();
    const fs::path out_path = capture_out ? capture.path() / "stdout" : options.stdout_file;
    const fs::path err_path = capture.path() / "stderr";
    const fs::path directory = options.directory.empty() ? FixturesDir() : options.directory;

    // argv points into these strings, so the list must be complete before the pointers are taken
    // and must outlive execv.
    std::vector<std::string> words = {LARKSPAN_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int master = -1;
    int slave = -1;
    if (options.stderr_is_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        // The directory changes before the files are opened, so a relative stdout_file lies below
        // the run's directory, not the test's.
        if (chdir(directory.c_str()) != 0) ChildFail("chdir");
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = options.stderr_is_terminal
                            ? slave
                            : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) ChildFail("open");
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (master >= 0) close(master);
        if (options.file_size_limit > 0) {
            // SIGXFSZ keeps its default action: the command itself must turn
            // a write past the limit into a failure it reports.
            rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& [name, value] : options.environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (options.time_limit_seconds > 0) alarm(options.time_limit_seconds);  // kept by execv
        execv(argv[0], argv.data());
        ChildFail("execv");
    }
    CommandResult result;
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return result;
    }
    if (options.stderr_is_terminal) {
        // While the parent holds the slave open, a read on the master does not report the child's
        // end. The draining comes before the wait because a full terminal buffer would block the
        // child.
        close(slave);
        DrainTerminal(master, result.err);
        close(master);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone, so earlier runs do not raise the peak; Linux
    // gives ru_maxrss in kilobytes.
    wait4(child, &status, 0, &usage);
    result.peak_memory_kb = usage.ru_maxrss;
    // An exit with 2 gives 2; an end by SIGTERM (15) gives 128 + 15 = 143, as a shell reports it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (capture_out) result.out = ReadFile(out_path);
    if (!options.stderr_is_terminal) result.err = ReadFile(err_path);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "larkspan-it-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

void WriteLongRun(const fs::path& dir) {
    std::string module = "Attribute VB_Name = \"modBig\"\r\n";
    for (int i = 0; i < 100000; ++i) module += "Dim x" + std::to_string(i) + " As Long\r\n";
    WriteFile(dir / "big.bas", module);
    std::string project = "Type=Exe\r\n";
    for (int i = 0; i < 3000; ++i) project += "Module=m" + std::to_string(i) + "; big.bas\r\n";
    WriteFile(dir / "Big.vbp", project);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The text a,"b""c" followed by CR LF gives one record of two fields, a and b"c. An empty text
// gives no records, and a failure returns the records finished before it.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    auto fail = [&](const char* why) {
        ADD_FAILURE() << "malformed CSV at byte " << i << ": " << why;
        return records;
    };
    while (i < text.size()) {
        if (text[i] == '"') {  // a quoted field runs to its closing quote
            ++i;
            for (;;) {
                if (i >= text.size()) return fail("unclosed quote");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') return fail("quote inside an unquoted field");
                field += text[i++];
            }
        }
        if (i < text.size() && text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (text.compare(i, 2, "\r\n") == 0) {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            i += 2;
        } else {
            return fail("a record must end with CR LF");
        }
    }
    // Reached when the text stops right after a comma: for "a," the loop ends with one field
    // stored and no line end seen. Text cut off inside a field fails in the loop.
    if (!record.empty() || !field.empty()) return fail("the last record has no CR LF");
    return records;
}

nlohmann::ordered_json ParseReport(const std::string& text) {
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the report is not JSON: " << error.what();
        return nlohmann::ordered_json::object();
    }
}

}  // namespace larkspan::testing
