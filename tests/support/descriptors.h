// Counting the process's open file descriptors, to show that a call leaves
// none open behind it.
#pragma once

#include <dirent.h>

namespace larkspan::testing {

// Entries of /proc/self/fd, without the one opened to list them; -1 when
// the folder cannot be read.
inline int OpenDescriptorCount() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
    return count - 1;
}

}  // namespace larkspan::testing
