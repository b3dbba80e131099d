/*
 * Turns a lookup reply into MbRelease values. ParseReleases checks the document's outer shape and
 * hands each release to ReleaseOf, which has ChooseMedium pick the medium that fits the disc, then
 * copies out its fields and tracks. Missing text fields become empty or take a fallback, so only a
 * wrong outer shape fails the whole reply.
 */
#include "musicbrainz/release.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvala::musicbrainz {

namespace {

// An artist credit as the service writes it out: each name followed by its join phrase.
QString CreditText(const QJsonValue& credit) {
    QString text;
    // "A" with the join phrase " & " followed by "B" with none gives "A & B"; a part without a
    // name of its own uses its artist's.
    for (const QJsonValue& part : credit.toArray()) {
        const QJsonObject object = part.toObject();
        QString name = object.value("name").toString();
        if (name.isEmpty())
            name = object.value("artist").toObject().value("name").toString();
        text += name + object.value("joinphrase").toString();
    }
    return text.trimmed();
}

// Compares sector for sector and in order. Two empty lists do not match, and an entry that is no
// integer reads as -1, which fits no real offset.
bool OffsetsMatch(const QJsonArray& offsets, const MbToc& toc) {
    if (offsets.size() != static_cast<qsizetype>(toc.offsets.size()) || offsets.isEmpty())
        return false;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        if (offsets[i].toInt(-1) != toc.offsets[static_cast<std::size_t>(i)])
            return false;
    return true;
}

// The medium of the release that holds the disc; -1 when none does.
qsizetype ChooseMedium(const QJsonArray& media, const std::string& discId, const MbToc& toc) {
    const QString id = QString::fromStdString(discId);
    // Each test runs over all the media before the next, weaker one, so an exact id on medium 2
    // beats a mere track count on medium 1.
    for (qsizetype m = 0; m < media.size(); ++m)
        for (const QJsonValue& disc : media[m].toObject().value("discs").toArray())
            if (!id.isEmpty() && disc.toObject().value("id").toString() == id)
                return m;
    for (qsizetype m = 0; m < media.size(); ++m)
        for (const QJsonValue& disc : media[m].toObject().value("discs").toArray())
            if (OffsetsMatch(disc.toObject().value("offsets").toArray(), toc))
                return m;
    const auto count = static_cast<qsizetype>(toc.offsets.size());
    for (qsizetype m = 0; m < media.size(); ++m) {
        const QJsonObject medium = media[m].toObject();
        // The tracks array is counted only when the medium gives no track-count.
        const qsizetype tracks = medium.contains("track-count")
                                     ? medium.value("track-count").toInt()
                                     : medium.value("tracks").toArray().size();
        if (tracks == count)
            return m;
    }
    return -1;
}

std::optional<MbRelease> ReleaseOf(const QJsonObject& object, const std::string& discId,
                                   const MbToc& toc) {
    const QJsonArray media = object.value("media").toArray();
    const qsizetype chosen = ChooseMedium(media, discId, toc);
    if (chosen < 0)
        return std::nullopt;
    const QJsonObject medium = media[chosen].toObject();
    MbRelease release;
    release.id = object.value("id").toString();
    release.title = object.value("title").toString();
    release.artist = CreditText(object.value("artist-credit"));
    release.date = object.value("date").toString();
    release.country = object.value("country").toString();
    // Takes the first label with a name; entries without one are passed over.
    for (const QJsonValue& info : object.value("label-info").toArray()) {
        release.label = info.toObject().value("label").toObject().value("name").toString();
        if (!release.label.isEmpty())
            break;
    }
    release.format = medium.value("format").toString();
    // Without a position the place in the array serves, counted from 1: index 0 becomes disc 1.
    release.discNumber = medium.value("position").toInt(static_cast<int>(chosen) + 1);
    release.discTotal = static_cast<int>(media.size());
    for (const QJsonValue& value : medium.value("tracks").toArray()) {
        const QJsonObject track = value.toObject();
        const QJsonObject recording = track.value("recording").toObject();
        MbTrack out;
        // The title and credit on this release come first, then the recording's, and for the
        // artist at last the release's own.
        out.title = track.value("title").toString();
        if (out.title.isEmpty())
            out.title = recording.value("title").toString();
        out.artist = CreditText(track.value("artist-credit"));
        if (out.artist.isEmpty())
            out.artist = CreditText(recording.value("artist-credit"));
        if (out.artist.isEmpty())
            out.artist = release.artist;
        out.recordingId = recording.value("id").toString();
        release.tracks.push_back(std::move(out));
    }
    return release;
}

} // namespace

std::optional<std::vector<MbRelease>> ParseReleases(const QByteArray& json,
                                                    const std::string& discId, const MbToc& toc) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue releases = document.object().value("releases");
    if (!releases.isArray())
        return std::nullopt;
    // An empty list is still a valid answer, which Ask reports as not found; nullopt means the
    // reply could not be read.
    std::vector<MbRelease> out;
    for (const QJsonValue& value : releases.toArray())
        if (auto release = ReleaseOf(value.toObject(), discId, toc))
            out.push_back(std::move(*release));
    return out;
}

} // namespace korvala::musicbrainz
