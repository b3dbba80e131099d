/*
 * Formats a disc's ids as the server path that FetchResults requests.
 */
#include "accuraterip/disc_ids.h"

#include <cstdio>

namespace korvala::accuraterip {

std::string ResultFilePath(const DiscIds& ids) {
    // A track count of eleven characters, the longest a 32-bit int prints, makes a path of 66, so
    // it fits with its terminator.
    char path[80];
    std::snprintf(path, sizeof path, "/accuraterip/%x/%x/%x/dBAR-%03d-%08x-%08x-%08x.bin",
                  ids.id1 & 0xFu, ids.id1 >> 4 & 0xFu, ids.id1 >> 8 & 0xFu, ids.audioTracks,
                  ids.id1, ids.id2, ids.cddb);
    return path;
}

} // namespace korvala::accuraterip
