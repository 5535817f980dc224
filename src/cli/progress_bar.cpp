#include "cli/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace larkspan::cli {
namespace {

constexpr std::size_t kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(80);

// The tail of text in at most width characters of UTF-8.
std::string Tail(const std::string& text, std::size_t width) {
    if (width < 4) return {};
    std::size_t characters = 0;
    for (std::size_t i = text.size(); i > 0; --i) {
        if ((static_cast<unsigned char>(text[i - 1]) & 0xC0u) == 0x80u) continue;
        if (++characters > width) return "..." + text.substr(i);
    }
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* terminal) : terminal_(terminal) {
    winsize size{};
    if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) width_ = size.ws_col;
}

bool ProgressBar::Wanted(std::FILE* stream, std::size_t projects, bool quiet) {
    return !quiet && projects > 1 && isatty(fileno(stream)) == 1;
}

void ProgressBar::Update(std::size_t done, std::size_t total, const std::string& current) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_ < kRedrawInterval) return;
    last_ = now;
    const std::size_t filled = total == 0 ? 0 : done * kBarWidth / total;
    std::string line = "[";
    line.append(filled, '#').append(kBarWidth - filled, '-').append("] ");
    line.append(std::to_string(done)).append("/").append(std::to_string(total)).append(" ");
    const std::size_t room = width_ > line.size() + 4 ? width_ - line.size() - 1 : 0;
    // A file name must not drive the terminal: control characters show as "?".
    for (char c : Tail(current, room))
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    std::fprintf(terminal_, "\r\033[K%s", line.c_str());
    std::fflush(terminal_);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (!drawn_) return;
    std::fprintf(terminal_, "\r\033[K");
    std::fflush(terminal_);
    drawn_ = false;
}

}  // namespace larkspan::cli
