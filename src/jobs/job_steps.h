#pragma once

// Pieces both jobs share: the encoder stream of a job, the end of an MP3 file and the texts
// of their failures.

#include "jobs/job_interfaces.h"

#include <cstdint>

namespace korvala {

class OutputFile;
class TLameEnc;

// One encoder stream for a whole job, closed on every way out.
class EncoderStream {
public:
    explicit EncoderStream(TLameEnc& encoder) : encoder_(encoder) {}
    ~EncoderStream();
    EncoderStream(const EncoderStream&) = delete;
    EncoderStream& operator=(const EncoderStream&) = delete;

    // InitStream; false with the encoder's LastFailure() set.
    bool Open();
    uint32_t SamplesPerChunk() const { return samplesPerChunk_; }
    uint32_t OutputBufferSize() const { return outputBufferSize_; }

private:
    TLameEnc& encoder_;
    bool open_ = false;
    uint32_t samplesPerChunk_ = 0;
    uint32_t outputBufferSize_ = 0;
};

// After the file's last encoded bytes: the Info frame (when the encoder reserved one and the
// file has audio), then the ID3v1 tag when `v1Tags` is given. False with the file's Error() set.
bool FinishMp3File(OutputFile& file, TLameEnc& encoder, bool hasAudio, TrackTagWriter* v1Tags,
                   int trackIndex);

// `result` ended by the encoder's last failure.
JobResult EndedByEncoder(const TLameEnc& encoder, JobResult&& result);
// `result` ended by a write that did not reach `file`: its final name and the reason.
JobResult EndedByWrite(const OutputFile& file, JobResult&& result);
// One line per written track that misses audio the drive could not deliver; empty when none.
QString UnreadableSummary(const std::vector<TrackResult>& tracks);

} // namespace korvala
