/*
 * Turns the requested output name into a destination, then carries the report's bytes there.
 * DecideDestination follows links by hand until it reaches a descriptor, a device or pipe, or a
 * file name, and ReportOutput's constructor opens a stream to match. Write gathers bytes and Put
 * hands them on; Commit must come last, since without it the destructor discards the output. For a
 * file, the bytes go to a temporary one that Commit syncs and renames over the target. While that
 * file has a name, process-wide globals let the termination clean-up remove it.
 */
#include "cli/report_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "cli/termination_cleanup.h"

namespace larkspan::cli {
namespace {

// The temporary file a signal must remove (one output per process): its
// folder's descriptor and its name there, complete before the clean-up
// action that reads them is set.
std::atomic<int> g_temporary_folder{-1};
std::array<char, NAME_MAX + 1> g_temporary_name{};

// Meant to run from a signal, so it keeps to an atomic load and unlinkat, which POSIX allows in a
// handler. A folder of -1 means nothing is published.
void RemoveTemporaryFile() {
    const int folder = g_temporary_folder.load();
    if (folder >= 0) unlinkat(folder, g_temporary_name.data(), 0);
}

void PublishTemporary(int folder, const std::string& name) {
    name.copy(g_temporary_name.data(), g_temporary_name.size() - 1);
    // string::copy writes no terminator. A name of 20 characters gets its end mark at index 20; a
    // longer one is cut so that the mark still fits.
    g_temporary_name[std::min(name.size(), g_temporary_name.size() - 1)] = '\0';
    g_temporary_folder.store(folder);
    SetCleanupAction(CleanupSlot::kTemporaryFile, RemoveTemporaryFile);
}

// Undoes PublishTemporary in reverse: the action goes first, then the folder. Callers do this
// before closing the folder, because its descriptor number could be reused and unlinkat would then
// look in another folder.
void WithdrawTemporary() {
    SetCleanupAction(CleanupSlot::kTemporaryFile, nullptr);
    g_temporary_folder.store(-1);
}

// Blocks every signal for its lifetime, so that creating the temporary file
// and telling the signal handler about it happen as one step.
class SignalsHeld {
  public:
    // The mask is the calling thread's own. A signal sent to it meanwhile stays pending and
    // arrives once the destructor restores the earlier mask; SIGKILL and SIGSTOP cannot be held.
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// The size of the blocks the report is written in.
constexpr std::size_t kBlockSize = 256 * 1024;
// Symbolic links followed from FILE before it is a loop (as the system does).
constexpr int kMaxLinks = 40;
// ".tmp-" and six random characters.
constexpr std::size_t kTemporarySuffixLength = 11;

// The descriptor a descriptor path names: /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N.
std::optional<int> DescriptorNamed(std::string_view path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.substr(0, prefix.size()) != prefix) continue;
        const std::string_view digits = path.substr(prefix.size());
        // Nine digits at most keep the number within an int (999,999,999 fits). "/dev/fd/12" gives
        // 1, then 1 * 10 + 2 = 12; "/dev/fd/x" gives nothing and is treated as an ordinary path.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        int number = 0;
        for (char c : digits) number = number * 10 + (c - '0');
        return number;
    }
    return std::nullopt;
}

// Keeps the slash, so a name can be appended directly: "out/a.html" gives "out/", "/a.html" gives
// "/", and "a.html" gives an empty string, meaning the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mask can only be read by setting it, so it is put back at once. With a mask of 022, 0666
// becomes 0644.
unsigned NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string RandomCharacters(std::size_t count) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the terminator: 63 - 2 = 61 is the index of the
    // last of the 62 characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += kAlphabet[pick(generator)];
    return text;
}

// A temporary name beside base that the folder accepts: base shortened
// when the suffix would make it too long.
std::string TemporaryName(const std::string& base, std::size_t name_max) {
    // With a limit of 255, room is 244: a base of 250 characters is cut to 244, and the suffix of
    // 11 brings it back to 255.
    const std::size_t room =
        name_max > kTemporarySuffixLength ? name_max - kTemporarySuffixLength : 1;
    return base.substr(0, room) + ".tmp-" + RandomCharacters(6);
}

}  // namespace

std::string CannotWriteMessage(const OutputDestination& destination, int error_number) {
    const std::string shown = destination.shown ? *destination.shown : "standard output";
    return "cannot write the report to " + shown + ": " + std::strerror(error_number);
}

