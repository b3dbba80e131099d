/*
 * Turns the CD-Text that libcdio holds for an open disc into tab-separated lines, the disc's own
 * first and then each track's in order, flattening every text so that it cannot split a line or a
 * field.
 */
#include "cdread/cdtext_read.h"

#include <cdio/cdtext.h>
#include <utility>

namespace korvala::cdread {

namespace {
// Texts stay on their line, whatever a disc or a sheet holds.
std::string OneLine(const char* text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}
} // namespace

std::string CdTextLines(CdIo_t* cdio) {
    if (cdio == nullptr)
        return {};
    const cdtext_t* text = cdio_get_cdtext(cdio);
    if (text == nullptr)
        return {};
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    // Without a track range nothing is returned, not even the disc's own title.
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return {};
    constexpr std::pair<cdtext_field_t, const char*> kFields[] = {
        {CDTEXT_FIELD_TITLE, "TITLE"}, {CDTEXT_FIELD_PERFORMER, "PERFORMER"}};
    std::string lines;
    const auto add = [&](track_t track) {
        for (const auto& [field, name] : kFields) {
            const char* value = cdtext_get_const(text, field, track);
            if (value != nullptr && *value != '\0')
                lines += std::to_string(track) + '\t' + name + '\t' + OneLine(value) + '\n';
        }
    };
    add(0);
    // The sum is an int, so it does not wrap in the narrow track_t; first 3 with 10 tracks gives
    // tracks 3 to 12.
    for (track_t track = first; track < first + count && track <= CDIO_CD_MAX_TRACKS; ++track)
        add(track);
    return lines;
}

} // namespace korvala::cdread
