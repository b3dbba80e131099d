/*
 * Runs a job on a worker thread and brings its events back to the caller's thread. Start launches
 * Run, the worker reports into a JobEventQueue, and RunJob drains that queue into the caller's
 * observer until the final report arrives. Stop and skip requests go the other way, through the
 * flags of JobControl.
 */
#include "jobs/job.h"

#include <algorithm>
#include <sched.h>

namespace korvala {

void JobControl::RequestStop() {
    stop_ = true;
    abort_ = 1;
}

void JobControl::RequestSkip() {
    skip_ = true;
    abort_ = 1;
}

bool JobControl::TakeSkip() {
    if (!skip_.exchange(false))
        return false;
    // Skip and stop raise the same abort flag. Taking a skip lowers it again, but with a stop
    // pending it stays 1.
    abort_ = stop_.load() ? 1 : 0;
    return true;
}

Job::~Job() {
    Join();
}

// This cancels the job, while Wait lets it run to its end. A second call is harmless, since a
// joined thread is no longer joinable.
void Job::Join() {
    control_.RequestStop();
    if (worker_.joinable())
        worker_.join();
}

void Job::Start(JobObserver& observer) {
    if (worker_.joinable())
        return;
    running_ = true;
    worker_ = std::jthread([this, &observer] {
        const JobResult report = Run(control_, observer);
        // Cleared before the report goes out, so running_ is already false when the observer gets
        // Finished.
        running_ = false;
        observer.Finished(report);
    });
}

void Job::Wait() {
    if (worker_.joinable())
        worker_.join();
}

void JobEventQueue::Push(Event&& event) {
    const std::lock_guard lock(mutex_);
    // A bar only needs its latest value: a run of progress for the same file keeps the last.
    if (const auto* progress = std::get_if<JobProgress>(&event); progress && !events_.empty()) {
        // Only the newest waiting event is replaced, so progress cannot move ahead of a file's
        // start or end. Two updates in a row for file 3 leave just the second.
        if (auto* last = std::get_if<JobProgress>(&events_.back());
            last != nullptr && last->index == progress->index) {
            *last = *progress;
            return;
        }
    }
    // Progress waits for the front end's next look (Drain's timeout): a wake-up per chunk
    // costs the encoding threads more than a bar gains from it.
    const bool progress = std::holds_alternative<JobProgress>(event);
    events_.push_back(std::move(event));
    if (!progress)
        changed_.notify_all();
}

void JobEventQueue::FileStarted(int index, int count, const QString& file) {
    Push(Started{index, count, file});
}
void JobEventQueue::Progress(const JobProgress& progress) {
    Push(progress);
}
void JobEventQueue::Activity(const QString& text) {
    Push(Activity_{text});
}
void JobEventQueue::FileFinished(const TrackResult& result) {
    Push(result);
}
void JobEventQueue::Finished(const JobResult& report) {
    Push(report);
}

bool JobEventQueue::Drain(JobObserver& to, std::chrono::milliseconds wait) {
    std::deque<Event> events;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [&] { return !events_.empty(); });
        // Taking the events out under the lock lets the observer run without it, so the worker can
        // push meanwhile.
        events.swap(events_);
    }
    bool finished = false;
    for (Event& event : events) {
        if (const auto* e = std::get_if<Started>(&event))
            to.FileStarted(e->index, e->count, e->file);
        else if (const auto* p = std::get_if<JobProgress>(&event))
            to.Progress(*p);
        else if (const auto* a = std::get_if<Activity_>(&event))
            to.Activity(a->text);
        else if (const auto* r = std::get_if<TrackResult>(&event))
            to.FileFinished(*r);
        else if (const auto* report = std::get_if<JobResult>(&event)) {
            to.Finished(*report);
            finished = true;
        }
    }
    return finished;
}

namespace {

// Passes events on and keeps the report.
class KeepReport final : public JobObserver {
public:
    explicit KeepReport(JobObserver& to) : to_(to) {}
    void FileStarted(int index, int count, const QString& file) override {
        to_.FileStarted(index, count, file);
    }
    void Progress(const JobProgress& progress) override { to_.Progress(progress); }
    void Activity(const QString& text) override { to_.Activity(text); }
    void FileFinished(const TrackResult& result) override { to_.FileFinished(result); }
    void Finished(const JobResult& report) override {
        report_ = report;
        to_.Finished(report);
    }
    JobResult report_;

private:
    JobObserver& to_;
};

} // namespace

JobResult RunJob(Job& job, JobObserver& to, const std::function<void()>& poll) {
    JobEventQueue queue;
    KeepReport keep(to);
    job.Start(queue);
    while (!queue.Drain(keep, std::chrono::milliseconds(20))) {
        if (poll)
            poll();
    }
    // The report can be drained while the worker is still inside Push; joining here keeps `queue`
    // alive until it has left.
    job.Wait();
    return keep.report_;
}

int UsableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Counts the processors the calling thread may run on: bound to 2 of 16, it gets 2. If that
    // call fails, hardware_concurrency stands in; it may return 0, hence the minimum of 1.
    const unsigned cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0
                               ? static_cast<unsigned>(CPU_COUNT(&allowed))
                               : std::thread::hardware_concurrency();
    return static_cast<int>(std::max(cores, 1U));
}

} // namespace korvala