OutputDestination DecideDestination(const std::optional<std::string>& file) {
    OutputDestination destination;
    if (!file) return destination;
    destination.shown = file;
    auto fail = [&](int error_number) {
        return OutputError(CannotWriteMessage(destination, error_number));
    };
    std::string current = *file;
    for (int links = 0;; ++links) {
        // Tested on each round before the link is looked at: /dev/stdout is commonly a link
        // itself, and following it to the end would reach the file behind the descriptor, which
        // would then be replaced instead of written through.
        if (const std::optional<int> descriptor = DescriptorNamed(current)) {
            destination.kind = OutputDestination::Kind::kDescriptor;
            destination.descriptor = *descriptor;
            struct stat open_file {};
            // A descriptor that is not open fails here, before any of the report is made.
            if (fstat(*descriptor, &open_file) != 0) throw fail(errno);
            if (S_ISREG(open_file.st_mode))
                destination.existing = FileIdentity{open_file.st_dev, open_file.st_ino};
            return destination;
        }
        struct stat entry {};
        if (lstat(current.c_str(), &entry) != 0) {
            if (errno != ENOENT) throw fail(errno);
            break;  // a new file (its folder is checked when it is created)
        }
        if (!S_ISLNK(entry.st_mode)) break;
        // links counts those already followed, so the 40th is still read and a 41st is refused.
        if (links == kMaxLinks) throw fail(ELOOP);
        std::array<char, PATH_MAX> target{};
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0) throw fail(errno);
        // readlink cuts a long target silently and adds no terminator, so a full buffer may hold
        // only part of the name.
        if (static_cast<std::size_t>(length) == target.size()) throw fail(ENAMETOOLONG);
        const std::string next(target.data(), static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "out/latest" pointing to "a.html"
        // leads to "out/a.html".
        current = next.front() == '/' ? next : FolderOf(current) + next;
    }
    destination.path = current;
    struct stat existing {};
    if (stat(current.c_str(), &existing) != 0) {
        if (errno != ENOENT) throw fail(errno);
        if (NameOf(current).empty()) throw fail(EISDIR);  // "new-folder/"
        destination.kind = OutputDestination::Kind::kFile;
        destination.mode = NewFileMode();
        return destination;
    }
    if (S_ISDIR(existing.st_mode)) throw fail(EISDIR);
    if (S_ISREG(existing.st_mode)) {
        destination.kind = OutputDestination::Kind::kFile;
        destination.existing = FileIdentity{existing.st_dev, existing.st_ino};
        destination.mode = existing.st_mode & 07777;  // a replaced file keeps its permissions
        return destination;
    }
    // A device or a named pipe takes the report as it is written; renaming
    // over it would replace it.
    destination.kind = OutputDestination::Kind::kDirect;
    return destination;
}

ReportOutput::ReportOutput(const OutputDestination& destination) : destination_(destination) {
    pending_.reserve(kBlockSize);
    switch (destination_.kind) {
        case OutputDestination::Kind::kStandardOutput:
            stream_ = stdout;
            return;
        case OutputDestination::Kind::kDescriptor: {
            // A copy of the descriptor shares its offset and flags.
            const int fd = fcntl(destination_.descriptor, F_DUPFD_CLOEXEC, 3);
            if (fd < 0) throw OutputError(CannotWrite(errno));
            AdoptDescriptor(fd);
            return;
        }
        case OutputDestination::Kind::kDirect: {
            const int fd = open(destination_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) throw OutputError(CannotWrite(errno));
            AdoptDescriptor(fd);
            return;
        }
        case OutputDestination::Kind::kFile:
            break;
    }
    const std::string folder = FolderOf(destination_.path);
    base_name_ = NameOf(destination_.path);
    // O_PATH suffices, as the folder only anchors the later openat, linkat, renameat and unlinkat
    // calls; they reach this same folder even if its path changes during the run.
    folder_ = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw OutputError(CannotWrite(errno));
    const int fd = CreateTemporary();
    if (fd < 0) {
        // Saved first, because close may overwrite errno.
        const int create_error = errno;
        close(folder_);
        folder_ = -1;
        throw OutputError(CannotWrite(create_error));
    }
    // A constructor that throws gets no destructor call, so the temporary file and the folder are
    // released here. AdoptDescriptor has already closed fd.
    try {
        AdoptDescriptor(fd);
    } catch (const OutputError&) {
        Discard();
        throw;
    }
}

int ReportOutput::CreateTemporary() {
    // An unnamed file first: whatever ends the run, even SIGKILL, nothing of
    // it is left. It is named through /proc/self/fd once complete.
    if (access("/proc/self/fd", X_OK) == 0) {
        // O_EXCL is left out because with O_TMPFILE it would forbid the linkat in Commit. The mode
        // stays 0600 until Commit sets the final one.
        const int fd = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            unnamed_ = true;
            return fd;
        }
        // The file system has no unnamed files: a named one, removed on a signal.
    }
    int fd = -1;
    const bool named = NameTemporary([&](const std::string& name) {
        // O_EXCL makes a taken name fail with EEXIST, so an existing file or link is never opened,
        // and NameTemporary tries another name.
        fd =
            openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        return fd >= 0;
    });
    return named ? fd : -1;
}

