/*
 * Parses tab-separated CD-Text lines into a DiscMetadata shaped after the disc. Each line is
 * split, checked and decoded on its own, and one that does not fit is skipped without ending the
 * parse. ReadCdText merely feeds the reader's lines into the same parser.
 */
#include "core/cd_text.h"

#include "cd/cd_rip.h"

#include <QByteArray>
#include <QStringDecoder>
#include <charconv>
#include <string_view>

namespace korvala {

namespace {

QString DecodeText(std::string_view bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. Latin-1 maps every byte, so the fallback cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError())
        text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return text.trimmed();
}

} // namespace

std::optional<DiscMetadata> CdTextMetadata(const std::string& lines, const Disc& disc) {
    if (lines.empty() || disc.Empty())
        return std::nullopt;
    DiscMetadata metadata;
    metadata.tracks.resize(disc.Tracks().size());
    bool named = false;
    std::string_view rest(lines);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        // Two tabs are required: "3\tTITLE\tBlue" gives number 3, field TITLE and text Blue.
        // Further tabs stay in the text.
        if (tab2 == std::string_view::npos)
            continue;
        int number = -1;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab1, number);
        // The number must fill its whole field, so "3a" is rejected.
        if (ec != std::errc() || ptr != line.data() + tab1)
            continue;
        const std::string_view field = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const QString text = DecodeText(line.substr(tab2 + 1));
        if (text.isEmpty() || (field != "TITLE" && field != "PERFORMER"))
            continue;
        const bool title = field == "TITLE";
        if (number == 0) {
            (title ? metadata.album : metadata.artist) = text;
            named = true;
            continue;
        }
        // Slots follow disc order, not track numbers: on a disc that starts at track 5, number 5
        // fills slot 0. A number the disc lacks names nothing, and a repeated field keeps its last
        // text.
        for (std::size_t i = 0; i < disc.Tracks().size(); ++i) {
            if (disc.Tracks()[i].number != number)
                continue;
            if (title)
                metadata.tracks[i].title = text;
            else
                metadata.tracks[i].artist = text;
            named = true;
        }
    }
    if (!named)
        return std::nullopt;
    // A track "by" the disc's own performer is simply the disc's.
    for (TrackMetadata& track : metadata.tracks) {
        // Compared only after all lines are read, as the disc's performer may come after those of
        // its tracks.
        if (track.artist == metadata.artist)
            track.artist.clear();
    }
    return metadata;
}

std::optional<DiscMetadata> ReadCdText(TCDRip& reader, int drive, const Disc& disc) {
    return CdTextMetadata(reader.CdText(drive), disc);
}

} // namespace korvala
