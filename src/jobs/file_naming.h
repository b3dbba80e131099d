#pragma once

// What a ripped track is called on disk and in its tags, from the disc's metadata: the naming
// scheme's folders and file name, and the tags of a compilation or a set of discs.

#include "core/disc_metadata.h"
#include "jobs/extract_job.h"
#include "jobs/job_interfaces.h"

#include <QString>
#include <cstddef>
#include <vector>

namespace korvala {

// The row's caption alone, in the output folder.
inline constexpr char kDefaultNamingScheme[] = "{title}";

// The values a scheme's fields take for one track.
struct NamingFields {
    QString albumArtist; // {albumartist}
    QString artist;      // {artist}: the track's own, else the album artist
    QString album;       // {album}
    QString year;        // {year}
    QString genre;       // {genre}
    int disc = 0;        // {disc}: empty when 0
    int track = 0;       // {track}, {track:02}
    QString title;       // {title}: the row's caption
};

// Where a scheme puts one track, relative to the output folder.
struct NamedPath {
    QString folder; // cleaned parts joined by '/'; empty for the output folder itself
    QString name;   // the file name less `extension`; empty when nothing names the file
    friend bool operator==(const NamedPath&, const NamedPath&) = default;
};

// Fills `scheme` with `fields`. A '/' in the scheme makes a folder; a '/' in a value never does.
// Each part is cleaned as a caption is (OutputFileName, cut to `nameMax` bytes; the last part
// with `extension`). A part that names nothing, ".", or ".." is dropped, so no path leaves the
// output folder. An unknown field stays as written; an empty scheme is the default.
NamedPath NameTrack(const QString& scheme, const NamingFields& fields, const QString& extension,
                    std::size_t nameMax);

// True for the scheme that names a file by the row's caption alone.
bool IsDefaultNamingScheme(const QString& scheme);

// Names `track` by `scheme`: its folder below the output folder and its file name. The default
// scheme leaves the caption as the name, exactly as without a scheme.
void NameExtractTrack(ExtractTrack& track, const QString& scheme, const NamingFields& fields,
                      const QString& extension, std::size_t nameMax);

// The naming fields of track `index` (numbered `number` on the disc) from the page's fields,
// its caption and the disc's metadata.
NamingFields NamingFieldsOf(const TTagFields& page, const QString& caption, std::size_t index,
                            int number, const DiscMetadata& metadata);

// The tags of track `index`: the page's fields with the track's own artist when the metadata
// has one, the album artist beside it on a compilation, the disc of a set and the MusicBrainz
// ids. A disc without any of these gets exactly the page's fields.
FileTags TrackFileTags(const TTagFields& page, const QString& title, int index,
                       const DiscMetadata& metadata);

// A ticked row of the track list, as the front end shows it.
struct ChosenTrack {
    int row = -1; // the list row
    int number = 0;
    int startLba = 0;
    int frames = 0;
    QString caption;
};

// Adds the chosen tracks to `request`, whose format and folders are set: each one's tags from
// the page's fields and the metadata, its folder and file name from `scheme`, cut to what the
// output folder allows; and the disc names the rip log gives. Both front ends make a rip's
// tracks here.
void AddChosenTracks(ExtractRequest& request, const std::vector<ChosenTrack>& chosen,
                     const TTagFields& fields, const QString& scheme, const DiscMetadata& metadata);

} // namespace korvala
