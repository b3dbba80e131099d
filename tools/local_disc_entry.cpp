/*
 * Files a generated disc's names in an INI database under the section that a lookup of the same
 * disc would use. MsfToc packs the image's track layout into a TOC, and WriteLocalDiscEntry passes
 * that TOC through Disc::FromToc to get the section name. The packing therefore decides which
 * entry is written. The text fields go through ToLatin1 on their way into the file.
 */
#include "local_disc_entry.h"

#include "core/disc.h"
#include "profile/profile_file.h"

#include <stdexcept>

namespace korvala::tools {

namespace {

// UTF-8 to ISO-8859-1; a character outside it, or a broken sequence, becomes '?'.
std::string ToLatin1(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; a stray continuation byte (0x80 to 0xBF) gets 1
        // and so never counts as whole.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        bool whole = i + length <= text.size() && length > 1;
        for (int k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole && length == 2) {
            // Two bytes reach up to U+07FF, so the result still needs a range check. C3 A9 gives
            // (3 << 6) | 0x29 = 0xE9, which fits.
            const unsigned code =
                ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        // A whole character is skipped at once and leaves one '?' at most. A broken one advances a
        // single byte, so valid text right after it is still read.
        i += whole ? length : 1;
    }
    return out;
}

} // namespace

TOC MsfToc(const DiscImage& image) {
    TOC toc{};
    const int count = static_cast<int>(image.tracks.size());
    // The lead-out takes an entry of its own after the tracks, hence >= and not >.
    if (count == 0 || count >= kTocMaxEntries)
        throw std::invalid_argument("a disc has 1 to 99 tracks");
    auto put = [&](TOCTRACK& entry, int number, bool data, int lba) {
        const MsfAddress msf = MsfOfLba(lba);
        entry.adrControl = static_cast<uint8_t>(0x10 | (data ? kTocDataTrackBit : 0));
        entry.trackNumber = static_cast<uint8_t>(number);
        entry.addr[1] = static_cast<uint8_t>(msf.minute);
        entry.addr[2] = static_cast<uint8_t>(msf.second);
        entry.addr[3] = static_cast<uint8_t>(msf.frame);
    };
    for (int i = 0; i < count; ++i) {
        const DiscTrack& track = image.tracks[std::size_t(i)];
        put(toc.tracks[i], track.number, track.data, track.startLba);
    }
    put(toc.tracks[count], kTocLeadOutTrack, false, image.leadOut);
    toc.firstTrack = static_cast<uint8_t>(image.tracks.front().number);
    toc.lastTrack = static_cast<uint8_t>(image.tracks.back().number);
    // The length counts the two track number bytes and the descriptors, lead-out included, but not
    // the length field itself. It is stored high byte first.
    const int length = 2 + (count + 1) * static_cast<int>(sizeof(TOCTRACK));
    toc.tocLen[0] = static_cast<uint8_t>(length >> 8);
    toc.tocLen[1] = static_cast<uint8_t>(length);
    return toc;
}

void WriteLocalDiscEntry(const std::filesystem::path& ini, const DiscImage& image,
                         const LocalDiscEntry& entry) {
    const std::string section =
        Disc::FromToc(MsfToc(image), TocAddressForm::Msf).LocalDiscSection();
    // Data tracks shape the section name through the TOC but are not counted or titled in the
    // entry.
    int audioTracks = 0;
    for (const DiscTrack& track : image.tracks)
        audioTracks += track.data ? 0 : 1;

    // Loading the existing file first is what keeps the other discs' sections when it is saved
    // again.
    auto file = profile::ProfileFile::Load(ini.string());
    file.Set(section, "EntryType", "1");
    file.Set(section, "artist", ToLatin1(entry.artist));
    file.Set(section, "title", ToLatin1(entry.album));
    file.Set(section, "year", ToLatin1(entry.year));
    file.Set(section, "genre", ToLatin1(entry.genre));
    file.Set(section, "numtracks", std::to_string(audioTracks));
    for (int i = 0; i < audioTracks; ++i) {
        const std::string title = std::size_t(i) < entry.titles.size()
                                      ? ToLatin1(entry.titles[std::size_t(i)])
                                      : "Track " + std::to_string(i + 1);
        // Keys count from 0 while the fallback names count from 1, so key "0" may hold "Track 1".
        file.Set(section, std::to_string(i), title);
    }
    if (!file.Save(ini.string()))
        throw std::runtime_error("cannot write " + ini.string());
}

} // namespace korvala::tools
