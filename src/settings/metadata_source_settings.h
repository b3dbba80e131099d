#pragma once

// The stored choice of where disc names come from: the sources in their order, and the
// MusicBrainz server with the certificates it is checked against. A missing value is its
// default and is not written.

#include "settings/settings_store.h"

#include <QString>

namespace korvala {

inline constexpr const char* kDefaultLookupOrder = "musicbrainz,cddb";
inline constexpr const char* kDefaultMusicBrainzServer = "https://musicbrainz.org";
inline constexpr const char* kDefaultCoverArtServer = "https://coverartarchive.org";

struct MetadataSourceState {
    QString order = kDefaultLookupOrder;                   // "musicbrainz", "cddb", comma-separated
    QString musicBrainzServer = kDefaultMusicBrainzServer; // the service's base URL
    QString coverArtServer = kDefaultCoverArtServer;       // the Cover Art Archive's base URL
    QString caFile; // empty: the system's certificate authorities
};

SettingsResult LoadMetadataSources(MetadataSourceState& state);
SettingsResult ApplyMetadataSources(const MetadataSourceState& state);

} // namespace korvala
