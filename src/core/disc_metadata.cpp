#include "core/disc_metadata.h"

#include "tags/id3_genres.h"

namespace korvala {

namespace {
QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

DiscGenre DiscGenre::FromName(const QString& name) {
    DiscGenre genre;
    genre.number = GenreNumberOfName(name);
    genre.text = name;
    return genre;
}

DiscGenre DiscGenre::FromNumber(std::optional<int> number) {
    if (!number || *number < 0 || *number >= kGenreCount)
        return {};
    return {number, QString::fromLatin1(ID3GenreNames[*number])};
}

DiscMetadata DiscMetadata::FromDiscRecord(const TCddbDiscRecord& record) {
    DiscMetadata metadata;
    metadata.artist = FromLatin1(record.Artist);
    metadata.album = FromLatin1(record.Album);
    metadata.year = FromLatin1(record.Year);
    metadata.genre = DiscGenre::FromName(FromLatin1(record.Genre));
    for (const std::optional<std::string>& title : record.TrackTitles) {
        TrackMetadata track;
        if (title)
            track.title = FromLatin1(*title);
        metadata.tracks.push_back(std::move(track));
    }
    return metadata;
}

QString DiscMetadata::TrackCaption(std::size_t index, const QString& fallback) const {
    if (index < tracks.size() && tracks[index].title)
        return *tracks[index].title;
    return fallback;
}

QString DiscMetadata::TrackArtist(std::size_t index) const {
    if (index < tracks.size() && !tracks[index].artist.isEmpty())
        return tracks[index].artist;
    return artist;
}

void DiscMetadata::ApplyTo(TTagFields& fields) const {
    fields.Artist = artist;
    fields.Album = album;
    fields.Year = year;
    fields.Genre = genre.number;
}

} // namespace korvala
