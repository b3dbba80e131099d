/*
 * Converts WAV files on several worker threads while the calling thread reports the results in
 * file order. Each worker loops over Take, ConvertWavFile and Finish, and RunState holds the
 * queue, the results and the count of live workers under one mutex. Report runs on the calling
 * thread, drains finished results and polls the observer until the last worker has ended. A stop
 * is one atomic flag in the pool, which both RequestStop and Poll can set and which is not cleared
 * again.
 */
#include "jobs/conversion_pool.h"

#include "encode/lame_enc.h"
#include "jobs/output_file.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace korvala {

namespace {

// What a file's output is called, for telling two files that write the same one apart.
QString OutputKey(const WavConversion& task) {
    const QFileInfo folder(task.folder);
    // Resolving links makes two spellings of one folder give the same key. The canonical path is
    // empty for a folder that doesn't exist, so the cleaned path stands in.
    const QString canonical = folder.canonicalFilePath();
    return (canonical.isEmpty() ? QDir::cleanPath(task.folder) : canonical) + QLatin1Char('/') +
           OutputFileName(task.name, QStringLiteral(".mp3"), NAME_MAX);
}

// The state of one Run, shared by its workers and the calling thread.
class RunState {
public:
    RunState(const std::vector<WavConversion>& tasks, std::atomic<bool>& stop)
        : tasks_(tasks), results_(tasks.size()), stop_(stop) {
        keys_.reserve(tasks.size());
        for (const WavConversion& task : tasks)
            keys_.push_back(OutputKey(task));
    }

    // The next file to convert, once no earlier unfinished file writes the same output; nothing
    // when all are handed out or the run is stopped.
    std::optional<std::size_t> Take() {
        std::unique_lock lock(mutex_);
        if (stop_ || next_ == tasks_.size())
            return std::nullopt;
        // The index is claimed before the wait, so other workers can go on with later files
        // meanwhile. Waits look only at earlier files, so the lowest unfinished one is never held
        // up and the workers can't deadlock.
        const std::size_t index = next_++;
        changed_.wait(lock, [&] { return stop_ || !EarlierWritesSame(index); });
        if (stop_) {
            WavFileResult held;
            held.outcome = TrackOutcome::Stopped;
            // Report halts at the first empty slot below next_, so a claimed file needs a result
            // even when it was not converted.
            results_[index] = std::move(held);
            changed_.notify_all();
            return std::nullopt;
        }
        return index;
    }

    void Finish(std::size_t index, WavFileResult&& result) {
        const std::lock_guard lock(mutex_);
        results_[index] = std::move(result);
        changed_.notify_all();
    }

    void WorkerEnded() {
        const std::lock_guard lock(mutex_);
        --workers_;
        changed_.notify_all();
    }

    // On the calling thread: reports the results in order as they come, until every worker
    // has ended.
    std::vector<WavFileResult> Report(ConversionPoolObserver& observer) {
        std::vector<WavFileResult> reported;
        std::unique_lock lock(mutex_);
        for (;;) {
            // Taken before the drain: a worker is counted out only after its last Finish, so once
            // this is true the loop below finds every result in place.
            const bool ended = workers_ == 0;
            while (reported.size() < next_ && results_[reported.size()]) {
                const std::size_t index = reported.size();
                reported.push_back(*results_[index]);
                // The observer runs without the lock, so a slow callback doesn't keep workers from
                // taking or finishing files.
                lock.unlock();
                observer.FileFinished(index, reported.back());
                lock.lock();
            }
            if (ended)
                return reported;
            // Wakes on a change or after the interval, whichever is first, so Poll may also be
            // called sooner than the interval.
            changed_.wait_for(lock, std::chrono::milliseconds(ConversionPool::kPollIntervalMs));
            if (stop_) {
                // RequestStop may have come from outside: wake a file waiting for its turn.
                changed_.notify_all();
            } else {
                lock.unlock();
                const bool stop = observer.Poll();
                lock.lock();
                if (stop) {
                    stop_ = true;
                    changed_.notify_all();
                }
            }
        }
    }

    const WavConversion& Task(std::size_t index) const { return tasks_[index]; }
    bool Stopped() const { return stop_; }
    // Takes no lock, so it must be called before the workers start. With the count still 0, Report
    // would return at once.
    void SetWorkers(int count) { workers_ = count; }

private:
    bool EarlierWritesSame(std::size_t index) const {
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            // An empty result means unfinished. Any outcome, also a failure, lets the next file
            // with the same key go ahead.
            if (!results_[earlier] && keys_[earlier] == keys_[index])
                return true;
        }
        return false;
    }

    const std::vector<WavConversion>& tasks_;
    std::vector<QString> keys_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Files handed out so far; slots at or above this index are still empty.
    std::size_t next_ = 0;
    std::vector<std::optional<WavFileResult>> results_;
    int workers_ = 0;
    // The pool's own flag, so a RequestStop during Run is seen here.
    std::atomic<bool>& stop_;
};

// One file's progress on a worker: Stop is looked at after every read.
class WorkerProgress final : public ConversionProgress {
public:
    WorkerProgress(RunState& state, ConversionPoolObserver& observer, std::size_t index)
        : state_(state), observer_(observer), index_(index) {}

    void Started(const QString& output, uint64_t audioBytes) override {
        observer_.FileStarted(index_, output, audioBytes);
    }
    ConversionStep AfterRead() override {
        return state_.Stopped() ? ConversionStep::Stop : ConversionStep::Continue;
    }
    void BytesDone(uint64_t bytes) override { observer_.BytesDone(index_, bytes); }

private:
    RunState& state_;
    ConversionPoolObserver& observer_;
    std::size_t index_;
};

void Work(RunState& state, TLameEnc& encoder, TrackTagWriter& tags,
          ConversionPoolObserver& observer) {
    {
        // One stream serves all the files of this worker. The inner block destroys it before
        // WorkerEnded tells Report that the worker is through.
        ConversionStream stream(encoder);
        while (const std::optional<std::size_t> index = state.Take()) {
            WorkerProgress progress(state, observer, *index);
            state.Finish(*index, ConvertWavFile(stream, state.Task(*index), tags, progress));
        }
    }
    state.WorkerEnded();
}

} // namespace

ConversionPool::ConversionPool(std::vector<TLameEnc*> encoders) : encoders_(std::move(encoders)) {}

void ConversionPool::RequestStop() {
    // Notifies nobody: a worker waiting in Take is woken by Report after its next timed wait.
    stop_ = true;
}

std::vector<WavFileResult> ConversionPool::Run(const std::vector<WavConversion>& tasks,
                                               TrackTagWriter& tags,
                                               ConversionPoolObserver& observer) {
    RunState state(tasks, stop_);
    // With 4 encoders and 2 files, 2 workers start. With no files none do, and Report returns an
    // empty list.
    const std::size_t count = std::min(encoders_.size(), tasks.size());
    state.SetWorkers(static_cast<int>(count));
    std::vector<WavFileResult> results;
    {
        std::vector<std::jthread> workers;
        workers.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The lambda refers to state and the caller's objects, which is sound because the
            // threads are joined before Run returns.
            workers.emplace_back([&state, &tags, &observer, encoder = encoders_[i]] {
                Work(state, *encoder, tags, observer);
            });
        }
        results = state.Report(observer);
    } // the workers are joined here
    return results;
}

} // namespace korvala
