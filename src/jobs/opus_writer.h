#pragma once

// Opus output through libopusenc: 16-bit PCM at the source's rate (resampled to 48 kHz by the
// library), free VBR around the bitrate asked, Vorbis comments from the track's tags and room
// after them for values known only after the last track.

#include "jobs/pipeline.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace korvala {

struct GainValues;

inline constexpr int kOpusMinBitrate = 64; // kbit/s
inline constexpr int kOpusMaxBitrate = 256;
inline constexpr int kOpusDefaultBitrate = 160;

// The Vorbis comments the file of `setup` carries: FLAC's, then what else the tags hold.
std::vector<std::pair<QString, QString>> OpusComments(const WriterSetup& setup);

// "REPLAYGAIN_<scope>_GAIN", "..._PEAK" and "R128_<scope>_GAIN": a Q7.8 gain towards -23 LUFS,
// relative to the header's output gain, which the writer leaves at 0.
std::vector<QByteArray> OpusGainComments(const char* scope, const GainValues& values);

// A writer of one Ogg Opus file for PCM of `channels` channels at `rate` Hz, 16 bits a sample.
// Nothing, with `reason`, when libopusenc refuses the settings.
std::unique_ptr<PcmWriter> OpenOpusWriter(std::unique_ptr<OutputFile> file,
                                          const WriterSetup& setup, int channels, uint32_t rate,
                                          QString& reason);

} // namespace korvala
