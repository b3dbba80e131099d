/*
 * Turns track and release details into complete ID3v1.1 and ID3v2.3 tags. The public functions
 * differ in where the title comes from and where the bytes go: each creates a TID3Tag on a file or
 * in memory and lets ComposeV1 or ComposeV2 fill it. The file versions append, so the v2 tag has
 * to be written before the audio and the v1 tag after it. Their result comes from Close(), which
 * is the only place where write errors show.
 */
#include "tags/track_tags.h"

#include "tags/id3_genres.h"
#include "tags/id3_tag.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvala {

namespace {
// A number outside the genre table names no genre.
std::optional<int> TaggedGenre(const TTagFields& fields) {
    // Both tag versions go through this test, so a bad number becomes 255 in v1 and leaves out the
    // genre frame in v2.
    if (fields.Genre && *fields.Genre >= 0 && *fields.Genre < kGenreCount)
        return fields.Genre;
    return std::nullopt;
}
} // namespace

QString TrackTitle(const QString& path) {
    // Without a slash lastIndexOf() returns -1, so the whole path is used. "/music/Song.mp3"
    // becomes "Song".
    QString title = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Four characters, so a surrogate pair counts once and is never split.
    for (int dropped = 0; dropped < 4 && !title.isEmpty(); ++dropped) {
        const qsizetype n = title.size();
        const bool pair = n >= 2 && title[n - 1].isLowSurrogate() && title[n - 2].isHighSurrogate();
        title.chop(pair ? 2 : 1);
    }
    return title;
}

// `trackIndex` counts from 0: index 0 gives "01" and index 9 gives "10".
QString TrackNumberText(int trackIndex) {
    const int number = trackIndex + 1;
    if (number >= 0 && number < 10)
        return QStringLiteral("0%1").arg(number);
    return QString::number(number);
}

QString DiscNumberText(int discNumber, int discTotal) {
    // An empty result makes ComposeV2 leave out the "TPOS" frame. Disc 1 of an unknown total is
    // "1", and of two it is "1/2".
    if (discNumber <= 0)
        return {};
    if (discTotal <= 0)
        return QString::number(discNumber);
    return QStringLiteral("%1/%2").arg(discNumber).arg(discTotal);
}

bool WriteID3v1Tag(const QString& path, const TTagFields& fields, int trackIndex) {
    return WriteID3v1Tag(path, TrackTitle(path), fields, trackIndex);
}

bool WriteID3v2Tag(const QString& path, const TTagFields& fields, int trackIndex) {
    return WriteID3v2Tag(path, TrackTitle(path), fields, trackIndex);
}

