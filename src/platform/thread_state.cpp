/*
 * Gives each thread its own string, returned by reference for assignment.
 */
#include "platform/thread_state.h"

namespace larkspan::platform {

std::string& ThreadCurrentProjectPath() {
    thread_local std::string current_project_path;
    return current_project_path;
}

}  // namespace larkspan::platform
