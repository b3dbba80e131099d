#pragma once

#include "jobs/job.h"

#include <chrono>
#include <map>
#include <ostream>
#include <string>

namespace korvala::cli {

// What became of one file, as the CLI prints it: "written: /out/a.mp3", "failed: a.wav: why".
std::string OutcomeText(const TrackResult& result);

// A job's events on a terminal, for rip and convert alike. On a terminal, one bar redrawn in
// place and a line for each finished file; otherwise (a pipe, a log file) plain lines: one when
// a file starts and one when it ends. Each written file's path also goes to `out` as it ends.
// Told on the CLI's own thread (RunJob), never on the job's.
class TerminalProgress final : public JobObserver {
public:
    TerminalProgress(std::ostream& err, std::ostream& out, bool terminal, int files);
    ~TerminalProgress() override;

    void FileStarted(int index, int count, const QString& file) override;
    void Progress(const JobProgress& progress) override;
    void FileFinished(const TrackResult& result) override;
    void Finished(const JobResult& report) override;

    int Failed() const { return failed_; }

private:
    std::string Count(int index) const;
    void Draw(bool force);
    void ClearBar();

    std::ostream& err_;
    std::ostream& out_;
    bool terminal_;
    int files_;
    int finished_ = 0;
    int failed_ = 0;
    bool barShown_ = false;
    struct Running {
        std::string name;
        int64_t done = 0;
        int64_t total = 0;
    };
    std::map<int, Running> running_; // started, not yet finished
    int latest_ = -1;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// Whether standard error is a terminal.
bool StderrIsTerminal();

} // namespace korvala::cli
