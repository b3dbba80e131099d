#pragma once

// The contract every long job keeps with its front end: built from an immutable request, run on
// a worker thread of its own, told to stop or skip from any thread, and reporting typed events.
// A job never shows anything and never waits on its front end: the front end decides how and on
// which thread the events reach the user (queued signals in the window, a printer in the CLI).

#include "jobs/job_interfaces.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

namespace korvala {

// The bars of a job: the current file and the whole job, each as done out of total. The job
// picks the units (frames, KiB, percent, files); a front end shows them as they come.
struct JobProgress {
    int index = 0; // the file the first pair belongs to (its place in the job); -1: none
    int64_t fileDone = 0;
    int64_t fileTotal = 0;
    int64_t totalDone = 0;
    int64_t totalTotal = 0;
};

// What a job tells its front end, on the job's threads. Several workers may report at once.
class JobObserver {
public:
    virtual ~JobObserver() = default;
    // File `index` of `count` has its output open; `file` is its final path.
    virtual void FileStarted(int index, int count, const QString& file) = 0;
    virtual void Progress(const JobProgress& progress) = 0;
    // A step that is not a file ("Asking the AccurateRip database...").
    virtual void Activity(const QString& /*text*/) {}
    virtual void FileFinished(const TrackResult& result) = 0;
    // The last event of a run.
    virtual void Finished(const JobResult& report) = 0;
};

// Stop and Skip as the job's threads and its reader see them. `ReaderAbort` is non-zero while a
// Stop or an unhandled Skip is pending, so a read under way can give up between two attempts.
class JobControl {
public:
    void RequestStop();
    void RequestSkip();
    bool StopRequested() const { return stop_.load(); }
    bool SkipPending() const { return skip_.load(); }
    // True once for each Skip; the reader may read again afterwards (unless stopped).
    bool TakeSkip();
    const std::atomic<int32_t>& ReaderAbort() const { return abort_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> skip_{false};
    std::atomic<int32_t> abort_{0};
};

// One run of one job. Start runs it on a worker thread; the destructor stops and joins it.
class Job {
public:
    virtual ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Once. `observer` must outlive the run.
    void Start(JobObserver& observer);
    // Any thread: every file in progress ends without a new file, nothing more starts.
    void Stop() { control_.RequestStop(); }
    // Any thread: the file in progress ends without a new file; the job goes on.
    void SkipCurrent() { control_.RequestSkip(); }
    // Until the run has ended (Finished has been told).
    void Wait();
    bool Running() const { return running_.load(); }

protected:
    Job() = default;
    // Runs on the worker thread; returns the report Finished is told.
    virtual JobResult Run(JobControl& control, JobObserver& observer) = 0;
    // Joins the worker; a subclass calls it first thing in its destructor, so Run never sees a
    // half-destroyed job.
    void Join();

private:
    JobControl control_;
    std::atomic<bool> running_{false};
    std::jthread worker_;
};

// Events of a job held for another thread: the CLI and the tests take them on their own
// thread with Drain. Progress events in a row collapse into the last one per file.
class JobEventQueue final : public JobObserver {
public:
    void FileStarted(int index, int count, const QString& file) override;
    void Progress(const JobProgress& progress) override;
    void Activity(const QString& text) override;
    void FileFinished(const TrackResult& result) override;
    void Finished(const JobResult& report) override;

    // Tells `to` of every event queued so far, in order; waits up to `wait` for a first one
    // (progress alone does not cut the wait short). True once Finished has been passed on.
    bool Drain(JobObserver& to, std::chrono::milliseconds wait);

private:
    struct Started {
        int index;
        int count;
        QString file;
    };
    struct Activity_ {
        QString text;
    };
    using Event = std::variant<Started, JobProgress, Activity_, TrackResult, JobResult>;
    void Push(Event&& event);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> events_;
};

// Runs `job` to its end on this thread's behalf, passing its events to `to` here; `poll` is
// called about every 20 ms (a place to look for Ctrl+C and call job.Stop()).
JobResult RunJob(Job& job, JobObserver& to, const std::function<void()>& poll = {});

// The processors this process may run on (taskset, a container's cpuset), at least one.
int UsableProcessors();

} // namespace korvala
