#include "cli/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace larkspan::cli {
namespace {

// The temporary file a signal handler must remove (one output per process).
std::array<char, 4096> g_pending_temporary{};
volatile std::sig_atomic_t g_has_pending = 0;

void SetPending(const std::string& path) {
    g_has_pending = 0;
    if (path.empty() || path.size() >= g_pending_temporary.size()) return;
    std::memcpy(g_pending_temporary.data(), path.c_str(), path.size() + 1);
    g_has_pending = 1;
}

void ClearPending() {
    g_has_pending = 0;
}

extern "C" void RemovePendingAndDie(int signal_number) {
    if (g_has_pending != 0) unlink(g_pending_temporary.data());
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The size of the blocks the report is written in.
constexpr std::size_t kBlockSize = 256 * 1024;

std::string SystemText(int error_number) {
    return std::strerror(error_number);
}

}  // namespace

void InstallInterruptCleanup() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemovePendingAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

ReportOutput::ReportOutput(const std::optional<std::string>& file) : target_(file) {
    pending_.reserve(kBlockSize);
    if (!target_) {
        stream_ = stdout;
        return;
    }
    // Through a symbolic link the file it names is replaced, not the link.
    std::string destination = *target_;
    struct stat link {};
    if (lstat(destination.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code resolve_error;
        const std::filesystem::path followed =
            std::filesystem::weakly_canonical(destination, resolve_error);
        if (!resolve_error) destination = followed.string();
    }
    struct stat existing {};
    if (stat(destination.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) throw OutputError(CannotWrite(EISDIR));
        if (!S_ISREG(existing.st_mode)) {
            // A device or a named pipe (/dev/null, /dev/stdout, a FIFO) takes
            // the report as it is written; renaming over it would replace it.
            const int fd = open(destination.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) throw OutputError(CannotWrite(errno));
            AdoptDescriptor(fd);
            return;
        }
        mode_ = existing.st_mode & 07777;  // a replaced file keeps its permissions
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
    }
    replaced_ = destination;
    std::vector<char> name(replaced_.begin(), replaced_.end());
    const std::string suffix = ".tmp-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw OutputError(CannotWrite(errno));
    temporary_ = name.data();
    SetPending(temporary_);
    try {
        AdoptDescriptor(fd);
    } catch (const OutputError&) {
        Discard();
        throw;
    }
}

void ReportOutput::AdoptDescriptor(int fd) {
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        const int open_error = errno;
        close(fd);
        throw OutputError(CannotWrite(open_error));
    }
    std::setvbuf(stream_, nullptr, _IONBF, 0);  // the blocks are gathered here
}

std::string ReportOutput::CannotWrite(int error_number) const {
    return "cannot write the report to " + Destination() + ": " + SystemText(error_number);
}

ReportOutput::~ReportOutput() {
    if (!done_) Discard();
}

void ReportOutput::Write(std::string_view bytes) {
    if (write_error_ != 0) throw OutputWriteFailed();
    if (pending_.size() + bytes.size() <= kBlockSize) {
        pending_.append(bytes);
        return;
    }
    if (!Put(pending_)) throw OutputWriteFailed();
    pending_.clear();
    if (bytes.size() < kBlockSize) {
        pending_.append(bytes);
    } else if (!Put(bytes)) {
        throw OutputWriteFailed();
    }
}

bool ReportOutput::Put(std::string_view bytes) {
    if (bytes.empty()) return true;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size()) return true;
    write_error_ = errno != 0 ? errno : EIO;
    return false;
}

bool ReportOutput::Commit(std::string& problem) {
    const bool written = write_error_ == 0 && Put(pending_) && std::fflush(stream_) == 0 &&
                         std::ferror(stream_) == 0;
    if (!written && write_error_ == 0) write_error_ = errno != 0 ? errno : EIO;
    pending_.clear();
    if (!target_) {
        if (!written) problem = CannotWrite(write_error_);
        done_ = true;
        return written;
    }
    if (!written) {
        problem = CannotWrite(write_error_);
        Discard();
        return false;
    }
    if (replaced_.empty()) {  // written into a device or a pipe: nothing to rename
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        done_ = true;
        if (!closed) problem = CannotWrite(errno);
        return closed;
    }
    // The content reaches the disk before the name points at it.
    const int fd = fileno(stream_);
    const bool synced = fchmod(fd, mode_) == 0 && fsync(fd) == 0;
    const int sync_error = errno;
    const bool closed = std::fclose(stream_) == 0;
    const int close_error = errno;
    stream_ = nullptr;
    if (!synced || !closed || std::rename(temporary_.c_str(), replaced_.c_str()) != 0) {
        problem = CannotWrite(!synced ? sync_error : !closed ? close_error : errno);
        Discard();
        return false;
    }
    ClearPending();
    done_ = true;
    return true;
}

std::string ReportOutput::Destination() const {
    return target_ ? *target_ : std::string("standard output");
}

std::string ReportOutput::Abandon() {
    const int write_error = write_error_ != 0 ? write_error_ : errno;
    Discard();
    return CannotWrite(write_error);
}

void ReportOutput::Discard() {
    done_ = true;
    pending_.clear();
    if (target_) {  // the temporary file or the device; standard output stays open
        if (stream_ != nullptr) std::fclose(stream_);
        stream_ = nullptr;
    }
    if (temporary_.empty()) return;
    ClearPending();
    unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace larkspan::cli
