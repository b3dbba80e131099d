#include "jobs/extract_job.h"

#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "encode/lame_enc.h"

namespace korvala {

namespace {

constexpr WavFormat kCdAudio{2, 44100, 16, 4, 0, 0};

// The tray stays locked from the job's start to every way out of it.
class TrayLock {
public:
    explicit TrayLock(TCDControl& control) : control_(control) { control_.LockMedia(); }
    ~TrayLock() { control_.UnlockMedia(); }
    TrayLock(const TrayLock&) = delete;
    TrayLock& operator=(const TrayLock&) = delete;

private:
    TCDControl& control_;
};

// The reader gives up a read between two attempts while a Stop or Skip is pending.
class ReaderAbort {
public:
    ReaderAbort(TCDRip& reader, const JobControl& control) : reader_(reader) {
        reader_.SetAbortFlag(&control.ReaderAbort());
    }
    ~ReaderAbort() { reader_.SetAbortFlag(nullptr); }
    ReaderAbort(const ReaderAbort&) = delete;
    ReaderAbort& operator=(const ReaderAbort&) = delete;

private:
    TCDRip& reader_;
};

} // namespace

JobResult ExtractTracks(const ExtractRequest& request, const JobDevices& devices,
                        JobControl& control, JobObserver& observer, TrackObserver* tracks) {
    JobResult result;
    const int total = static_cast<int>(request.tracks.size());
    const bool mp3 = request.format == OutputFormat::Mp3;
    std::optional<ConversionStream> stream;
    if (mp3)
        stream.emplace(devices.encoder);
    const TrayLock lock(devices.control);
    const ReaderAbort abort(devices.reader, control);
    // Sized before a short first track could size it smaller than later reads.
    devices.reader.ReserveFrames(kFramesPerRead);

    for (int i = 0; i < total; ++i) {
        const ExtractTrack& track = request.tracks[static_cast<std::size_t>(i)];
        if (control.StopRequested()) {
            result.status = JobStatus::Stopped;
            result.message = UnreadableSummary(result.tracks);
            return result;
        }
        control.TakeSkip(); // a Skip between two files skips nothing
        if (mp3 && !stream->Prepare(kCdAudio)) {
            result.status = JobStatus::EncoderFailed;
            result.message = devices.encoder.LastFailure().message;
            return result;
        }

        WriterSpec spec;
        spec.folder = mp3 ? request.mp3Folder : request.wavFolder;
        spec.name = track.name;
        spec.format = request.format;
        spec.useID3v2 = request.useID3v2;
        spec.useID3v1 = request.useID3v1;
        spec.tags = track.tags;
        spec.pcmBytes = static_cast<uint64_t>(std::max(track.frames, 0)) * kCdFrameBytes;
        QString reason;
        std::unique_ptr<PcmWriter> writer = OpenWriter(spec, mp3 ? &*stream : nullptr, reason);
        if (!writer) {
            result.status = JobStatus::Failed;
            result.message = reason;
            return result;
        }

        TrackResult current;
        current.index = i;
        current.row = track.row;
        current.file = writer->FinalPath();
        current.frames = track.frames;
        observer.FileStarted(i, total, current.file);
        if (tracks != nullptr) {
            TTrackInfo info{};
            FillTrackInfo(info, track.number, track.startLba, track.frames);
            tracks->TrackStarted(track.row, info, current.file);
        }
        const auto progress = [&](int64_t framesDone) {
            const int64_t frames = std::max(track.frames, 1);
            observer.Progress({i, framesDone, track.frames,
                               (framesDone * 100 / frames) / total + (i * 100) / total, 100});
        };
        progress(0);

        CdTrackSource source(devices.reader, request.drive, track.startLba, track.frames, tracks);
        const PipelineEnd end = RunPipeline(source, *writer, control, progress);
        current.unreadableFrames = source.UnreadableFrames();
        const auto finish = [&](TrackOutcome outcome) {
            current.outcome = outcome;
            if (outcome == TrackOutcome::Skipped)
                current.unreadableFrames = 0;
            result.tracks.push_back(current);
            if (tracks != nullptr)
                tracks->TrackFinished(current);
            observer.FileFinished(current);
        };
        switch (end) {
        case PipelineEnd::Written:
            finish(TrackOutcome::Written);
            continue;
        case PipelineEnd::Skipped:
            finish(TrackOutcome::Skipped);
            continue;
        case PipelineEnd::Stopped:
            finish(TrackOutcome::Stopped);
            result.status = JobStatus::Stopped;
            result.message = UnreadableSummary(result.tracks);
            return result;
        case PipelineEnd::SourceFailed:
            current.reason = QString::fromLatin1(kDiscRemovedMessage);
            finish(TrackOutcome::Failed);
            result.status = JobStatus::Failed;
            result.message = current.reason;
            return result;
        case PipelineEnd::WriterFailed:
            current.reason = writer->Reason();
            finish(TrackOutcome::Failed);
            result.status = writer->failure() == PcmWriter::Failure::Encoder
                                ? JobStatus::EncoderFailed
                                : JobStatus::Failed;
            result.message = current.reason;
            return result;
        }
    }

    result.message = UnreadableSummary(result.tracks);
    result.status = result.message.isEmpty() ? JobStatus::Succeeded : JobStatus::Failed;
    return result;
}

JobResult ExtractJob::Run(JobControl& control, JobObserver& observer) {
    return request_.exact ? ExtractTracksExactly(request_, devices_, control, observer)
                          : ExtractTracks(request_, devices_, control, observer);
}

} // namespace korvala
