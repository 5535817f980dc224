// What happened in a folder while a test ran, as the kernel reports it
// (inotify): how often a file was put in place by rename, which names were
// created. Shows that a change wrote a file once, or not at all.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace larkspan::testing {

class FolderEvents {
  public:
    explicit FolderEvents(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            throw std::runtime_error("cannot watch " + folder.string());
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;
    ~FolderEvents() { ::close(fd_); }

    struct Event {
        std::uint32_t mask;
        std::string name;
    };

    // The events since the last call.
    std::vector<Event> Take() {
        std::vector<Event> events;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return events;
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                events.push_back({event->mask, event->len > 0 ? event->name : ""});
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    // How often name was put in place by rename since the last call, and
    // the names created meanwhile.
    struct Summary {
        int replaced = 0;
        std::vector<std::string> created;
    };
    Summary TakeSummary(const std::string& name) {
        Summary summary;
        for (const Event& event : Take()) {
            if ((event.mask & IN_MOVED_TO) != 0 && event.name == name) ++summary.replaced;
            if ((event.mask & IN_CREATE) != 0) summary.created.push_back(event.name);
        }
        return summary;
    }

  private:
    int fd_;
};

}  // namespace larkspan::testing
