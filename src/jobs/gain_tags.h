#pragma once

// ReplayGain values in the files: the track's written with the file, the album's patched in
// afterwards into room the writer kept for them. An album patch is staged where readers see only
// padding and made visible by one small write, so a crash leaves the file with or without the
// album values, never half of them.

#include "encode/replay_gain.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace korvala {

// Bytes of padding an MP3's ID3v2 tag keeps for the track's and the album's values.
inline constexpr uint32_t kId3GainRoom = 512;

// Where a finished file keeps room for the album's values.
struct AlbumGainSlot {
    enum class Kind { Flac, Id3v2, Opus };
    Kind kind = Kind::Flac;
    QString path;
    // FLAC: the header of the PADDING block before the VORBIS_COMMENT block (the last block).
    // ID3v2: the first byte of the tag's padding. Opus: unused; the room is the OpusTags
    // packet's padding.
    uint64_t offset = 0;
    uint32_t room = 0;   // the padding's length
    QByteArray comments; // FLAC: the body of the VORBIS_COMMENT block after the padding
};

// An ID3v2.3 TXXX frame, text in ISO-8859-1.
QByteArray Id3TxxxFrame(const QByteArray& description, const QByteArray& value);
// The TXXX frames of one pair of values: "REPLAYGAIN_<scope>_GAIN" and "..._PEAK".
QByteArray Id3GainFrames(const char* scope, const GainValues& values);

// A VORBIS_COMMENT block body with `name=value` pairs appended.
QByteArray WithComments(const QByteArray& body, const std::vector<QByteArray>& comments);
// The Vorbis comments of one pair of values.
std::vector<QByteArray> GainComments(const char* scope, const GainValues& values);

// Rewrites a FLAC file's trailing [PADDING][VORBIS_COMMENT] blocks (written by the FLAC writer)
// so the comments carry `track`, the padding giving up the room. `fd` is the file being written,
// open for reading and writing; `finalPath` what it will be called. Nothing when the blocks are
// not there, the values do not fit or the file cannot be written; else where the album's go.
std::optional<AlbumGainSlot> WriteFlacTrackGain(int fd, const QString& finalPath,
                                                const std::optional<GainValues>& track);

// Patches the album's values into `slot`. False, with `error`, when the file is not as the
// writer left it or cannot be written; the file then holds no album values.
bool WriteAlbumGain(const AlbumGainSlot& slot, const GainValues& album, QString& error);

} // namespace korvala
