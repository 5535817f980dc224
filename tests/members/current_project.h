// Sets the calling thread's current project path for the life of a scope
// and puts the previous value back afterwards, so tests do not leak it.
#pragma once

#include <string>
#include <utility>

#include "platform/thread_state.h"

namespace larkspan::testing {

class CurrentProjectScope {
  public:
    explicit CurrentProjectScope(std::string path) : saved_(platform::ThreadCurrentProjectPath()) {
        platform::ThreadCurrentProjectPath() = std::move(path);
    }
    ~CurrentProjectScope() { platform::ThreadCurrentProjectPath() = saved_; }
    CurrentProjectScope(const CurrentProjectScope&) = delete;
    CurrentProjectScope& operator=(const CurrentProjectScope&) = delete;

  private:
    std::string saved_;
};

}  // namespace larkspan::testing
