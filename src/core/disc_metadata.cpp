/*
 * Builds a DiscMetadata from a CDDB disc record and serves the captions, artists and tag fields
 * read from it. FromDiscRecord decodes the record's Latin-1 texts, resolves the genre and, on a
 * compilation, parts track titles into artist and title. It leaves a missing title or track artist
 * empty, and TrackCaption and TrackArtist fill those gaps when asked.
 */
#include "core/disc_metadata.h"

#include "tags/id3_genres.h"

namespace korvala {

namespace {
QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The xmcd convention for a compilation: its disc artist is "Various" (or "Various Artists").
bool NamesVariousArtists(const QString& artist) {
    const QString a = artist.trimmed();
    return a.compare(QLatin1String("Various"), Qt::CaseInsensitive) == 0 ||
           a.compare(QLatin1String("Various Artists"), Qt::CaseInsensitive) == 0;
}
} // namespace

// The text is kept even when no number belongs to it, so RecordOfMetadata can still write the
// genre back.
DiscGenre DiscGenre::FromName(const QString& name) {
    DiscGenre genre;
    genre.number = GenreNumberOfName(name);
    genre.text = name;
    return genre;
}

DiscGenre DiscGenre::FromNumber(std::optional<int> number) {
    // Has to run before the table lookup below, since the number is used as a raw index.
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
    const bool compilation = NamesVariousArtists(metadata.artist);
    for (const std::optional<std::string>& title : record.TrackTitles) {
        TrackMetadata track;
        if (title)
            track.title = FromLatin1(*title);
        // "Artist / Title": on a compilation the first " / " parts the two; a title without
        // one, or with an empty side, stays whole under the disc's artist.
        const qsizetype cut =
            compilation && track.title ? track.title->indexOf(QLatin1String(" / ")) : -1;
        // With "Artist A / Song / Live" the cut is 8 and the title becomes "Song / Live". A title
        // that starts with " / " gives 0 and stays whole.
        if (cut > 0) {
            const QString artist = track.title->left(cut).trimmed();
            const QString rest = track.title->mid(cut + 3).trimmed();
            if (!artist.isEmpty() && !rest.isEmpty()) {
                track.artist = artist;
                track.title = rest;
            }
        }
        metadata.tracks.push_back(std::move(track));
    }
    return metadata;
}

QString DiscMetadata::TrackCaption(std::size_t index, const QString& fallback) const {
    // The bound also catches MetadataIndex(0), the largest size_t, so the hidden track gets the
    // fallback.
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
