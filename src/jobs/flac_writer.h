#pragma once

// FLAC output through libFLAC: 16-bit stereo or mono PCM, Vorbis comments from the track's tags,
// a seek table every ten seconds and padding kept for values known only after the last track.

#include "jobs/pipeline.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace korvala {

inline constexpr int kFlacMinLevel = 0;
inline constexpr int kFlacMaxLevel = 8;
inline constexpr int kFlacDefaultLevel = 5;

// The Vorbis comments the file of `setup` carries, in the order they are written; a field left
// empty is left out.
std::vector<std::pair<QString, QString>> FlacComments(const WriterSetup& setup);

// A writer of one FLAC file for PCM of `channels` channels at `rate` Hz, 16 bits a sample.
// `setup.pcmBytes` sizes the seek table. Nothing, with `reason`, when libFLAC refuses the
// settings or the head cannot be written.
std::unique_ptr<PcmWriter> OpenFlacWriter(std::unique_ptr<OutputFile> file,
                                          const WriterSetup& setup, int channels, uint32_t rate,
                                          QString& reason);

} // namespace korvala
