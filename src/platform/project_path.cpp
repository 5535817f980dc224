/*
 * Gives the folder part of a path and forwards the current project path.
 */
#include "larkspan/project_path.h"

#include "platform/thread_state.h"

namespace larkspan {

std::string ProjectDirectory(std::string_view path) {
    std::size_t last = path.find_last_of("\\/");
    // The separator stays: "a\b.x" gives "a\", a bare "b.x" gives "".
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

const std::string& CurrentProjectPath() {
    return platform::ThreadCurrentProjectPath();
}

}  // namespace larkspan
