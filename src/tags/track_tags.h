#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvala {

// The tag fields common to every file of a job, as the "CDDB && ID3 Tag" page holds them.
// The title is not here: each file's title is its own name (see TrackTitle).
struct TTagFields {
    QString Artist;
    QString Album;
    QString Year;
    std::optional<int> Genre; // the ID3 genre number; none writes no genre
    QString Comment;
    QString Composer;
    QString OrigArtist;
    QString Copyright;
    QString URL;
    QString EncodedBy;
};

// What a file of a release carries beyond the page's fields; empty or 0 writes nothing.
struct TReleaseTags {
    QString albumArtist; // when the track's own artist differs from it
    int discNumber = 0;  // of a multi-disc set
    int discTotal = 0;
    QString releaseId;   // MusicBrainz release id
    QString recordingId; // MusicBrainz recording id
};

// "TPOS" text: "2/3", "2" without a total; empty without a number.
QString DiscNumberText(int discNumber, int discTotal);

// The title of the file at `path`: its name after the last '/', less its last four characters
// (the ".mp3"); empty when the name has four characters or fewer.
QString TrackTitle(const QString& path);

// "TRCK" text for a row index: the number index + 1 in two digits ("00" for -1, "12" for 11).
QString TrackNumberText(int trackIndex);

// Appends the 128-byte ID3v1.1 tag to `path`. The track byte is (trackIndex + 1) in 8 bits;
// -1 (a converted WAV file) gives 0. Returns false when the file could not be written; callers
// may ignore it, as a tag failure is never shown.
bool WriteID3v1Tag(const QString& path, const TTagFields& fields, int trackIndex);

// Appends the ID3v2.3 tag to `path`, which should be empty so the tag comes first. The header's
// size is exactly the bytes of the frames that follow it. Returns false as WriteID3v1Tag does.
bool WriteID3v2Tag(const QString& path, const TTagFields& fields, int trackIndex);

// The same, with the title given rather than taken from `path`: for a file written under a
// temporary name that is renamed when complete.
bool WriteID3v1Tag(const QString& path, const QString& title, const TTagFields& fields,
                   int trackIndex);
bool WriteID3v2Tag(const QString& path, const QString& title, const TTagFields& fields,
                   int trackIndex);

// The same tags as bytes, for a writer that appends them to the file it holds open.
QByteArray ID3v1TagBytes(const QString& title, const TTagFields& fields, int trackIndex);
QByteArray ID3v2TagBytes(const QString& title, const TTagFields& fields, int trackIndex);
// With the release's frames after the page's: TPE2, TPOS, TXXX "MusicBrainz Album Id" and UFID
// of http://musicbrainz.org for the recording.
QByteArray ID3v2TagBytes(const QString& title, const TTagFields& fields, int trackIndex,
                         const TReleaseTags& release);

} // namespace korvala
