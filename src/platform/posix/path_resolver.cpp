#include "platform/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The first entry of folder, in byte order, equal to name without regard to
// ASCII letter case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (EqualIgnoringAsciiCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

}  // namespace

std::string ResolvePath(std::string_view path) {
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    if (normal.empty() || Exists(normal)) return normal;

    std::vector<std::string_view> parts;
    std::string_view rest(normal);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string current = normal.front() == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string exact = Join(current, parts[i]);
        if (parts[i] == "." || parts[i] == ".." || Exists(exact)) {
            current = std::move(exact);
            continue;
        }
        auto match = FindIgnoringCase(current, parts[i]);
        if (!match) return normal;  // nothing matches: the open reports it
        current = Join(current, *match);
    }
    if (normal.back() == '/' && current.back() != '/') current.push_back('/');
    return current;
}

FileHandle OpenForReading(std::string_view path) {
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    try {
        return FileHandle::OpenForReading(normal);
    } catch (const Error& e) {
        // Only a name that does not exist as written may match in other case.
        if (e.number() != kFileNotFound) throw;
        std::string resolved = ResolvePath(normal);
        if (resolved == normal) throw;
        return FileHandle::OpenForReading(resolved);
    }
}

bool IsRegularFile(std::string_view path) {
    std::string resolved = ResolvePath(path);
    struct stat info {};
    if (resolved.empty() || resolved.find('\0') != std::string::npos ||
        ::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Linux has no hidden attribute; a name starting with "." is hidden.
    std::size_t slash = resolved.find_last_of('/');
    std::string_view name = slash == std::string::npos
                                ? std::string_view(resolved)
                                : std::string_view(resolved).substr(slash + 1);
    return !name.empty() && name.front() != '.';
}

}  // namespace larkspan::platform
