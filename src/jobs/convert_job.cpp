/*
 * Converts the request's files on several threads, with one RunState as the state they share. A
 * worker loops through Take, which hands out the next index, ConvertOne, which opens source and
 * writer and runs the pipeline between them, and Finish, which stores the outcome and passes
 * finished ones to the observer in file order. Report turns the stored outcomes into the job's
 * result and runs after the workers have been joined. A Stop from outside and a failure that ends
 * the job leave by the same way, through Ended.
 */
#include "jobs/convert_job.h"

#include "encode/encoder_setup.h"
#include "encode/lame_enc.h"
#include "jobs/flac_source.h"
#include "jobs/output_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>

namespace korvala {

namespace {

// Input fails the one file. Output and Encoder can end the whole run, see Finish. A skipped or
// stopped file keeps None.
enum class Failure { None, Input, Output, Encoder };

struct FileOutcome {
    TrackResult result;
    Failure failure = Failure::None;
};

// What a file's output is called, for telling two files that write the same one apart.
QString OutputKey(const QString& folder, const QString& name, OutputFormat format) {
    // Symbolic links are resolved because ConvertOne compares this key with the canonical path of
    // the input. A folder that does not exist has no canonical path, so its cleaned path is used
    // instead.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical) + QLatin1Char('/') +
           OutputFileName(name, OutputExtension(format), NAME_MAX);
}

// The state of one run, shared by its workers.
class RunState {
public:
    RunState(const ConvertRequest& request, JobControl& control, JobObserver& observer)
        : request_(request), control_(control), observer_(observer),
          results_(request.files.size()) {
        for (const ConvertFile& file : request.files)
            keys_.push_back(OutputKey(request.folder, file.name, request.format));
    }

    // The next file to convert, once no earlier unfinished file writes the same output; nothing
    // when all are handed out or the run is stopped.
    std::optional<std::size_t> Take() {
        std::unique_lock lock(mutex_);
        if (Ended() || next_ == results_.size())
            return std::nullopt;
        // The index is claimed before the wait, so other workers go on with later files meanwhile.
        // If files 0 and 1 are both named "x", the worker holding 1 waits here until results_[0]
        // is filled. A wait looks at lower indices alone, so the lowest unfinished file does not
        // wait and workers cannot block each other in a ring.
        const std::size_t index = next_++;
        // A Stop comes without a notice: look again now and then.
        while (!Ended() && EarlierWritesSame(index))
            changed_.wait_for(lock, std::chrono::milliseconds(20));
        if (Ended()) {
            // Held back by the Stop: reported so the files stay in order, never written.
            FileOutcome held;
            held.result.index = static_cast<int>(index);
            held.result.row = static_cast<int>(index);
            held.result.source = request_.files[index].input;
            held.result.outcome = TrackOutcome::Stopped;
            // Finish locks mutex_ itself, and a std::mutex cannot be locked twice by one thread.
            // Without a result for this index the loop in Finish would halt at the gap, and later
            // files that did end would go unreported.
            lock.unlock();
            Finish(index, std::move(held));
            return std::nullopt;
        }
        return index;
    }

    // Called by the workers in whatever order their files end. With three files, if index 1 ends
    // first it is stored and the loop returns at the empty slot 0. When 0 ends, its worker reports
    // 0, then 1, and returns at the empty slot 2.
    void Finish(std::size_t index, FileOutcome&& outcome) {
        {
            const std::lock_guard lock(mutex_);
            // The first such failure is kept, since its text becomes the report's message; a later
            // one is stored as that file's result and nothing more. The copy into ender_ has to
            // come before the outcome is moved into its slot.
            if (request_.endOnOutputFailure && !ended_ &&
                (outcome.failure == Failure::Output || outcome.failure == Failure::Encoder)) {
                ended_ = true;
                ender_ = outcome;
                control_.RequestStop(); // the other workers' files end too
            }
            results_[index] = std::move(outcome);
            changed_.notify_all();
        }
        // Results go out in file order; the worker that fills the gap tells the ones after it.
        const std::lock_guard order(reportMutex_);
        for (;;) {
            FileOutcome ready;
            int64_t reported = 0;
            {
                // Held just long enough to copy the result out. The observer is called without
                // mutex_, so slow drawing does not hold up Take, while reportMutex_ keeps the
                // reports in order.
                const std::lock_guard lock(mutex_);
                if (reported_ == results_.size() || !results_[reported_])
                    return;
                ready = *results_[reported_];
                reported = static_cast<int64_t>(++reported_);
            }
            observer_.FileFinished(ready.result);
            observer_.Progress({-1, 0, 0, reported, static_cast<int64_t>(results_.size())});
        }
    }

