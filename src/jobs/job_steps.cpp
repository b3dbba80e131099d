/*
 * Closes an encoder stream when its owner leaves scope, but only if InitStream succeeded.
 */
#include "jobs/job_steps.h"

#include "encode/lame_enc.h"

namespace korvala {

EncoderStream::~EncoderStream() {
    if (open_)
        encoder_.CloseStream();
}

bool EncoderStream::Open() {
    open_ = encoder_.InitStream(samplesPerChunk_, outputBufferSize_);
    return open_;
}

} // namespace korvala
