#pragma once

// A disc's CD-Text as the reading library hands it over: plain lines, no libcdio types.

#include <cdio/cdio.h>
#include <string>

namespace korvala::cdread {

// "<track>\t<field>\t<text>\n" for each TITLE and PERFORMER the disc (track 0) and its tracks
// carry, texts as libcdio gives them (UTF-8) with tabs and line breaks made spaces. Empty when
// the disc has no CD-Text.
std::string CdTextLines(CdIo_t* cdio);

} // namespace korvala::cdread
