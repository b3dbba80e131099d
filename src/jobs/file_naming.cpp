/*
 * Turns the rows chosen in the track list into the tracks of an extraction request, each with its
 * tags, folder and file name. AddChosenTracks drives it: for each row it builds the tags, gathers
 * the naming values, then has the scheme filled in. A scheme is cut at '/' first, and each part is
 * filled and cleaned by itself. Nothing is kept between calls; the functions work on their
 * arguments alone. The request's format and folders must be set beforehand, as the extension and
 * the name limit come from them.
 */
#include "jobs/file_naming.h"

#include "jobs/output_file.h"
#include "tags/id3_genres.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace korvala {

namespace {

// A number with the width asked ("02" pads with zeros to two digits); empty for 0.
QString NumberText(int value, const QString& width) {
    if (value <= 0)
        return {};
    bool ok = false;
    // An empty width fails to parse too, so "{track}" and "{track:x}" both give the plain number.
    const int digits = width.toInt(&ok);
    if (!ok || digits <= 0)
        return QString::number(value);
    // The width is a minimum: with "02", 7 becomes "07" and 123 stays "123". The cap of nine keeps
    // a huge width in the scheme from producing a huge run of zeros.
    return QStringLiteral("%1").arg(value, std::min(digits, 9), 10, QLatin1Char('0'));
}

// The text of `{field}` or `{field:width}`; nothing for a field the scheme language lacks.
std::optional<QString> FieldText(const QString& field, const NamingFields& fields) {
    // The first colon splits: "track:02" gives the name "track" and the width "02". The name is
    // lowered, so "{Track}" works as well.
    const qsizetype colon = field.indexOf(QLatin1Char(':'));
    const QString name = (colon < 0 ? field : field.left(colon)).toLower();
    const QString width = colon < 0 ? QString() : field.mid(colon + 1);
    if (name == QLatin1String("track"))
        return NumberText(fields.track, width);
    if (name == QLatin1String("disc"))
        return NumberText(fields.disc, width);
    // Only the two numbers above take a width. A text field with one, such as "{title:3}", counts
    // as unknown.
    if (colon >= 0)
        return std::nullopt;
    if (name == QLatin1String("albumartist"))
        return fields.albumArtist;
    if (name == QLatin1String("artist"))
        return fields.artist;
    if (name == QLatin1String("album"))
        return fields.album;
    if (name == QLatin1String("year"))
        return fields.year;
    if (name == QLatin1String("genre"))
        return fields.genre;
    if (name == QLatin1String("title"))
        return fields.title;
    return std::nullopt;
}

// One part of the scheme (no '/' in it) filled in. A value's own '/' stays in the part, where
// the cleaning turns it into '-'.
QString FillPart(const QString& part, const NamingFields& fields) {
    QString out;
    for (qsizetype at = 0; at < part.size();) {
        const qsizetype open = part.indexOf(QLatin1Char('{'), at);
        if (open < 0) {
            out += part.mid(at);
            break;
        }
        const qsizetype close = part.indexOf(QLatin1Char('}'), open + 1);
        // A brace that is never closed is plain text, as is all that follows it.
        if (close < 0) {
            out += part.mid(at);
            break;
        }
        out += part.mid(at, open - at);
        const QString field = part.mid(open + 1, close - open - 1);
        // A known field without a value returns an empty string and vanishes from the name; only
        // nullopt keeps the braces as written.
        if (const std::optional<QString> text = FieldText(field, fields))
            out += *text;
        else
            out += part.mid(open, close - open + 1);
        // The search goes on in the scheme, not in the inserted value, so a title that itself
        // contains "{album}" is not expanded.
        at = close + 1;
    }
    return out;
}

} // namespace

NamedPath NameTrack(const QString& scheme, const NamingFields& fields, const QString& extension,
                    std::size_t nameMax) {
    const QString used =
        scheme.trimmed().isEmpty() ? QString::fromLatin1(kDefaultNamingScheme) : scheme;
    // The split comes before the filling; the other way round, an artist such as "AC/DC" would
    // open a folder of its own. split() returns at least one part, so parts.back() below is valid.
    const QStringList parts = used.split(QLatin1Char('/'));
    NamedPath path;
    QStringList folders;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        // No extension: a folder's name has the whole limit. Empty for "", "." and "..".
        const QString folder = OutputFileName(FillPart(parts[i], fields), QString(), nameMax);
        if (!folder.isEmpty())
            folders.push_back(folder);
    }
    path.folder = folders.join(QLatin1Char('/'));
    const QString file = OutputFileName(FillPart(parts.back(), fields), extension, nameMax);
    // The extension takes part in the cut to nameMax and is removed again here. An empty result
    // stays empty, since left() with a negative length returns the whole string.
    path.name = file.left(file.size() - extension.size());
    return path;
}

