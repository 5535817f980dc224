#include "platform/real_path.h"

namespace larkspan::platform {

// Every path is resolved in full: the system keeps what it has looked up.
std::string RealPath(const std::string& disk_path, Seen) {
    return detail::FullRealPath(disk_path);
}

// The system writes real paths in a form of its own (with "\" between names).
std::string RealPathBelow(std::string_view, std::string_view) {
    return {};
}

RealPathCache::RealPathCache() = default;
RealPathCache::~RealPathCache() = default;

}  // namespace larkspan::platform