    // Bars: the file's KiB, and the files reported so far.
    void Progress(std::size_t index, int64_t done, int64_t total) {
        observer_.Progress({static_cast<int>(index), done, total, Reported(),
                            static_cast<int64_t>(results_.size())});
    }

    // Takes mutex_, so neither this nor Progress may be called with it held.
    int64_t Reported() {
        const std::lock_guard lock(mutex_);
        return static_cast<int64_t>(reported_);
    }

    JobResult Report() {
        const std::lock_guard lock(mutex_);
        JobResult report;
        QString unconverted;
        for (std::size_t i = 0; i < reported_; ++i) {
            // Slots below reported_ are filled: Finish raises the count only after it has found
            // the slot set.
            const FileOutcome& outcome = *results_[i];
            report.tracks.push_back(outcome.result);
            if (outcome.failure == Failure::Input)
                unconverted +=
                    QStringLiteral("\n%1: %2").arg(outcome.result.source, outcome.result.reason);
        }
        const QString summary = unconverted.isEmpty()
                                    ? QString()
                                    : QCoreApplication::translate(
                                          "ConvertJob", "These WAV files could not be converted:") +
                                          unconverted;
        if (ended_) {
            const FileOutcome& last = *ender_;
            report.status =
                last.failure == Failure::Encoder ? JobStatus::EncoderFailed : JobStatus::Failed;
            report.message = last.result.reason;
            // After an output failure the user also gets the list of inputs that failed before it;
            // after an encoder failure the reason stands alone.
            if (last.failure == Failure::Output && !summary.isEmpty())
                report.message += QStringLiteral("\n\n") + summary;
            return report;
        }
        // A Stop that comes after the last file has ended changes nothing: three files written and
        // reported still give Succeeded. It counts when a file was left unreported or ended as
        // Stopped.
        const bool stopped = control_.StopRequested() &&
                             (reported_ < results_.size() ||
                              std::any_of(report.tracks.begin(), report.tracks.end(), [](auto& t) {
                                  return t.outcome == TrackOutcome::Stopped;
                              }));
        report.message = summary;
        if (stopped)
            report.status = JobStatus::Stopped;
        else
            report.status =
                summary.isEmpty() &&
                        std::none_of(report.tracks.begin(), report.tracks.end(),
                                     [](auto& t) { return t.outcome == TrackOutcome::Failed; })
                    ? JobStatus::Succeeded
                    : JobStatus::Failed;
        return report;
    }

    const ConvertRequest& request() const { return request_; }
    JobControl& control() { return control_; }
    JobObserver& observer() { return observer_; }
    // ended_ is a plain bool, so this is called with mutex_ held.
    bool Ended() const { return control_.StopRequested() || ended_; }

private:
    // Needs mutex_ held. A slot is filled however its file ended, so an earlier file that failed
    // releases the later one as well.
    bool EarlierWritesSame(std::size_t index) const {
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (!results_[earlier] && keys_[earlier] == keys_[index])
                return true;
        }
        return false;
    }

