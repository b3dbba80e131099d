#pragma once

namespace korvala::cli {

// Ctrl+C as the progress dialog's Stop: while an object lives, SIGINT (and SIGTERM) only set a
// flag that the job reads at its next step; the previous handlers come back afterwards.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    static bool Requested();
    // The signal that asked to stop (0 when none), for the exit status.
    static int Signal();
    // The exit status of a run the signal stopped, as a shell reports a process the signal
    // ended: 128 + the signal (130 for SIGINT, 143 for SIGTERM); 130 when none was caught.
    static int ExitStatus();
};

} // namespace korvala::cli
