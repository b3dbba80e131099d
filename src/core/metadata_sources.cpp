/*
 * Converts between metadata sources' names, MusicBrainz releases, offered matches and the records
 * of the local database. The setting's text becomes a SourceOrder and back through one table of
 * names. A release becomes DiscMetadata, which MatchOfRelease wraps with the details that
 * MatchText prints. RecordOfMetadata goes the other way, from names to a storable disc record.
 */
#include "core/metadata_sources.h"

#include "core/musicbrainz_disc.h"

#include <QString>
#include <QStringList>
#include <algorithm>

namespace korvala {

std::string_view SourceName(MetadataSource source) {
    switch (source) {
    case MetadataSource::MusicBrainz:
        return "musicbrainz";
    case MetadataSource::Cddb:
        return "cddb";
    case MetadataSource::CdText:
        return "cdtext";
    }
    return {};
}

std::optional<MetadataSource> SourceOfName(std::string_view name) {
    // Searching through SourceName keeps the spellings in one place. The comparison is exact, so
    // ParseSourceOrder lowers the case first.
    for (const MetadataSource source :
         {MetadataSource::MusicBrainz, MetadataSource::Cddb, MetadataSource::CdText})
        if (SourceName(source) == name)
            return source;
    return std::nullopt;
}

std::optional<SourceOrder> ParseSourceOrder(std::string_view text) {
    SourceOrder order;
    const QStringList words =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(',');
    for (const QString& word : words) {
        const auto source = SourceOfName(word.trimmed().toLower().toStdString());
        // " CDDB , musicbrainz" passes, while "cddb,cddb" is refused as a duplicate. Empty text or
        // a trailing comma yields an empty word, which names no source and is refused too.
        if (!source || std::ranges::find(order, *source) != order.end())
            return std::nullopt;
        order.push_back(*source);
    }
    if (order.empty())
        return std::nullopt;
    return order;
}

std::string SourceOrderText(const SourceOrder& order) {
    std::string text;
    for (const MetadataSource source : order)
        text += (text.empty() ? "" : ",") + std::string(SourceName(source));
    return text;
}

DiscMetadata MetadataOfRelease(const musicbrainz::MbRelease& release, const Disc& disc) {
    DiscMetadata metadata;
    metadata.artist = release.artist;
    metadata.album = release.title;
    // The year leads the date, so "1994-05-02" gives "1994".
    metadata.year = release.date.left(4);
    // A single disc keeps 0 for both values, the header's mark for unknown.
    metadata.discNumber = release.discTotal > 1 ? release.discNumber : 0;
    metadata.discTotal = release.discTotal > 1 ? release.discTotal : 0;
    metadata.releaseId = release.id;
    metadata.musicBrainzDiscId = QString::fromStdString(MusicBrainzDiscId(disc));
    // The medium lists the tracks of the disc's TOC in order (an enhanced CD's data session is
    // not in it), so the places line up from the disc's first track.
    for (std::size_t i = 0; i < disc.Tracks().size(); ++i) {
        TrackMetadata out;
        // A disc track beyond the release's list still gets an entry, without a title, so indexes
        // keep matching the disc's tracks.
        if (i < release.tracks.size()) {
            const musicbrainz::MbTrack& in = release.tracks[i];
            out.title = in.title;
            // Left empty when equal, so that TrackArtist falls back to the disc's artist.
            if (in.artist != release.artist)
                out.artist = in.artist;
            out.recordingId = in.recordingId;
        }
        metadata.tracks.push_back(std::move(out));
    }
    return metadata;
}

QString MatchText(const MetadataMatch& match) {
    QStringList details;
    // Unknown parts drop out with their commas: year 1994 and label "X" alone give "(1994, X)".
    for (const QString* part : {&match.year, &match.country, &match.label, &match.format})
        if (!part->isEmpty())
            details << *part;
    QString line = match.artist + " - " + match.title;
    if (!details.isEmpty())
        line += " (" + details.join(", ") + ")";
    return line;
}

MetadataMatch MatchOfRelease(const musicbrainz::MbRelease& release, const Disc& disc) {
    MetadataMatch match;
    match.source = MetadataSource::MusicBrainz;
    match.artist = release.artist;
    match.title = release.title;
    match.year = release.date.left(4);
    match.country = release.country;
    match.label = release.label;
    match.format = release.format;
    match.metadata = MetadataOfRelease(release, disc);
    return match;
}

TCddbDiscRecord RecordOfMetadata(const DiscMetadata& metadata) {
    const auto latin1 = [](const QString& text) { return text.toLatin1().toStdString(); };
    TCddbDiscRecord record;
    record.Artist = latin1(metadata.artist);
    record.Album = latin1(metadata.album);
    record.Year = latin1(metadata.year);
    record.Genre = latin1(metadata.genre.text);
    for (const TrackMetadata& track : metadata.tracks) {
        if (!track.title) {
            // An empty title holds the place, so later titles keep their track index.
            record.TrackTitles.emplace_back();
            continue;
        }
        // FromDiscRecord parts this form again when the disc's artist names a compilation.
        record.TrackTitles.push_back(
            latin1(track.artist.isEmpty() ? *track.title : track.artist + " / " + *track.title));
    }
    return record;
}

} // namespace korvala
