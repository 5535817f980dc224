/*
 * Generates source files of a requested kind and length on demand, and reads them back with plain
 * system calls to give the benchmarks a lower bound. The constructor makes the folder that Member
 * fills and the destructor removes, so the paths Member hands out are good only while the
 * BenchFiles object lives. The two readers need just a path and share nothing with that class.
 * Each keeps one buffer per thread, so no allocation of a buffer falls into a timed loop after the
 * first call.
 */
#include "bench_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace larkspan::bench {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;  // the text reader's buffer

const char* Extension(FileKind kind) {
    switch (kind) {
        case FileKind::kForm:
            return ".frm";
        case FileKind::kClass:
            return ".cls";
        case FileKind::kModule:
            return ".bas";
        case FileKind::kUserControl:
            return ".ctl";
    }
    return "";
}

// Makes text one shell word. A quote inside closes the string, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::int64_t FileSize(const std::string& path) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// Counts LF bytes, so text after the last LF adds no line: "a\nb" gives 1.
std::int64_t LineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::int64_t lines = 0;
    char c;
    while (in.get(c))
        if (c == '\n') ++lines;
    return lines;
}

}  // namespace

const char* KindName(FileKind kind) {
    switch (kind) {
        case FileKind::kForm:
            return "form";
        case FileKind::kClass:
            return "class";
        case FileKind::kModule:
            return "module";
        case FileKind::kUserControl:
            return "control";
    }
    return "";
}

BenchFiles::BenchFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy with its own
    // terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    folder_ = buffer.data();
}

BenchFiles::~BenchFiles() {
    std::error_code ignored;
    // The overload with an error_code reports failure through it, so no exception leaves the
    // destructor.
    std::filesystem::remove_all(folder_, ignored);
}

const MemberFile& BenchFiles::Member(FileKind kind, int lines) {
    auto known = files_.find({kind, lines});
    if (known != files_.end()) return known->second;
    std::string path = folder_ + "/" + KindName(kind) + std::to_string(lines) + Extension(kind);
    // The seed follows the size, so every size is its own file, the same in every run.
    std::string command = "python3 " + Quote(LARKSPAN_GEN_CORPUS) + " --single " + KindName(kind) +
                          " --lines " + std::to_string(lines) + " --seed " + std::to_string(lines) +
                          " --out " + Quote(path) + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the generator failed: " + command);
    // A std::map never moves its elements, so the reference returned stays valid while later calls
    // add other sizes.
    return files_[{kind, lines}] = MemberFile{path, FileSize(path), LineCount(path)};
}

std::size_t OpenReadSplitClose(const std::string& path) {
    static thread_local std::vector<char> buffer(kBufferSize);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::size_t comments = 0;
    bool at_line_start = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        const char* p = buffer.data();
        const char* end = p + n;
        while (p < end) {
            if (at_line_start && *p == '\'') ++comments;
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            // The line goes on in the next block, whose first byte must not be taken for the start
            // of a line.
            if (lf == nullptr) {
                at_line_start = false;
                break;
            }
            p = static_cast<const char*>(lf) + 1;
            at_line_start = true;
        }
    }
    ::close(fd);
    return comments;
}

std::size_t OpenReadClose(const std::string& path) {
    static thread_local std::vector<char> buffer(kBufferSize);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::size_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return total;
}

}  // namespace larkspan::bench