namespace {

void ComposeV1(TID3Tag& tag, const QString& title, const TTagFields& fields, int trackIndex) {
    const std::optional<int> genre = TaggedGenre(fields);
    // ID3v1 fields are known only by their position, so these calls must keep this order and none
    // may be left out, even for an empty text.
    tag.WriteV1Header();
    tag.WriteV1Field(v1Title, title);
    tag.WriteV1Field(v1Artist, fields.Artist);
    tag.WriteV1Field(v1Album, fields.Album);
    tag.WriteV1Field(v1Year, fields.Year);
    tag.WriteV1Field(v1Comment, fields.Comment);
    tag.WriteV1Field(v1Track, static_cast<std::uint8_t>(trackIndex + 1));
    // 255 lies outside the genre table and stands for no genre.
    tag.WriteV1Field(v1Genre, static_cast<std::uint8_t>(genre ? *genre : 255));
}

constexpr char kAlbumIdDescription[] = "MusicBrainz Album Id";
constexpr char kMusicBrainzOwner[] = "http://musicbrainz.org";

// Works in two passes over the same frames: first their sizes, then their bytes. A frame added to
// one pass must be added to the other, with the same arguments, or the header will give a wrong
// tag size.
void ComposeV2(TID3Tag& tag, const QString& title, const TTagFields& fields, int trackIndex,
               const TReleaseTags& release = {}) {
    const std::optional<int> genre = TaggedGenre(fields);

    // `id` only refers to its characters, which is fine here because the names are string
    // literals.
    struct Frame {
        std::string_view id;
        QString text;
    };
    // Frames in the order they are written; the genre goes between "TYER" and "COMM".
    const std::array<Frame, 4> head = {
        {{"TIT2", title}, {"TPE1", fields.Artist}, {"TALB", fields.Album}, {"TYER", fields.Year}}};
    const std::array<Frame, 7> tail = {{{"COMM", fields.Comment},
                                        {"TCOM", fields.Composer},
                                        {"TOPE", fields.OrigArtist},
                                        {"TCOP", fields.Copyright},
                                        {"WXXX", fields.URL},
                                        {"TENC", fields.EncodedBy},
                                        {"TRCK", TrackNumberText(trackIndex)}}};
    const std::array<Frame, 2> releaseFrames = {
        {{"TPE2", release.albumArtist},
         {"TPOS", DiscNumberText(release.discNumber, release.discTotal)}}};
    const QString albumIdName = QString::fromLatin1(kAlbumIdDescription);
    const QString owner = QString::fromLatin1(kMusicBrainzOwner);
    // Converted once, so that the size pass and the writing pass use the same bytes.
    const QByteArray recordingId = release.recordingId.toLatin1();

    // The size is worked out from the same encoded bodies the writer emits, before any byte.
    std::uint32_t size = genre ? V2GenreFrameSize(*genre) : 0;
    // Empty texts add 0. With just the title "Hi" and the track text "01" filled in, each frame
    // takes 10 + 1 + 2 bytes and the size is 26.
    for (const Frame& frame : head)
        size += V2FrameSize(frame.id, frame.text);
    for (const Frame& frame : tail)
        size += V2FrameSize(frame.id, frame.text);
    for (const Frame& frame : releaseFrames)
        size += V2FrameSize(frame.id, frame.text);
    size += V2UserTextFrameSize(albumIdName, release.releaseId);
    size += V2UniqueIdFrameSize(owner, recordingId);

    // The header has to come first and already hold the final size, because TID3Tag only appends
    // and cannot go back to correct it.
    tag.WriteV2Header(size);
    for (const Frame& frame : head)
        tag.WriteV2Frame(frame.id, frame.text);
    // The same condition as in the size pass; the genre frame sits between "TYER" and "COMM".
    if (genre)
        tag.WriteV2Genre(*genre);
    for (const Frame& frame : tail)
        tag.WriteV2Frame(frame.id, frame.text);
    for (const Frame& frame : releaseFrames)
        tag.WriteV2Frame(frame.id, frame.text);
    tag.WriteV2UserText(albumIdName, release.releaseId);
    tag.WriteV2UniqueId(owner, recordingId);
}

} // namespace

bool WriteID3v1Tag(const QString& path, const QString& title, const TTagFields& fields,
                   int trackIndex) {
    TID3Tag tag(path);
    ComposeV1(tag, title, fields, trackIndex);
    // Closing here, rather than leaving it to the destructor, is what allows a failure to be
    // returned. If the file did not open, the writes above did nothing and this is false.
    return tag.Close();
}

bool WriteID3v2Tag(const QString& path, const QString& title, const TTagFields& fields,
                   int trackIndex) {
    TID3Tag tag(path);
    ComposeV2(tag, title, fields, trackIndex);
    return tag.Close();
}

QByteArray ID3v1TagBytes(const QString& title, const TTagFields& fields, int trackIndex) {
    TID3Tag tag;
    ComposeV1(tag, title, fields, trackIndex);
    // Returned by value, so the bytes outlive the local tag.
    return tag.Bytes();
}

QByteArray ID3v2TagBytes(const QString& title, const TTagFields& fields, int trackIndex) {
    TID3Tag tag;
    ComposeV2(tag, title, fields, trackIndex);
    return tag.Bytes();
}

// The only one of these functions that passes release details on; the others leave ComposeV2 with
// its default.
QByteArray ID3v2TagBytes(const QString& title, const TTagFields& fields, int trackIndex,
                         const TReleaseTags& release) {
    TID3Tag tag;
    ComposeV2(tag, title, fields, trackIndex, release);
    return tag.Bytes();
}

} // namespace korvala
