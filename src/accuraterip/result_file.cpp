/*
 * Converts result files between bytes and pressings, and judges a track's checksums against them.
 * ParseResultFile feeds the Lookup that the database client fills; CompareTrack reduces that
 * Lookup to a TrackResult, and the two describing functions turn the result into text.
 * BuildResultFile is the inverse of the parser. All of it works on its arguments alone, without
 * shared state.
 */
#include "accuraterip/result_file.h"

namespace korvala::accuraterip {

namespace {

// One count byte and three 32-bit ids: 1 + 3 * 4.
constexpr std::size_t kHeaderBytes = 13;
// One confidence byte and two 32-bit checksums: 1 + 2 * 4.
constexpr std::size_t kEntryBytes = 9;

// The caller makes sure that four bytes remain at `at`. The casts to uint8_t keep a byte such as
// 0xF0 at 240 where char is signed: F0 01 00 00 reads as 496.
uint32_t Le32(std::string_view bytes, std::size_t at) {
    return uint32_t{static_cast<uint8_t>(bytes[at])} |
           uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 16 |
           uint32_t{static_cast<uint8_t>(bytes[at + 3])} << 24;
}

void PutLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFFu);
}

} // namespace

// Empty input is a valid file of no pressings and gives an empty vector, not nullopt. One bad
// pressing rejects the whole file, including those already read.
std::optional<std::vector<Pressing>> ParseResultFile(std::string_view bytes) {
    std::vector<Pressing> pressings;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kHeaderBytes)
            return std::nullopt;
        Pressing pressing;
        pressing.ids.audioTracks = static_cast<uint8_t>(bytes[at]);
        pressing.ids.id1 = Le32(bytes, at + 1);
        pressing.ids.id2 = Le32(bytes, at + 5);
        pressing.ids.cddb = Le32(bytes, at + 9);
        at += kHeaderBytes;
        const auto tracks = static_cast<std::size_t>(pressing.ids.audioTracks);
        // `at` never passes the end, so the subtraction cannot wrap. A pressing of 12 tracks needs
        // 12 * 9 = 108 bytes after its header.
        if (tracks == 0 || bytes.size() - at < tracks * kEntryBytes)
            return std::nullopt;
        for (std::size_t t = 0; t < tracks; ++t, at += kEntryBytes)
            pressing.tracks.push_back(
                {static_cast<uint8_t>(bytes[at]), Le32(bytes, at + 1), Le32(bytes, at + 5)});
        pressings.push_back(std::move(pressing));
    }
    return pressings;
}

std::string BuildResultFile(const std::vector<Pressing>& pressings) {
    std::string out;
    for (const Pressing& pressing : pressings) {
        // The count comes from the entries, not from ids.audioTracks, so it agrees with what
        // follows. It is one byte: 1 to 255 tracks survive a round trip through ParseResultFile.
        out += static_cast<char>(pressing.tracks.size());
        PutLe32(out, pressing.ids.id1);
        PutLe32(out, pressing.ids.id2);
        PutLe32(out, pressing.ids.cddb);
        for (const ResultEntry& entry : pressing.tracks) {
            out += static_cast<char>(entry.confidence);
            PutLe32(out, entry.checksum);
            PutLe32(out, entry.offsetChecksum);
        }
    }
    return out;
}

TrackResult CompareTrack(const Lookup& lookup, int index, uint32_t v1, uint32_t v2) {
    TrackResult result;
    if (lookup.status != LookupStatus::Found) {
        result.verdict = lookup.status == LookupStatus::NotInDatabase ? Verdict::NotInDatabase
                                                                      : Verdict::Unavailable;
        return result;
    }
    int v1Confidence = 0;
    int v2Confidence = 0;
    int place = 0;
    for (const Pressing& pressing : lookup.pressings) {
        // Counted before the skip, so a pressing without this track still uses up its number.
        ++place;
        if (index < 0 || static_cast<std::size_t>(index) >= pressing.tracks.size())
            continue;
        const ResultEntry& entry = pressing.tracks[static_cast<std::size_t>(index)];
        result.totalConfidence += entry.confidence;
        TrackResult::PressingVerdict verdict{place, false, false, entry.confidence};
        // v2 is tried first, so an entry equal to both checksums counts once, as v2.
        if (entry.checksum == v2) {
            v2Confidence += entry.confidence;
            verdict.matched = verdict.v2 = true;
        } else if (entry.checksum == v1) {
            v1Confidence += entry.confidence;
            verdict.matched = true;
        }
        result.pressings.push_back(verdict);
    }
    // Any v2 agreement decides the result, and v1 confidence is not added to it: v2 entries of 12
    // and a v1 entry of 3 give 12 of 15, v2. A matching entry of confidence 0 is marked in
    // `pressings` but does not make a Match.
    if (v2Confidence > 0 || v1Confidence > 0) {
        result.verdict = Verdict::Match;
        result.v2 = v2Confidence > 0;
        result.confidence = result.v2 ? v2Confidence : v1Confidence;
    } else {
        // With no confidence at all, because no pressing holds the track or each entry has 0, the
        // track counts as unknown rather than as a mismatch.
        result.verdict = result.totalConfidence > 0 ? Verdict::Mismatch : Verdict::NotInDatabase;
    }
    return result;
}

// `lookup` should be the one `result` was computed from: an Unavailable verdict does not say why,
// so the status and detail are taken from there.
std::string Describe(const TrackResult& result, const Lookup& lookup) {
    switch (result.verdict) {
    case Verdict::Match:
        return "Accurately ripped (confidence " + std::to_string(result.confidence) + " of " +
               std::to_string(result.totalConfidence) + (result.v2 ? ", v2)" : ", v1)");
    case Verdict::Mismatch:
        return "Not accurately ripped: the database holds other checksums (" +
               std::to_string(result.totalConfidence) + " submissions)";
    case Verdict::NotInDatabase:
        return "Not in the AccurateRip database";
    case Verdict::Unavailable:
        break;
    }
    // The database answered, with something that is not a result file.
    if (lookup.status == LookupStatus::BadReply)
        return "The AccurateRip database's reply could not be read" +
               (lookup.detail.empty() ? std::string() : " (" + lookup.detail + ")");
    return "AccurateRip database not reachable" +
           (lookup.detail.empty() ? std::string() : " (" + lookup.detail + ")");
}

std::string DescribePressings(const TrackResult& result) {
    std::string text;
    for (const TrackResult::PressingVerdict& p : result.pressings) {
        // The separator goes before each item but the first, so an empty list gives an empty
        // string.
        if (!text.empty())
            text += "; ";
        text += "#" + std::to_string(p.pressing) +
                (p.matched ? std::string(" matched (") + (p.v2 ? "v2" : "v1") + ", confidence "
                           : std::string(" other checksum (confidence ")) +
                std::to_string(p.confidence) + ")";
    }
    return text;
}

} // namespace korvala::accuraterip
