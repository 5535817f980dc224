/*
 * Makes a path canonical, falling back to weaker forms on failure.
 */
#include "platform/real_path.h"

#include <filesystem>
#include <system_error>

namespace larkspan::platform::detail {
namespace fs = std::filesystem;

std::string FullRealPath(const std::string& disk_path) {
    std::error_code error;
    fs::path real = fs::canonical(disk_path, error);
    if (!error) return real.string();
    // canonical fails on a missing file; weakly_canonical resolves the leading part that exists.
    real = fs::weakly_canonical(fs::absolute(disk_path, error), error);
    return error ? disk_path : real.string();
}

}  // namespace larkspan::platform::detail
