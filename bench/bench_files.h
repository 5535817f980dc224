// Member files for the in-process benchmarks, written by gen_corpus.py into
// a temporary folder that is removed when the program ends, and the
// baseline every metric is measured against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace larkspan::bench {

enum class FileKind { kForm, kClass, kModule, kUserControl };

const char* KindName(FileKind kind);  // "form", "class", "module", "control"

struct MemberFile {
    std::string path;
    std::int64_t bytes = 0;
    std::int64_t lines = 0;
};

class BenchFiles {
  public:
    BenchFiles();  // makes the temporary folder
    ~BenchFiles();
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    // A member file of the kind with about `lines` lines (generated once).
    const MemberFile& Member(FileKind kind, int lines);

  private:
    std::string folder_;
    std::map<std::pair<FileKind, int>, MemberFile> files_;
};

// The floor of every scan: open the file, read it to its end through a
// buffer as large as the reader's, close it. Returns the bytes read.
std::size_t OpenReadClose(const std::string& path);

// A floor for a line-by-line scan: OpenReadClose plus finding each LF with
// memchr and looking at the first byte of each line (the work of the
// cheapest rule). Returns the number of lines that begin with "'". It
// ignores lone CRs, so it is a lower bound, not a reader.
std::size_t OpenReadSplitClose(const std::string& path);

}  // namespace larkspan::bench
