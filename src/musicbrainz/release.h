#pragma once

// What the web service says about a disc: its releases, each with the medium that holds the disc.

#include "musicbrainz/disc_toc.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace korvala::musicbrainz {

struct MbTrack {
    QString title;
    QString artist; // the track's artist credit as written
    QString recordingId;
    friend bool operator==(const MbTrack&, const MbTrack&) = default;
};

struct MbRelease {
    QString id;
    QString title;
    QString artist; // the release's artist credit as written
    QString date;   // as given: "1999", "1999-05" or "1999-05-11"
    QString country;
    QString label;
    QString format;     // of the chosen medium, e.g. "CD"
    int discNumber = 0; // the chosen medium's position
    int discTotal = 0;  // media of the release
    std::vector<MbTrack> tracks;
    friend bool operator==(const MbRelease&, const MbRelease&) = default;
};

// The releases of a disc id or TOC lookup reply, in the service's order. In each, the medium is
// the one listing `discId`, else one whose disc has the TOC's offsets, else the first with the
// TOC's track count; a release with none of them is left out. Nothing when the reply is not
// such a JSON document.
std::optional<std::vector<MbRelease>> ParseReleases(const QByteArray& json,
                                                    const std::string& discId, const MbToc& toc);

} // namespace korvala::musicbrainz
