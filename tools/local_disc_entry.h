#pragma once

// Entries of the local disc database (cdplayer.ini) for generated discs, so that the demo and
// the tests find a disc named without a lookup.

#include "cdread/cdread_abi.h"
#include "disc_image.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korvala::tools {

struct LocalDiscEntry {
    std::string artist; // UTF-8; stored as ISO-8859-1, other characters as '?'
    std::string album;
    std::string year;
    std::string genre;
    std::vector<std::string> titles; // one per audio track; missing ones read "Track N"
};

// The image's TOC as a drive reports it in minute/second/frame form (lead-in included).
TOC MsfToc(const DiscImage& image);

// Writes `entry` into the database file `ini` (created when missing, other discs kept) under
// the section a lookup of the image's TOC looks for. Throws std::runtime_error when the file
// cannot be written.
void WriteLocalDiscEntry(const std::filesystem::path& ini, const DiscImage& image,
                         const LocalDiscEntry& entry);

} // namespace korvala::tools
