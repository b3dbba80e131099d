#include "jobs/job_steps.h"

#include "encode/lame_enc.h"
#include "jobs/output_file.h"

namespace korvala {

EncoderStream::~EncoderStream() {
    if (open_)
        encoder_.CloseStream();
}

bool EncoderStream::Open() {
    open_ = encoder_.InitStream(samplesPerChunk_, outputBufferSize_);
    return open_;
}

bool FinishMp3File(OutputFile& file, TLameEnc& encoder, bool hasAudio, TrackTagWriter* v1Tags,
                   int trackIndex) {
    if (hasAudio && encoder.config().bWriteVBRHeader != 0 && !file.WriteInfoFrame(encoder))
        return false;
    if (v1Tags != nullptr && !v1Tags->WriteID3v1Tag(file.TempPath(), file.Title(), trackIndex)) {
        file.SetError(QStringLiteral("the ID3v1 tag could not be written"));
        return false;
    }
    return true;
}

JobResult EndedByEncoder(const TLameEnc& encoder, JobResult&& result) {
    result.status = JobStatus::EncoderFailed;
    result.message = encoder.LastFailure().message;
    return std::move(result);
}

JobResult EndedByWrite(const OutputFile& file, JobResult&& result) {
    result.status = JobStatus::Failed;
    result.message =
        QStringLiteral("Can't write the file %1\n%2").arg(file.FinalPath(), file.Error());
    return std::move(result);
}

QString UnreadableSummary(const std::vector<TrackResult>& tracks) {
    QString lines;
    for (const TrackResult& track : tracks) {
        if (track.outcome != TrackOutcome::Written || track.unreadableFrames == 0)
            continue;
        lines += QStringLiteral("\n%1: %2 unreadable frame%3")
                     .arg(track.file)
                     .arg(track.unreadableFrames)
                     .arg(track.unreadableFrames == 1 ? "" : "s");
    }
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Some audio could not be read from the disc; these files miss it:") +
           lines;
}

} // namespace korvala
