#include "cli/stop_signal.h"

#include <csignal>

namespace korvala::cli {

namespace {

volatile std::sig_atomic_t g_signal = 0;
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

} // namespace korvala::cli
