#include "platform/real_path.h"

namespace larkspan::platform {

// Every path is resolved in full: the system keeps what it has looked up.
std::string RealPath(const std::string& disk_path, Seen) {
    return detail::FullRealPath(disk_path);
}

RealPathCache::RealPathCache() = default;
RealPathCache::~RealPathCache() = default;

}  // namespace larkspan::platform
