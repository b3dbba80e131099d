#include "cli/stop_signal.h"

#include <atomic>
#include <csignal>

namespace korvala::cli {

namespace {

// Atomic rather than volatile: the handler may run on any thread of the process, not only on
// the one that reads the flag.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler must not take a lock");
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};

void OnSignal(int signal) {
    g_signal = signal;
}

} // namespace

StopSignal::StopSignal() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a write the signal interrupts must not read as a failed write.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
}

StopSignal::~StopSignal() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

bool StopSignal::Requested() {
    return g_signal != 0;
}

int StopSignal::Signal() {
    return g_signal;
}

int StopSignal::ExitStatus() {
    const int signal = g_signal;
    return 128 + (signal != 0 ? signal : SIGINT);
}

} // namespace korvala::cli