    const ConvertRequest& request_;
    JobControl& control_;
    JobObserver& observer_;
    // Parallel to request_.files, as results_ is: one index serves all three.
    std::vector<QString> keys_;
    // Guards next_, reported_, results_, ended_ and ender_.
    std::mutex mutex_;
    // Keeps reports to one worker at a time. Where both mutexes are held this one is taken first;
    // Finish releases mutex_ before locking it, and the reverse order could deadlock.
    std::mutex reportMutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    // Length of the run of results from the front already taken for reporting, not the number of
    // files finished.
    std::size_t reported_ = 0;
    std::vector<std::optional<FileOutcome>> results_;
    bool ended_ = false;
    std::optional<FileOutcome> ender_;
};

// Runs on a worker thread without RunState's locks. An input that does not exist has an empty
// canonical path, which matches no output key, so it passes the first check and is left to
// OpenConvertInput.
FileOutcome ConvertOne(RunState& state, ConversionStream& stream, std::size_t index) {
    const ConvertRequest& request = state.request();
    const ConvertFile& file = request.files[index];
    FileOutcome outcome;
    TrackResult& result = outcome.result;
    result.index = static_cast<int>(index);
    result.row = static_cast<int>(index);
    result.source = file.input;
    const auto fail = [&](Failure failure, const QString& reason) {
        outcome.failure = failure;
        result.outcome = TrackOutcome::Failed;
        result.reason = reason;
        return outcome;
    };

    // A FLAC file made again in its own folder: the new file would replace the one being read.
    if (OutputKey(request.folder, file.name, request.format) ==
        QFileInfo(file.input).canonicalFilePath())
        return fail(Failure::Input, QCoreApplication::translate(
                                        "ConvertJob", "the output would replace the file itself"));
    QString reason;
    WavFormat format;
    std::unique_ptr<PcmSource> source = OpenConvertInput(file.input, format, reason);
    if (!source)
        return fail(Failure::Input, reason);
    const bool mp3 = request.format == OutputFormat::Mp3;
    // The MP3 stream has to be prepared for this file's format before its chunk size is used below
    // and before the writer is given the stream.
    if (mp3 && !stream.Prepare(format))
        return fail(Failure::Encoder, stream.encoder().LastFailure().message);
    // One read then gives one encoder chunk. The cast yields null for a source of another kind,
    // which keeps its own piece size.
    if (auto* wav = dynamic_cast<WavFileSource*>(source.get()); wav != nullptr && mp3)
        wav->SetPieceBytes(stream.ChunkBytes());

    WriterSetup setup;
    setup.folder = request.folder;
    setup.name = file.name;
    setup.format = request.format;
    setup.flacLevel = request.flacLevel;
    setup.opusBitrate = request.opusBitrate;
    setup.channels = format.channels;
    setup.sampleRate = format.sampleRate;
    setup.pcmBytes = format.dataLength;
    setup.useID3v2 = request.useID3v2;
    setup.useID3v1 = request.useID3v1;
    setup.tags = {request.fields, file.name, -1};
    std::unique_ptr<PcmWriter> writer = OpenWriter(setup, &stream, reason);
    if (!writer)
        return fail(Failure::Output, reason);
    result.file = writer->FinalPath();
    JobObserver& observer = state.observer();
    observer.FileStarted(static_cast<int>(index), static_cast<int>(request.files.size()),
                         result.file);
    const int64_t total = source->UnitsTotal();
    state.Progress(index, 0, total);

    // A Stop ends every worker's file; a Skip is for the file shown, which a single worker has.
    switch (RunPipeline(*source, *writer, state.control(),
                        [&](int64_t done) { state.Progress(index, done, total); })) {
    case PipelineEnd::Written:
        result.outcome = TrackOutcome::Written;
        return outcome;
    case PipelineEnd::Skipped:
        result.outcome = TrackOutcome::Skipped;
        return outcome;
    case PipelineEnd::Stopped:
        stream.Reset();
        result.outcome = TrackOutcome::Stopped;
        return outcome;
    case PipelineEnd::SourceFailed:
        // The stream belongs to the worker and not to the file, so it is reset before the worker
        // takes its next one.
        stream.Reset();
        return fail(Failure::Input, source->Error());
    case PipelineEnd::WriterFailed:
        break;
    }
    // The distinction reaches the user: Report gives EncoderFailed for the one and Failed for the
    // other when the job ends on it.
    return fail(writer->failure() == PcmWriter::Failure::Encoder ? Failure::Encoder
                                                                 : Failure::Output,
                writer->Reason());
}

} // namespace

JobResult ConvertJob::Run(JobControl& control, JobObserver& observer) {
    // Left by a run of ours that was killed: nobody else ever clears them.
    RemoveStaleTemporaryFiles(request_.folder);
    RunState state(request_, control, observer);
    // Four encoders and two files give two workers. With no files there are none, and Report gives
    // Succeeded with no tracks.
    const std::size_t count = std::min(encoders_.size(), request_.files.size());
    {
        // Declared after state and in a scope of its own: destroying the jthreads joins them, so
        // state outlives its users and Report sees the final results.
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < count; ++i) {
            workers.emplace_back([&state, encoder = encoders_[i]] {
                ConfigureFreshEncoder(state.request().mp3, *encoder); // not what it had
                ConversionStream stream(*encoder);
                while (const std::optional<std::size_t> index = state.Take())
                    state.Finish(*index, ConvertOne(state, stream, *index));
            });
        }
    } // joined here
    return state.Report();
}

} // namespace korvala
