#pragma once

#include "jobs/job_interfaces.h"

#include <chrono>
#include <ostream>
#include <string>

namespace korvala::cli {

// A job's progress on standard error. On a terminal, one bar redrawn in place and a line for
// each finished file; otherwise (a pipe, a log file) plain lines: one when a file starts and
// one when it ends. Ctrl+C (StopSignal) is the Stop button; there is no Skip.
class TerminalProgress final : public ProgressHost, public TrackObserver {
public:
    TerminalProgress(std::ostream& err, bool terminal);
    ~TerminalProgress() override;

    void SetCurrentText(const QString& text) override;
    void SetTotalText(const QString& text) override;
    void SetCurrentRange(int minimum, int maximum) override;
    void SetCurrentPosition(int position) override;
    void SetTotalRange(int minimum, int maximum) override;
    void SetTotalPosition(int position) override;
    void Pump() override;
    bool SkipRequested() const override { return false; }
    void ClearSkip() override {}
    bool StopRequested() const override { return stop_; }

    void TrackFinished(const TrackResult& result) override;

    // Ends the bar's line.
    void Finish();

private:
    void Draw(bool force);
    void ClearBar();
    int Percent(int position, int minimum, int maximum) const;

    std::ostream& err_;
    bool terminal_;
    bool stop_ = false;
    bool barShown_ = false;
    std::string file_;
    std::string count_;
    int currentMin_ = 0, currentMax_ = 0, currentPos_ = 0;
    int totalMin_ = 0, totalMax_ = 0, totalPos_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// Whether standard error is a terminal.
bool StderrIsTerminal();

} // namespace korvala::cli
