#pragma once

// CD-Text: the titles and performers a disc (or a CUE sheet's TITLE and PERFORMER lines)
// carries, as a DiscMetadata. A source of names beside the disc databases.

#include "core/disc.h"
#include "core/disc_metadata.h"

#include <optional>
#include <string>

namespace korvala {

class TCDRip;

// The metadata of the reader's CD-Text lines ("<track>\t<field>\t<text>\n", track 0 the disc)
// for `disc`: the disc's title as the album, its performer as the artist, each track's title
// and performer (a performer equal to the disc's is no track artist of its own). Texts are
// UTF-8, else ISO-8859-1. Nothing when no line names anything.
std::optional<DiscMetadata> CdTextMetadata(const std::string& lines, const Disc& disc);

// The CD-Text of the disc in `drive`, read through the reader.
std::optional<DiscMetadata> ReadCdText(TCDRip& reader, int drive, const Disc& disc);

} // namespace korvala
