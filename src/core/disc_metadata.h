#pragma once

// What a disc is called: one value that the track list's captions, the command line's names and
// the tags are views of.

#include "cddb/cddb_types.h"
#include "tags/track_tags.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace korvala {

// A genre as a disc entry names it: its text as given, and the ID3 genre number when the text
// names one (only a number reaches a tag).
struct DiscGenre {
    std::optional<int> number;
    QString text;

    static DiscGenre FromName(const QString& name);
    static DiscGenre FromNumber(std::optional<int> number);
    friend bool operator==(const DiscGenre&, const DiscGenre&) = default;
};

struct TrackMetadata {
    std::optional<QString> title; // none: the track keeps the caption it has
    QString artist;               // empty: the disc's artist
    QString recordingId;          // MusicBrainz recording id; empty when unknown
    friend bool operator==(const TrackMetadata&, const TrackMetadata&) = default;
};

// Where the track numbered `number` stands in DiscMetadata::tracks: track 1 first. The hidden
// track before track 1 (number 0) has no entry, so it keeps its own caption.
inline std::size_t MetadataIndex(int number) {
    return number >= 1 ? static_cast<std::size_t>(number - 1) : static_cast<std::size_t>(-1);
}

struct DiscMetadata {
    QString artist; // the album artist ("Various" on a compilation)
    QString album;
    QString year;
    DiscGenre genre;
    std::vector<TrackMetadata> tracks; // by track index
    int discNumber = 0;                // of a multi-disc set; 0 when unknown
    int discTotal = 0;
    QString releaseId; // MusicBrainz release id; empty when unknown
    QString musicBrainzDiscId;
    QByteArray frontCover; // JPEG or PNG bytes as fetched; empty when none

    // From a disc entry (ISO-8859-1 texts).
    static DiscMetadata FromDiscRecord(const TCddbDiscRecord& record);

    // The caption of track `index`: its title, else `fallback`.
    QString TrackCaption(std::size_t index, const QString& fallback) const;
    // The artist of track `index`: its own, else the disc's.
    QString TrackArtist(std::size_t index) const;
    // The disc's fields in `fields` (artist, album, year, genre); the others stay.
    void ApplyTo(TTagFields& fields) const;

    friend bool operator==(const DiscMetadata&, const DiscMetadata&) = default;
};

} // namespace korvala
