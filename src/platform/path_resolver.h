// The one place where a path of the object model becomes a file system path.
//
// "\" and "/" both separate. Where a component of the path does not exist
// exactly, the first entry of its folder in byte order that matches it
// without regard to ASCII letter case is taken, so a project written on
// Windows works in a Linux checkout. Nothing is created.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_handle.h"

namespace larkspan::platform {

std::string ResolvePath(std::string_view path);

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

}  // namespace larkspan::platform
