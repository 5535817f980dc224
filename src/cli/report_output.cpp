#include "cli/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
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
    if (!target_) return;
    const std::string& target = *target_;
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            throw OutputError("cannot write the report to " + target + ": Is a directory");
        mode_ = existing.st_mode & 07777;  // a replaced file keeps its permissions
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
    }
    std::vector<char> name(target.begin(), target.end());
    const std::string suffix = ".tmp-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw OutputError("cannot write the report to " + target + ": " + SystemText(errno));
    close(fd);
    temporary_ = name.data();
    SetPending(temporary_);
    file_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!file_) {
        Discard();
        throw OutputError("cannot write the report to " + target);
    }
}

ReportOutput::~ReportOutput() {
    if (!done_) Discard();
}

std::ostream& ReportOutput::Stream() {
    return target_ ? static_cast<std::ostream&>(file_) : std::cout;
}

bool ReportOutput::Good() {
    return static_cast<bool>(Stream());
}

bool ReportOutput::Commit(std::string& problem) {
    if (!target_) {
        std::cout.flush();
        const bool ok = std::cout && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
        if (!ok) problem = "cannot write the report to " + Destination() + ": " + SystemText(errno);
        done_ = true;
        return ok;
    }
    file_.flush();
    const bool written = static_cast<bool>(file_);
    const int write_error = errno;
    file_.close();
    if (!written || file_.fail()) {
        problem = "cannot write the report to " + *target_ + ": " + SystemText(write_error);
        Discard();
        return false;
    }
    // The content reaches the disk before the name points at it.
    const int fd = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && fchmod(fd, mode_) == 0 && fsync(fd) == 0;
    const int sync_error = errno;
    if (fd >= 0) close(fd);
    if (!synced || std::rename(temporary_.c_str(), target_->c_str()) != 0) {
        problem = "cannot write the report to " + *target_ + ": " +
                  SystemText(synced ? errno : sync_error);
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
    const int write_error = errno;
    Discard();
    return "cannot write the report to " + Destination() + ": " + SystemText(write_error);
}

void ReportOutput::Discard() {
    done_ = true;
    if (temporary_.empty()) return;
    if (file_.is_open()) file_.close();
    ClearPending();
    unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace larkspan::cli
