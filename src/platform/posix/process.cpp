#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "larkspan/error.h"

extern char** environ;

namespace larkspan::platform {
namespace {

Error StartError(int error_number, std::string_view path) {
    int number = kPathFileAccessError;
    if (error_number == ENOENT || error_number == ENOTDIR)
        number = kFileNotFound;
    else if (error_number == EACCES || error_number == EPERM)
        number = kPermissionDenied;
    return PlatformError(number,
                         "cannot start " + std::string(path) + ": " + std::strerror(error_number));
}

// Spawn attributes that give the child default signal handling and an empty
// signal mask, whatever the caller has blocked or ignored.
class SpawnAttributes {
  public:
    SpawnAttributes() {
        ::posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

// File actions that leave the child only standard input, output and error:
// descriptors the caller opened without close-on-exec do not leak into it.
class SpawnFileActions {
  public:
    SpawnFileActions() {
        ::posix_spawn_file_actions_init(&actions_);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
    }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    ~SpawnFileActions() {
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    const posix_spawn_file_actions_t* get() const {
        return &actions_;
    }

  private:
    posix_spawn_file_actions_t actions_;
};

void Reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

namespace detail {

int StartResolvedProgram(std::string_view path, std::string program) {
    char* argv[] = {program.data(), nullptr};
    SpawnAttributes attributes;
    SpawnFileActions actions;
    pid_t child = 0;
    // posix_spawn reports a failed exec (no such file, not executable) here.
    int result =
        ::posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv, environ);
    if (result != 0) throw StartError(result, path);
    try {
        std::thread(Reap, child).detach();
    } catch (const std::system_error&) {
        // No thread for the reaper: wait in place rather than leave a zombie
        // behind; the program then runs to its end first.
        Reap(child);
    }
    return child;
}

}  // namespace detail

}  // namespace larkspan::platform
