#pragma once

// The disc's MusicBrainz TOC and id: functions of the disc value, like its other ids.

#include "core/disc.h"
#include "musicbrainz/disc_toc.h"

#include <string>

namespace korvala {

// The audio session's TOC. Data tracks after the last audio track (an enhanced CD's second
// session) are left out, and the lead-out is then where the last audio track ends: the
// session gap before the first of them. Empty (no tracks) when the disc has no audio track.
musicbrainz::MbToc MusicBrainzToc(const Disc& disc);
// The disc id, empty when the disc has none.
std::string MusicBrainzDiscId(const Disc& disc);

} // namespace korvala
