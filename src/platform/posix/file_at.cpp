/*
 * Reads an exact byte range through the descriptor, looping over short reads, without moving the
 * file's offset.
 */
#include "platform/file_at.h"

#include <unistd.h>

#include <cerrno>

namespace larkspan::platform {

bool ReadFileAt(std::FILE* file, std::uint64_t offset, char* to, std::size_t length) {
    const int descriptor = ::fileno(file);
    while (length > 0) {
        const ssize_t got = ::pread(descriptor, to, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // The file ended early: errno 0 tells this from a failed read.
            if (got == 0) errno = 0;
            return false;
        }
        to += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace larkspan::platform
