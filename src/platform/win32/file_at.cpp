/*
 * Reads exactly length bytes at a 64-bit offset; a short read counts as failure.
 */
#include "platform/file_at.h"

namespace larkspan::platform {

bool ReadFileAt(std::FILE* file, std::uint64_t offset, char* to, std::size_t length) {
    return ::_fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0 &&
           std::fread(to, 1, length, file) == length;
}

}  // namespace larkspan::platform
