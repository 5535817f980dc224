#include "cli/progress_bar.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "cli/terminal_text.h"
#include "cli/termination_cleanup.h"
#include "cli/text_report.h"

namespace larkspan::cli {
namespace {

constexpr std::size_t kMostBarCells = 24;
constexpr std::size_t kFallbackWidth = 80;  // a terminal that tells no width
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::string_view kEraseLine = "\r\033[K";

// The terminal the signal clean-up erases the line on.
std::atomic<int> g_line_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Run by the signal handler: write(2) alone, which is async-signal-safe.
void EraseLineOnSignal() {
    const int fd = g_line_fd.load();
    if (fd >= 0) WriteAll(fd, kEraseLine);
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* terminal) : fd_(fileno(terminal)) {}

ProgressBar::~ProgressBar() {
    Finish();
}

bool ProgressBar::Wanted(std::FILE* stream, std::size_t projects, bool quiet) {
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::string_view(term) == "dumb";
    return !quiet && projects > 1 && !dumb && isatty(fileno(stream)) == 1;
}

std::string ProgressBar::Line(std::size_t done, std::size_t total, const std::string& current,
                              std::size_t width) {
    if (width < 2) return {};
    const std::size_t room = width - 1;  // the last column would wrap on some terminals
    const std::string counts = std::to_string(done) + "/" + std::to_string(total);
    std::string line;
    // The bar takes a quarter of a wide terminal; a narrow one shows counts only.
    const std::size_t cells = std::min(kMostBarCells, room / 4);
    if (cells >= 8 && total > 0) {
        const std::size_t filled = done * cells / total;
        line.append("[").append(filled, '#').append(cells - filled, '-').append("] ");
    }
    line += counts;
    if (line.size() > room) return counts.size() <= room ? counts : std::string();
    if (line.size() + 1 < room) {
        // A file name must not drive the terminal: control characters show as "?".
        line += " " + TailThatFits(PrintableLine(current), room - line.size() - 1);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

void ProgressBar::Update(std::size_t done, std::size_t total, const std::string& current) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_ < kRedrawInterval) return;
    last_ = now;
    std::size_t width = TerminalColumns(fd_);
    if (width == 0) width = kFallbackWidth;
    if (!drawn_) {
        g_line_fd.store(fd_);
        SetCleanupAction(CleanupSlot::kProgressLine, EraseLineOnSignal);
        drawn_ = true;
    }
    // One write: a signal between two would leave half a line.
    WriteAll(fd_, std::string(kEraseLine) + Line(done, total, current, width));
}

void ProgressBar::Finish() {
    if (!drawn_) return;
    SetCleanupAction(CleanupSlot::kProgressLine, nullptr);
    WriteAll(fd_, kEraseLine);
    drawn_ = false;
}

}  // namespace larkspan::cli
