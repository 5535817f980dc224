// What a file handle does the same way on every system.
#include "platform/file_handle.h"

#include "larkspan/error.h"

namespace larkspan::platform {

FileHandle FileHandle::OpenForReading(std::string_view resolved_path) {
    // A NUL would cut the name short and open another file.
    if (resolved_path.empty() || resolved_path.find('\0') != std::string_view::npos)
        throw PlatformError(kPathFileAccessError);
    return FileHandle(OpenNative(resolved_path));
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        native_ = other.native_;
        other.native_ = -1;
    }
    return *this;
}

}  // namespace larkspan::platform
