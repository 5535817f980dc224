#include "platform/folder_entries.h"

#include <filesystem>

namespace larkspan::platform {

bool ListFolder(const std::string& folder,
                const std::function<void(std::string_view name, EntryKind kind)>& each,
                std::error_code& error) {
    namespace fs = std::filesystem;
    error.clear();
    fs::directory_iterator it(fs::path(folder.empty() ? std::string(".") : folder), error);
    if (error) return false;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code type_error;
        // An entry whose type cannot be read is looked at again by the
        // caller; one whose target cannot is a file.
        const EntryKind kind = entry.is_symlink(type_error)     ? EntryKind::kLink
                               : type_error                     ? EntryKind::kUnknown
                               : entry.is_directory(type_error) ? EntryKind::kFolder
                                                                : EntryKind::kOther;
        each(entry.path().filename().string(), kind);
    }
    return !error;
}

}  // namespace larkspan::platform
