// The one place where a path of the object model becomes a file system path.
//
// "\" and "/" both separate. Where a component of the path does not exist
// exactly, the first entry of its folder in byte order that matches it
// without regard to ASCII letter case is taken, so a project written on
// Windows works in a Linux checkout. A component that matches nothing as
// text is looked up once more as the bytes the code page gives it (a name
// read from a Windows-1252 project file, named on disk with those bytes).
// Nothing is created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_handle.h"

namespace larkspan::platform {

// What a lookup saw of the last name of the path it found.
enum class Seen {
    kNothing,
    kPlainEntry,  // an existing entry that is no link
};

// seen, when given, tells what was seen of the path returned. A path this
// thread has just opened (OpenForReading, no lookup since) is known from
// that open when it named the file itself, without another look at it.
std::string ResolvePath(std::string_view path, Seen* seen = nullptr);

// A letter as the resolver compares names: ASCII letters in one case, every
// other byte as it is.
inline char FoldAsciiCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

// Opens path for reading through the resolver: the path itself when it
// exists as written, otherwise its case-insensitive match. Errors as
// FileHandle::OpenForReading (75 for an empty path).
FileHandle OpenForReading(std::string_view path);

// True when path names an existing regular file (the About dialog's test).
bool IsRegularFile(std::string_view path);

// While one lives, the folder listings read for letter-case matches are
// kept, so each lookup after the first in a folder is a hash probe instead
// of another read of the folder: for a run over files that do not change
// while it lasts (one `larkspan report`). At most max_names names in at
// most 256 folders are kept, a few bytes a name (the oldest folders are
// dropped first, so memory stays flat however many projects a run has); a
// larger folder is read afresh each time. Without one (the library, the automation server)
// every lookup reads the folder anew. One at a time per process; lookups on
// any thread use it.
class FolderListingCache {
  public:
    explicit FolderListingCache(std::size_t max_names = 1 << 20);
    ~FolderListingCache();
    FolderListingCache(const FolderListingCache&) = delete;
    FolderListingCache& operator=(const FolderListingCache&) = delete;
};

// How many folder listings have been read for letter-case matches in this
// process (to show what the cache saves).
std::uint64_t FolderListingsRead();

// While one lives on a thread (not nested), the file a directory walk
// found at disk_path, shown as shown_path, is opened as found: shown_path
// names disk_path exactly, and a path that starts with shown_folder (the
// project's ProjectDirectory, so a member's path) is looked up below
// disk_path's folder. A "\" that is part of a name on disk is never taken
// for a separator. An empty disk_path changes nothing.
class FoundFileScope {
  public:
    FoundFileScope(std::string shown_path, std::string shown_folder, std::string disk_path);
    ~FoundFileScope();
    FoundFileScope(const FoundFileScope&) = delete;
    FoundFileScope& operator=(const FoundFileScope&) = delete;

  private:
    bool active_ = false;
};

}  // namespace larkspan::platform
