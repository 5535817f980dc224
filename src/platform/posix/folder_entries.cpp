/*
 * Walks one folder, handing each name but "." and ".." to a callback with the kind its directory
 * entry gives, without a stat.
 */
#include "platform/folder_entries.h"

#include <dirent.h>

#include <cerrno>

namespace larkspan::platform {
namespace {

EntryKind KindOf(const dirent& entry) {
#ifdef DT_UNKNOWN
    switch (entry.d_type) {
        case DT_DIR:
            return EntryKind::kFolder;
        case DT_LNK:
            return EntryKind::kLink;
        case DT_UNKNOWN:
            return EntryKind::kUnknown;
        default:
            return EntryKind::kOther;
    }
#else
    (void)entry;
    return EntryKind::kUnknown;
#endif
}

}  // namespace

bool ListFolder(const std::string& folder,
                const std::function<void(std::string_view name, EntryKind kind)>& each,
                std::error_code& error) {
    error.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on failure, so errno must be cleared each time;
        // the callback may have set it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) error = std::error_code(errno, std::generic_category());
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        // The name lies in readdir's storage: a callback that keeps it must copy it.
        each(name, KindOf(*entry));
    }
    ::closedir(dir);
    // On false, some names may already have been handed over.
    return !error;
}

}  // namespace larkspan::platform
