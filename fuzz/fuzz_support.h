// Shared pieces of the fuzz targets: the invariant check, descriptor
// counting, the documented error numbers and an in-memory file that the
// system opens by path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "larkspan/error.h"
#include "support/descriptors.h"

namespace larkspan::fuzz {

// A broken invariant: say which and abort, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what.c_str());
    std::abort();
}

#define FUZZ_CHECK(condition, what)                                           \
    do {                                                                      \
        if (!(condition)) ::larkspan::fuzz::Fail(__FILE__, __LINE__, (what)); \
    } while (false)

using larkspan::testing::OpenDescriptorCount;

// Aborts when the body leaves a descriptor open (or closes one it did not open).
class DescriptorGuard {
  public:
    DescriptorGuard() : before_(OpenDescriptorCount()) {}
    ~DescriptorGuard() {
        int after = OpenDescriptorCount();
        FUZZ_CHECK(after == before_,
                   "open descriptors " + std::to_string(before_) + " -> " + std::to_string(after));
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;

  private:
    int before_;
};

// The error numbers a call of the object model may raise.
inline bool IsDocumentedError(int number) {
    switch (number) {
        case kInvalidProcedureCall:
        case kOverflow:
        case kSubscriptOutOfRange:
        case kTypeMismatch:
        case kFileNotFound:
        case kInputPastEndOfFile:
        case kPermissionDenied:
        case kPathFileAccessError:
        case kProjectPathNotSet:
            return true;
        default:
            return false;
    }
}

// A documented number with the source and description that belong to it.
inline void CheckWellFormed(const Error& error) {
    FUZZ_CHECK(IsDocumentedError(error.number()),
               "undocumented error number " + std::to_string(error.number()));
    if (error.number() == kProjectPathNotSet) {
        FUZZ_CHECK(error.source() == kProjectErrorSource, "source of -223: " + error.source());
        FUZZ_CHECK(error.description() == "Project Path Not Set", "text of -223");
    } else {
        FUZZ_CHECK(error.source() == kPlatformErrorSource, "source: " + error.source());
        FUZZ_CHECK(error.description() == ErrorDescription(error.number()),
                   "text of " + std::to_string(error.number()) + ": " + error.description());
    }
}

// Runs body; returns 0 when it returns, or the well-formed error number it
// throws. Any other exception escapes (and libFuzzer reports it).
template <class Body>
int ErrorOf(Body&& body) {
    try {
        body();
    } catch (const Error& error) {
        CheckWellFormed(error);
        return error.number();
    }
    return 0;
}

// A file in memory, opened by the system through "/proc/self/fd/N" like any
// other path: no disk traffic, nothing left behind.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("larkspan-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) Fail(__FILE__, __LINE__, "memfd_create failed");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void Assign(std::string_view bytes) {
        if (::ftruncate(fd_, 0) != 0) Fail(__FILE__, __LINE__, "ftruncate failed");
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) Fail(__FILE__, __LINE__, "pwrite failed");
            done += static_cast<std::size_t>(n);
        }
    }

    const std::string& path() const { return path_; }
    // The name of the file inside its folder ("/proc/self/fd/").
    std::string name() const { return std::to_string(fd_); }

  private:
    int fd_;
    std::string path_;
};

// The code pages the targets switch between; the last input byte picks one.
inline const char* CodePageFor(std::uint8_t selector) {
    switch (selector % 8) {
        case 5:
            return "1252";
        case 6:
            return "932";
        case 7:
            return "UTF-8";
        default:
            return "auto";
    }
}

// Splits text the way the reader does: CR LF, a lone LF and a lone CR each
// end a line; a leading UTF-8 byte order mark is skipped when skip_bom.
inline std::vector<std::string_view> SplitLines(std::string_view text, bool skip_bom = true) {
    if (skip_bom && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t begin = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        lines.push_back(text.substr(begin, i - begin));
        if (i < text.size())
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    }
    return lines;
}

}  // namespace larkspan::fuzz
