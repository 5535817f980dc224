// The real path of a file on disk, as the report tells files apart: a
// project reached twice, a member file two projects list, a found file that
// a project lists.
#pragma once

#include <string>
#include <string_view>

#include "platform/path_resolver.h"

namespace larkspan::platform {

// disk_path (already resolved to its letter case on disk) made absolute,
// with every link and "." or ".." folded away; for a file that does not
// exist, as far as its folders exist, the rest as written; disk_path itself
// when even that cannot be made. seen: what the caller saw of disk_path
// while the RealPathCache lives (a directory walk listed it as no link, a
// lookup found it so): a plain entry then needs no look of its own.
std::string RealPath(const std::string& disk_path, Seen seen = Seen::kNothing);

// The real path of a file a directory walk of this run found at relative
// (names joined by "/") below a folder whose real path is real_folder, when
// every name on the way is a folder the walk entered and the file itself is
// no link: no look is needed. Empty where the system's form of the path
// differs or it would be too long (RealPath decides those).
std::string RealPathBelow(std::string_view real_folder, std::string_view relative);

// While one lives, the working folder is read once and the real paths of
// the folders asked about are kept (a few hundred per thread, each found
// from its parent's), so a file in a folder seen before costs one look at
// the file itself: for a run over files that do not change while it lasts
// (one `larkspan report`).
// The answers are those without it. One at a time per process; RealPath on
// any thread uses it.
class RealPathCache {
  public:
    RealPathCache();
    ~RealPathCache();
    RealPathCache(const RealPathCache&) = delete;
    RealPathCache& operator=(const RealPathCache&) = delete;
};

namespace detail {

// RealPath by the standard library alone: every component looked at, the
// working folder read for a relative path (the portable way, and the one
// taken for anything unusual: a link, a missing file).
std::string FullRealPath(const std::string& disk_path);

}  // namespace detail
}  // namespace larkspan::platform
