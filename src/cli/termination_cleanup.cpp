#include "cli/termination_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <vector>

namespace larkspan::cli {
namespace {

constexpr auto kSlots = static_cast<std::size_t>(CleanupSlot::kCount);

std::array<std::atomic<CleanupAction>, kSlots> g_actions{};
static_assert(std::atomic<CleanupAction>::is_always_lock_free);

extern "C" void RunCleanupAndEnd(int signal_number) {
    for (std::atomic<CleanupAction>& slot : g_actions) {
        // Each action runs once, even when two signals arrive together.
        if (CleanupAction action = slot.exchange(nullptr)) action();
    }
    // The signal is blocked while its handler runs: raised again with the
    // default action, it ends the process as soon as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);
}

// The signals whose default action ends the process (SIGKILL and SIGSTOP
// cannot be caught; SIGXFSZ is ignored instead).
std::vector<int> TerminatingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGIO
    signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) signals.push_back(n);
#endif
    return signals;
}

bool HasDefaultAction(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 &&
           (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

}  // namespace

void SetCleanupAction(CleanupSlot slot, CleanupAction action) {
    g_actions[static_cast<std::size_t>(slot)].store(action);
}

void InstallTerminationCleanup() {
    for (int signal_number : TerminatingSignals()) {
        if (!HasDefaultAction(signal_number)) continue;
        struct sigaction action {};
        action.sa_handler = RunCleanupAndEnd;
        sigfillset(&action.sa_mask);  // no second handler in the middle of the first
        sigaction(signal_number, &action, nullptr);
    }
    if (HasDefaultAction(SIGXFSZ)) std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace larkspan::cli
