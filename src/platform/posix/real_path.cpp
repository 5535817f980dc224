#include "platform/real_path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace larkspan::platform {
namespace {

// What a RealPathCache keeps while it lives.
struct Run {
    std::uint64_t id = 0;
    std::string working_folder;       // as read; empty when it could not be
    std::string real_working_folder;  // empty when it has none
};

std::mutex g_run_mutex;
std::shared_ptr<const Run> g_run;        // under the mutex
std::uint64_t g_runs = 0;                // under the mutex
std::atomic<std::uint64_t> g_run_id{0};  // g_run's id, 0 without one

std::string WorkingFolder() {
    std::array<char, PATH_MAX> buffer{};
    return ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data())
                                                             : std::string();
}

bool IsFolder(const std::string& path, int (*look)(const char*, struct stat*)) {
    struct stat info {};
    return path.size() < PATH_MAX && look(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The system's real path of a folder (relative to the working folder read
// unless it starts with "/"), when it is one.
std::optional<std::string> SystemRealFolder(const std::string& working_folder,
                                            std::string_view folder) {
    std::string absolute;
    if (folder.empty() || folder.front() != '/') {
        if (working_folder.empty()) return std::nullopt;
        absolute = working_folder;
        if (!folder.empty() && absolute.back() != '/') absolute += '/';
    }
    absolute += folder;
    std::array<char, PATH_MAX> buffer{};
    if (::realpath(absolute.c_str(), buffer.data()) == nullptr) return std::nullopt;
    std::string real(buffer.data());
    if (!IsFolder(real, ::stat)) return std::nullopt;
    return real;
}

// "a/b" as its parent "a" and its last name "b" (trailing "/" dropped; the
// parent of a single name is "", of "/b" it is "/").
std::pair<std::string_view, std::string_view> SplitLast(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), path};
    return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}

// The real paths of the folders a thread asked about in the current run,
// each a folder that exists (so "." and ".." after it fold as text), found
// from its parent's with one look at its last name. At most kFolders are
// kept: when full, they are forgotten and found again.
class KnownFolders {
  public:
    static constexpr std::size_t kFolders = 256;

    // The current run, the folders of an earlier one forgotten; null
    // without one.
    const Run* CurrentRun() {
        const std::uint64_t id = g_run_id.load(std::memory_order_acquire);
        if (id == 0) return nullptr;
        if (run_ == nullptr || run_->id != id) {
            {
                std::lock_guard lock(g_run_mutex);
                run_ = g_run;  // null when the run has just ended
            }
            folders_.clear();
        }
        return run_.get();
    }

    // The real path of folder as written ("" is the working folder), null
    // when it names no folder; valid until the next call.
    const std::string* RealFolder(std::string_view folder) {
        if (auto known = folders_.find(folder); known != folders_.end()) return &known->second;
        std::optional<std::string> real = Resolve(folder);
        if (!real) return nullptr;
        if (folders_.size() >= kFolders) folders_.clear();
        return &folders_.emplace(folder, std::move(*real)).first->second;
    }

  private:
    std::optional<std::string> Resolve(std::string_view folder) {
        if (folder.empty()) {
            if (run_->real_working_folder.empty()) return std::nullopt;
            return run_->real_working_folder;
        }
        if (folder.find_first_not_of('/') == std::string_view::npos) return std::string("/");
        const auto [parent, last] = SplitLast(folder);
        const std::string* parent_real = RealFolder(parent);
        if (parent_real == nullptr) return std::nullopt;
        std::string real = *parent_real;
        if (last == ".") return real;
        if (last == "..") {
            const std::size_t slash = real.rfind('/');
            real.resize(slash == 0 ? 1 : slash);
            return real;
        }
        if (real.back() != '/') real += '/';
        real += last;
        if (IsFolder(real, ::lstat)) return real;
        // A link (or no folder): the system follows it.
        return SystemRealFolder(run_->working_folder, folder);
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::shared_ptr<const Run> run_;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> folders_;
};

// The real path of a name that is no link, in a folder whose real path is
// known (looked at unless seen to be a plain entry); nothing when the name
// is no plain entry of it (a link, ".", "..", missing, below a file): the
// full resolution decides those.
std::optional<std::string> RealPathOfEntry(const std::string& real_folder, std::string_view name,
                                           Seen seen) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string real = real_folder;
    if (real.back() != '/') real += '/';
    real += name;
    if (real.size() >= PATH_MAX) return std::nullopt;
    if (seen != Seen::kPlainEntry) {
        struct stat info {};
        if (::lstat(real.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return std::nullopt;
    }
    return real;
}

}  // namespace

std::string RealPathBelow(std::string_view real_folder, std::string_view relative) {
    if (real_folder.empty() || real_folder.front() != '/' || relative.empty()) return {};
    std::string real(real_folder);
    if (real.back() != '/') real += '/';
    real += relative;
    if (real.size() >= PATH_MAX) return {};
    return real;
}

RealPathCache::RealPathCache() {
    auto run = std::make_shared<Run>();
    run->working_folder = WorkingFolder();
    run->real_working_folder = SystemRealFolder(run->working_folder, "").value_or("");
    std::lock_guard lock(g_run_mutex);
    run->id = ++g_runs;
    g_run = std::move(run);
    g_run_id.store(g_run->id, std::memory_order_release);
}

RealPathCache::~RealPathCache() {
    std::lock_guard lock(g_run_mutex);
    g_run.reset();
    g_run_id.store(0, std::memory_order_release);
}

// The folder's real path (kept) and at most one look at the file itself
// replace the full resolution's look at every component and read of the
// working folder; what that look cannot settle goes the full way.
std::string RealPath(const std::string& disk_path, Seen seen) {
    thread_local KnownFolders known;
    if (known.CurrentRun() == nullptr || disk_path.empty() ||
        disk_path.find('\0') != std::string::npos || disk_path.back() == '/')
        return detail::FullRealPath(disk_path);
    const auto [folder, name] = SplitLast(disk_path);
    if (const std::string* real_folder = known.RealFolder(folder))
        if (std::optional<std::string> real = RealPathOfEntry(*real_folder, name, seen))
            return *real;
    return detail::FullRealPath(disk_path);
}

}  // namespace larkspan::platform
