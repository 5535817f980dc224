// A project file's text as one read gave it (ProjectBasics::ProjectFile()):
// the lists and collections made from it read no file.
#pragma once

#include <string_view>

namespace larkspan {

struct ProjectFileText {
    std::string_view text;
    bool decoded = false;  // UTF-8 from an explicit code page
};

}  // namespace larkspan
