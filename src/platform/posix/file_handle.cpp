#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

int OpenErrorNumber(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        case EACCES:
        case EPERM:
            return kPermissionDenied;
        default:
            return kPathFileAccessError;
    }
}

}  // namespace

std::intptr_t FileHandle::OpenNative(std::string_view resolved_path, bool& plain_entry) {
    // The name with its NUL: on the stack for the usual lengths, as every
    // member file of a scan is opened here.
    char short_name[256];
    std::string long_name;
    const char* name = short_name;
    if (resolved_path.size() < sizeof short_name) {
        std::memcpy(short_name, resolved_path.data(), resolved_path.size());
        short_name[resolved_path.size()] = '\0';
    } else {
        long_name.assign(resolved_path);
        name = long_name.c_str();
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular
    // file is refused before a byte is read. The first open follows no link
    // at the end of the path, so that its success also tells the caller
    // that the path names the file itself; a link is then opened as usual.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(name, kFlags | O_NOFOLLOW);
    plain_entry = fd >= 0;
    if (fd < 0 && (errno == ELOOP || errno == EMLINK)) fd = ::open(name, kFlags);
    struct stat info {};
    if (fd < 0) {
        const int open_error = errno;
        // A file that may be written but not read is still one the caller asked for.
        if ((open_error == EACCES || open_error == EPERM) && ::stat(name, &info) == 0)
            NoteFileRead(info.st_dev, info.st_ino, resolved_path);
        throw PlatformError(OpenErrorNumber(open_error));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw PlatformError(kPathFileAccessError);
    }
    NoteFileRead(info.st_dev, info.st_ino, resolved_path);
    return fd;
}

std::size_t FileHandle::Read(char* buffer, std::size_t size) {
    if (native_ == -1) throw PlatformError(kPathFileAccessError);
    for (;;) {
        ssize_t n = ::read(static_cast<int>(native_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw PlatformError(kPathFileAccessError);
    }
}

void FileHandle::Close() {
    if (native_ != -1) {
        ::close(static_cast<int>(native_));
        native_ = -1;
    }
}

}  // namespace larkspan::platform
