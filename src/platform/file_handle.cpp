// What a file handle does the same way on every system.
#include "platform/file_handle.h"

#include <atomic>
#include <mutex>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

// The one watch of the process. NoteFileRead compares device and inode without the mutex, so they
// must not change while active is true.
struct Watched {
    std::atomic<bool> active{false};
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::mutex mutex;
    std::string seen_as;  // guarded by mutex
};

Watched& TheWatch() {
    static Watched watched;
    return watched;
}

}  // namespace

ReadWatch::ReadWatch(std::uint64_t device, std::uint64_t inode) {
    Watched& watched = TheWatch();
    std::lock_guard lock(watched.mutex);
    watched.device = device;
    watched.inode = inode;
    watched.seen_as.clear();
    // Set last, so that a thread whose acquire load sees true also sees the device and inode
    // written above.
    watched.active = true;
}

ReadWatch::~ReadWatch() {
    TheWatch().active = false;
}

std::string ReadWatch::SeenAs() const {
    Watched& watched = TheWatch();
    std::lock_guard lock(watched.mutex);
    return watched.seen_as;
}

void NoteFileRead(std::uint64_t device, std::uint64_t inode, std::string_view path) {
    Watched& watched = TheWatch();
    // With no watch active, an open costs one atomic load and takes no lock.
    if (!watched.active.load(std::memory_order_acquire)) return;
    if (device != watched.device || inode != watched.inode) return;
    std::lock_guard lock(watched.mutex);
    // Tested under the mutex, so of several threads opening the file the first one's path stays.
    if (watched.seen_as.empty()) watched.seen_as = std::string(path);
}

FileHandle FileHandle::OpenForReading(std::string_view resolved_path) {
    // A NUL would cut the name short and open another file.
    if (resolved_path.empty() || resolved_path.find('\0') != std::string_view::npos)
        throw PlatformError(kPathFileAccessError);
    bool plain_entry = false;
    const std::intptr_t native = OpenNative(resolved_path, plain_entry);
    return FileHandle(native, plain_entry);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed before it is overwritten, else it would leak. Setting
        // the source to -1 afterwards leaves one owner, so the handle is not closed twice.
        Close();
        native_ = other.native_;
        plain_entry_ = other.plain_entry_;
        other.native_ = -1;
    }
    return *this;
}

}  // namespace larkspan::platform
