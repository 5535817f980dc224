// The real path of a file on disk, as the report tells files apart: a
// project reached twice, a member file two projects list.
#pragma once

#include <string>

namespace larkspan::cli {

// disk_path (already resolved to its letter case on disk) with every link
// and "." or ".." folded away; for a file that does not exist, as far as its
// folders exist, the rest as written.
std::string RealPath(const std::string& disk_path);

}  // namespace larkspan::cli