bool IsDefaultNamingScheme(const QString& scheme) {
    const QString trimmed = scheme.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String(kDefaultNamingScheme);
}

void NameExtractTrack(ExtractTrack& track, const QString& scheme, const NamingFields& fields,
                      const QString& extension, std::size_t nameMax) {
    // Returns with the track untouched, so the caller must have put the caption in track.name
    // already.
    if (IsDefaultNamingScheme(scheme))
        return;
    const NamedPath path = NameTrack(scheme, fields, extension, nameMax);
    track.folder = path.folder;
    track.name = path.name;
}

NamingFields NamingFieldsOf(const TTagFields& page, const QString& caption, std::size_t index,
                            int number, const DiscMetadata& metadata) {
    NamingFields fields;
    fields.albumArtist = page.Artist;
    fields.artist = index < metadata.tracks.size() && !metadata.tracks[index].artist.isEmpty()
                        ? metadata.tracks[index].artist
                        : page.Artist;
    fields.album = page.Album;
    fields.year = page.Year;
    // The page's genre wins when it is a valid index into the ID3 list; otherwise the metadata's
    // free text is used, which may be empty.
    if (page.Genre && *page.Genre >= 0 && *page.Genre < kGenreCount)
        fields.genre = QString::fromLatin1(ID3GenreNames[static_cast<std::size_t>(*page.Genre)]);
    else
        fields.genre = metadata.genre.text;
    fields.disc = metadata.discNumber;
    fields.track = number;
    fields.title = caption;
    return fields;
}

FileTags TrackFileTags(const TTagFields& page, const QString& title, int index,
                       const DiscMetadata& metadata) {
    FileTags tags{page, title, index};
    // A negative index turns into a huge value here, so `at` may be used only where `known` is
    // true.
    const auto at = static_cast<std::size_t>(index);
    const bool known = index >= 0 && at < metadata.tracks.size();
    if (known && !metadata.tracks[at].artist.isEmpty())
        tags.fields.Artist = metadata.tracks[at].artist;
    // Every track of a compilation names the album artist, so players keep the disc together.
    const bool compilation =
        std::any_of(metadata.tracks.begin(), metadata.tracks.end(), [&](const TrackMetadata& t) {
            // The whole disc is looked at, not just this track: with the page's artist "A" and
            // tracks by "A" and "B", both tracks get "A" as album artist. Tracks without an artist
            // of their own don't count.
            return !t.artist.isEmpty() && t.artist != page.Artist;
        });
    if (compilation)
        tags.albumArtist = page.Artist;
    tags.discNumber = metadata.discNumber;
    tags.discTotal = metadata.discTotal;
    tags.releaseId = metadata.releaseId;
    if (known)
        tags.recordingId = metadata.tracks[at].recordingId;
    return tags;
}

void AddChosenTracks(ExtractRequest& request, const std::vector<ChosenTrack>& chosen,
                     const TTagFields& fields, const QString& scheme,
                     const DiscMetadata& metadata) {
    const QString extension = OutputExtension(request.format);
    // Every format other than WAV goes to mp3Folder, so the limit must be asked of that folder for
    // FLAC and Opus too.
    const std::size_t nameMax =
        FileNameMax(request.format == OutputFormat::Wav ? request.wavFolder : request.mp3Folder);
    for (const ChosenTrack& pick : chosen) {
        ExtractTrack track;
        track.row = pick.row;
        track.number = pick.number;
        track.startLba = pick.startLba;
        track.frames = pick.frames;
        track.name = pick.caption;
        // Disc numbers start at 1 and the metadata's tracks at 0: track 3 takes its tags from
        // entry 2.
        track.tags = TrackFileTags(fields, pick.caption, pick.number - 1, metadata);
        NameExtractTrack(
            track, scheme,
            NamingFieldsOf(fields, pick.caption, MetadataIndex(pick.number), pick.number, metadata),
            extension, nameMax);
        // Tracks are appended to those the request already holds, in the order of `chosen`.
        request.tracks.push_back(std::move(track));
    }
    request.artist = fields.Artist;
    request.album = fields.Album;
}

} // namespace korvala
