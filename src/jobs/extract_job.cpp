#include "jobs/extract_job.h"

#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "cd/wav_file.h"
#include "encode/lame_enc.h"
#include "jobs/job_steps.h"
#include "jobs/output_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace korvala {

namespace {

constexpr int kFrameBytes = 2352;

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

int CountTicked(const ExtractInput& input) {
    int ticked = 0;
    for (int row = 0; row < input.RowCount(); ++row)
        ticked += input.RowTicked(row) ? 1 : 0;
    return ticked;
}

} // namespace

JobResult ExtractTracks(const ExtractInput& input, TrackTagWriter& tags, ProgressHost& progress,
                        const JobDevices& devices, TrackObserver* observer) {
    JobResult result;
    const int total = CountTicked(input);
    int done = 0;

    EncoderStream stream(devices.encoder);
    if (!stream.Open())
        return EndedByEncoder(devices.encoder, std::move(result));
    const uint32_t samplesPerChunk = stream.SamplesPerChunk();
    std::vector<uint8_t> output(stream.OutputBufferSize());
    std::vector<int16_t> piece(samplesPerChunk);

    progress.SetTotalRange(0, 100);
    progress.SetTotalPosition(0);
    const TrayLock lock(devices.control);

    // The rows are read again after every pump: a disc-change notice handled there refills the
    // list, unticked, and may change its length.
    for (int row = 0; row < input.RowCount(); ++row) {
        if (!input.RowTicked(row))
            continue;
        progress.Pump();
        if (row >= input.RowCount() || !input.RowTicked(row))
            continue;
        const std::optional<TTrackInfo> track = input.TrackRecord(row);
        if (!track)
            continue;

        const OutputFormat format = input.Format();
        const bool mp3 = format == OutputFormat::Mp3;
        QString error;
        std::unique_ptr<OutputFile> file =
            OutputFile::Create(mp3 ? input.Mp3Folder() : input.WavFolder(), input.RowCaption(row),
                               mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav"), error);
        if (!file) {
            result.status = JobStatus::Failed;
            result.message = QString::fromLatin1(kCannotCreateMessage) + QLatin1Char('\n') + error;
            return result;
        }
        TrackResult current{row, file->FinalPath(), track->Frames, 0, TrackOutcome::Failed};
        if (observer != nullptr)
            observer->TrackStarted(row, *track, file->FinalPath());
        // A failure of this track's file: nothing of it stays, finished files do.
        const auto fail = [&](JobResult&& r) {
            current.outcome = TrackOutcome::Failed;
            r.tracks.push_back(current);
            if (observer != nullptr)
                observer->TrackFinished(current);
            return std::move(r);
        };

        if (mp3 && input.UseID3v2() && !tags.WriteID3v2Tag(file->TempPath(), file->Title(), row)) {
            file->SetError(QStringLiteral("the ID3v2 tag could not be written"));
            return fail(EndedByWrite(*file, std::move(result)));
        }

        progress.SetCurrentText(file->FinalPath() + QStringLiteral("      "));
        ++done;
        progress.SetTotalText(QStringLiteral("%1/%2").arg(done).arg(total));

        const int frames = track->Frames;
        int framesLeft = frames;
        int nextLba = track->StartLBA;
        int framesPerRead = kFramesPerRead;
        int framesDone = 0;
        progress.SetCurrentRange(0, frames);
        progress.SetCurrentPosition(0);

        if (!mp3) {
            const auto header =
                WavHeaderBytes(static_cast<uint32_t>(std::max(frames, 0)) * kFrameBytes);
            if (!file->Append(header.data(), header.size()))
                return fail(EndedByWrite(*file, std::move(result)));
        }

        const int drive = input.Drive();
        bool skipped = false;
        uint64_t mp3Bytes = 0;
        while (framesLeft > 0) {
            progress.Pump();
            if (progress.StopRequested()) {
                current.outcome = TrackOutcome::Stopped;
                result.tracks.push_back(current);
                if (observer != nullptr)
                    observer->TrackFinished(current);
                result.status = JobStatus::Stopped;
                result.message = UnreadableSummary(result.tracks);
                return result;
            }
            if (progress.SkipRequested()) {
                progress.SetCurrentPosition(0);
                progress.ClearSkip();
                // The stream's half-made file is ended and dropped, so none of it reaches the
                // next file.
                uint32_t discarded = 0;
                if (mp3 && !devices.encoder.DeinitStream(output.data(), discarded))
                    return fail(EndedByEncoder(devices.encoder, std::move(result)));
                skipped = true;
                break;
            }

            const uint8_t* data = nullptr;
            const int asked = framesPerRead;
            int bytes = devices.reader.ReadAudio(drive, nextLba, asked, data);
            bytes = data == nullptr ? 0 : std::clamp(bytes, 0, asked * kFrameBytes);
            // Frames that never came, and frames secure reading delivered only as a best guess.
            current.unreadableFrames += asked - bytes / kFrameBytes;
            if (bytes > 0)
                current.unreadableFrames += devices.reader.LastReadUnconfirmedFrames();
            if (observer != nullptr)
                observer->AudioRead(nextLba, asked, data, static_cast<std::size_t>(bytes));

            nextLba += framesPerRead;
            framesLeft -= framesPerRead;
            framesDone += framesPerRead;
            progress.SetCurrentPosition(framesDone);
            progress.SetTotalPosition((framesDone * 100 / frames) / total +
                                      (done * 100 - 100) / total);
            if (framesLeft < kFramesPerRead)
                framesPerRead = framesLeft;

            if (!mp3) {
                if (!file->Append(data, static_cast<std::size_t>(bytes)))
                    return fail(EndedByWrite(*file, std::move(result)));
                continue;
            }
            const int pieceBytes = static_cast<int>(samplesPerChunk) * 2;
            for (int at = 0; at < bytes; at += pieceBytes) {
                const int size = std::min(pieceBytes, bytes - at);
                std::memcpy(piece.data(), data + at, static_cast<std::size_t>(size));
                progress.Pump();
                uint32_t produced = 0;
                if (!devices.encoder.EncodeChunk(static_cast<uint32_t>(size / 2), piece.data(),
                                                 output.data(), produced))
                    return fail(EndedByEncoder(devices.encoder, std::move(result)));
                mp3Bytes += produced;
                if (!file->Append(output.data(), produced))
                    return fail(EndedByWrite(*file, std::move(result)));
            }
        }

        if (skipped) {
            current.outcome = TrackOutcome::Skipped;
            current.unreadableFrames = 0;
            result.tracks.push_back(current);
            if (observer != nullptr)
                observer->TrackFinished(current);
            continue; // the temporary file goes with `file`
        }

        if (mp3) {
            uint32_t produced = 0;
            if (!devices.encoder.DeinitStream(output.data(), produced))
                return fail(EndedByEncoder(devices.encoder, std::move(result)));
            mp3Bytes += produced;
            if (!file->Append(output.data(), produced))
                return fail(EndedByWrite(*file, std::move(result)));
            if (!FinishMp3File(*file, devices.encoder, mp3Bytes > 0,
                               input.UseID3v1() ? &tags : nullptr, row))
                return fail(EndedByWrite(*file, std::move(result)));
        }
        if (!file->Commit())
            return fail(EndedByWrite(*file, std::move(result)));
        current.outcome = TrackOutcome::Written;
        result.tracks.push_back(current);
        if (observer != nullptr)
            observer->TrackFinished(current);
    }

    result.message = UnreadableSummary(result.tracks);
    result.status = result.message.isEmpty() ? JobStatus::Succeeded : JobStatus::Failed;
    return result;
}

} // namespace korvala
