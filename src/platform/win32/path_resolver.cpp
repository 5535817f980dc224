#include "platform/path_resolver.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace larkspan::platform {

// The file system finds names without regard to case already: the path is
// used as it is written.
std::string ResolvePath(std::string_view path, Seen* seen) {
    if (seen != nullptr) *seen = Seen::kNothing;
    return std::string(path);
}

FileHandle OpenForReading(std::string_view path) {
    return FileHandle::OpenForReading(path);
}

// A normal file: not a folder, and neither hidden nor a system file.
bool IsRegularFile(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    DWORD attributes = ::GetFileAttributesW(win32::WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    constexpr DWORD kNotNormal = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (attributes & kNotNormal) == 0;
}

// Nothing to keep or to map: the system matches names without regard to case,
// and a name on disk never holds "\".
FolderListingCache::FolderListingCache(std::size_t) {}
FolderListingCache::~FolderListingCache() = default;

std::uint64_t FolderListingsRead() {
    return 0;
}

FoundFileScope::FoundFileScope(std::string, std::string, std::string) {}
FoundFileScope::~FoundFileScope() = default;

}  // namespace larkspan::platform
