/*
 * Turns a TOC into the two texts the service is asked with: DiscIdOf hashes it to an exact id, and
 * TocQueryOf lists its numbers for a fuzzy search. Neither keeps any state.
 */
#include "musicbrainz/disc_toc.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdio>

namespace korvala::musicbrainz {

std::string DiscIdOf(const MbToc& toc) {
    const int count = toc.last - toc.first + 1;
    // The loop below indexes offsets by track number, so its size must equal the count: tracks 3
    // to 12 need 10 offsets.
    if (toc.first < 1 || count < 1 || toc.last > 99 ||
        toc.offsets.size() != static_cast<std::size_t>(count))
        return {};
    QCryptographicHash sha(QCryptographicHash::Sha1);
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X", toc.first, toc.last);
    sha.addData(QByteArrayView(text));
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(toc.leadOut));
    sha.addData(QByteArrayView(text));
    // Offsets sit at their track numbers' places, so a disc starting past track 1 hashes the
    // same way the service's own reader does.
    for (int number = 1; number <= 99; ++number) {
        const int index = number - toc.first;
        const bool present = index >= 0 && index < count;
        std::snprintf(text, sizeof text, "%08X",
                      present ? static_cast<unsigned>(toc.offsets[static_cast<std::size_t>(index)])
                              : 0u);
        sha.addData(QByteArrayView(text));
    }
    // SHA-1 gives 20 bytes, so base64 gives 28 characters with one '=' of padding, and the id ends
    // in '-'.
    QByteArray id = sha.result().toBase64();
    id.replace('+', '.').replace('/', '_').replace('=', '-');
    return id.toStdString();
}

std::string TocQueryOf(const MbToc& toc) {
    // Tracks 1 to 2 at 150 and 9000 with the lead-out at 20000 give "1+2+20000+150+9000".
    std::string query = std::to_string(toc.first) + '+' + std::to_string(toc.last) + '+' +
                        std::to_string(toc.leadOut);
    for (const int offset : toc.offsets)
        query += '+' + std::to_string(offset);
    return query;
}

} // namespace korvala::musicbrainz
