#pragma once

// Where a disc's names may come from, in the order the settings give, and the matches a lookup
// found: the first is applied, the others can be chosen instead.

#include "cddb/cddb_types.h"
#include "core/disc.h"
#include "core/disc_metadata.h"
#include "musicbrainz/release.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

enum class MetadataSource { MusicBrainz, Cddb, CdText };

// The setting's words: "musicbrainz", "cddb", "cdtext".
std::string_view SourceName(MetadataSource source);
std::optional<MetadataSource> SourceOfName(std::string_view name);

using SourceOrder = std::vector<MetadataSource>;
inline const SourceOrder kDefaultSourceOrder = {MetadataSource::MusicBrainz, MetadataSource::Cddb};
// Names separated by commas (spaces ignored), each at most once; nothing for an empty list or
// an unknown name.
std::optional<SourceOrder> ParseSourceOrder(std::string_view text);
std::string SourceOrderText(const SourceOrder& order);

// One disc entry a lookup found, as a list of matches shows it.
struct MetadataMatch {
    MetadataSource source = MetadataSource::Cddb;
    QString artist;
    QString title;
    QString year;
    QString country; // MusicBrainz only
    QString label;
    QString format;
    // What applying it gives; for CDDB's further matches only once read (see `cddb`).
    std::optional<DiscMetadata> metadata;
    TCddbMatch cddb; // which CDDB entry
    friend bool operator==(const MetadataMatch&, const MetadataMatch&) = default;
};

// A release's names for `disc`: its tracks in disc order (data tracks after the audio ones get
// none), each track's own artist only where it differs from the album artist.
// "Artist - Title (year, country, label, format)", the parts that are known.
QString MatchText(const MetadataMatch& match);

DiscMetadata MetadataOfRelease(const musicbrainz::MbRelease& release, const Disc& disc);
MetadataMatch MatchOfRelease(const musicbrainz::MbRelease& release, const Disc& disc);

// Names as the local database keeps them (ISO-8859-1; a character outside it becomes '?'). A
// track with its own artist is titled "Artist / Title", as disc entries write compilations.
TCddbDiscRecord RecordOfMetadata(const DiscMetadata& metadata);

} // namespace korvala