bool ReportOutput::NameTemporary(const std::function<bool(const std::string&)>& create) {
    const long limit = fpathconf(folder_, _PC_NAME_MAX);
    const std::size_t name_max = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    // Only a taken name is worth another try; other errors end the loop with errno left for the
    // caller. Signals are held anew for each attempt, from the creation until the name is
    // published.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(base_name_, name_max);
        const SignalsHeld held;
        if (create(name)) {
            temporary_ = name;
            PublishTemporary(folder_, temporary_);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Takes ownership of fd: from here on fclose on the stream closes it, and on failure it is closed
// before the throw.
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
    return CannotWriteMessage(destination_, error_number);
}

ReportOutput::~ReportOutput() {
    if (!done_) Discard();
}

void ReportOutput::Write(std::string_view bytes) {
    // After one failure nothing more is written, so the output never continues past a gap.
    if (write_error_ != 0) throw OutputWriteFailed();
    // With 200,000 bytes gathered, 100,000 more would pass 262,144: the gathered ones go out
    // first, keeping the order, and the new ones wait. A piece of a full block or more then goes
    // straight to the stream, uncopied.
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
    // Cleared so that an old errno is not reported as the cause; if the failed write sets none,
    // EIO stands in.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size()) return true;
    write_error_ = errno != 0 ? errno : EIO;
    return false;
}

bool ReportOutput::Commit(std::string& problem) {
    // An earlier failure skips the rest. The flush matters for stdout, which keeps its own buffer,
    // and ferror also catches errors from before this call.
    const bool written = write_error_ == 0 && Put(pending_) && std::fflush(stream_) == 0 &&
                         std::ferror(stream_) == 0;
    if (!written && write_error_ == 0) write_error_ = errno != 0 ? errno : EIO;
    pending_.clear();
    if (destination_.kind == OutputDestination::Kind::kStandardOutput) {
        if (!written) problem = CannotWrite(write_error_);
        done_ = true;
        return written;
    }
    if (!written) {
        problem = CannotWrite(write_error_);
        Discard();
        return false;
    }
    if (destination_.kind != OutputDestination::Kind::kFile) {  // nothing to rename
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        done_ = true;
        if (!closed) problem = CannotWrite(errno);
        return closed;
    }
    // The content reaches the disk before the name points at it.
    const int fd = fileno(stream_);
    // The permissions are set while the file is still under its temporary name or none, so the
    // target never appears with 0600.
    bool synced = fchmod(fd, destination_.mode) == 0 && fsync(fd) == 0;
    if (synced && unnamed_) {
        const std::string open_file = "/proc/self/fd/" + std::to_string(fd);
        // Must precede fclose: an unnamed file is gone once its last descriptor closes.
        // AT_SYMLINK_FOLLOW links the file itself rather than the entry in /proc.
        synced = NameTemporary([&](const std::string& name) {
            return linkat(AT_FDCWD, open_file.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) ==
                   0;
        });
    }
    const int sync_error = errno;
    const bool closed = std::fclose(stream_) == 0;
    const int close_error = errno;
    stream_ = nullptr;
    // The rename is tried only when both earlier steps succeeded, so errno is its own when neither
    // saved error applies.
    if (!synced || !closed ||
        renameat(folder_, temporary_.c_str(), folder_, base_name_.c_str()) != 0) {
        problem = CannotWrite(!synced ? sync_error : !closed ? close_error : errno);
        Discard();
        return false;
    }
    // Withdrawn only after the rename, so a signal before it still removes the file. One arriving
    // in between finds no such name, and the finished report stays.
    WithdrawTemporary();
    temporary_.clear();
    close(folder_);
    folder_ = -1;
    done_ = true;
    return true;
}

std::string ReportOutput::Abandon() {
    // Read before Discard, whose calls may change errno.
    const int write_error = write_error_ != 0 ? write_error_ : errno;
    Discard();
    return CannotWrite(write_error);
}

// Can be called again without effect: the stream is then null and the folder -1. A temporary file
// still without a name vanishes with fclose, so only a named one needs unlinkat.
void ReportOutput::Discard() {
    done_ = true;
    pending_.clear();
    // The temporary file, the descriptor's copy or the device; standard
    // output stays open.
    if (destination_.kind != OutputDestination::Kind::kStandardOutput && stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
    if (folder_ < 0) return;
    if (!temporary_.empty()) {
        WithdrawTemporary();
        unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
    }
    close(folder_);
    folder_ = -1;
}

}  // namespace larkspan::cli
