#pragma once

// The pre-emphasis mark of a track's file: a TXXX frame "PRE_EMPHASIS" = "1" in an MP3's
// ID3v2 tag (a FLAC file has the Vorbis comment of the same name), written when the audio in
// the file still carries the emphasis, so a player can take it out.

#include "jobs/pipeline.h"

#include <QByteArray>

namespace korvala {

// Appends the frame to `tag` (an ID3v2 header and its frames, without padding) and counts it in
// the header's size, when `setup` is of a track with pre-emphasis that is not de-emphasised.
void AppendEmphasisFrame(QByteArray& tag, const WriterSetup& setup);

} // namespace korvala
