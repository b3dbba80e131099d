/*
 * Finds a drive's read offset by testing a whole range of offsets on one pass over each compared
 * track. FindReadOffset sets the drive's correction to 0, then ScanAround streams a track with a
 * margin on both sides into a V1OffsetScan. The scan's sums, one per offset, are matched against
 * the lookup's pressings and tallied by offset. The reader's correction outlives the call, so both
 * the early return and the normal path put the old value back.
 */
#include "core/offset_find.h"

#include "accuraterip/offset_search.h"
#include "cd/cd_rip.h"
#include "settings/read_offsets.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace korvala {

namespace {

// Audio tracks compared: enough to tell a true offset from a chance match.
constexpr int kTracksCompared = 2;
// Frames read at once, as a rip reads.
constexpr int kReadFrames = 5;

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load();
}

// Feeds `scan` the track's audio as the drive gives it, uncorrected, from `range` samples
// before its first to `range` after its last, silence outside the disc. False with `result`
// saying why.
bool ScanAround(TCDRip& reader, int drive, const Disc& disc, const Disc::Track& track, int range,
                const std::atomic<bool>* stop, accuraterip::V1OffsetScan& scan,
                OffsetFindResult& result) {
    // Sample i of the scan's audio is the disc's sample from + i.
    const long from = long{track.startLba} * 588 - range;
    // Wider than the track by `range` at both ends, so the track shifted by up to `range` samples
    // either way still lies inside. With range 1000, a track of 10 frames needs 5880 + 2000 = 7880
    // samples.
    const long samples = long{track.frames} * 588 + 2L * range;
    // Samples given to the scan so far, and so the window position of the next one. Silence and
    // disc audio both advance it, which keeps the two in order without a gap.
    long fed = 0;
    static constexpr uint8_t kSilence[588 * 4] = {};
    const auto silenceUpTo = [&](long to) {
        for (; fed < to; fed += std::min(588L, to - fed))
            scan.Add(kSilence, static_cast<uint64_t>(std::min(588L, to - fed)));
    };
    // Rounded up to whole frames, since the reader takes no less: range 1000 gives 1587 / 588 = 2
    // frames, or 1176 samples.
    const int margin = (range + 587) / 588;
    const int first = std::max(0, track.startLba - margin);
    const int end = std::min(disc.LeadOutLba(), track.startLba + track.frames + margin);
    for (int lba = first; lba < end; lba += kReadFrames) {
        if (Stopped(stop)) {
            result.status = OffsetFindResult::Status::Stopped;
            return false;
        }
        const int n = std::min(kReadFrames, end - lba);
        const uint8_t* data = nullptr;
        const int bytes = reader.ReadAudio(drive, lba, n, data);
        // A short read counts as a failure too, because missing samples would shift what follows.
        // With 2 whole frames returned at LBA 100, the message names frame 102.
        if (data == nullptr || bytes != n * 2352) {
            result.status = OffsetFindResult::Status::ReadFailed;
            result.message =
                QCoreApplication::translate(
                    "OffsetFind", "Frame %1 could not be read; offset find needs a clean disc")
                    .arg(lba + bytes / 2352)
                    .toStdString();
            return false;
        }
        // Only the samples asked for, straight from the read, with no copy of the track.
        const long read = long{lba} * 588;
        // Cuts the block to the window. With range 1000 and a 2-frame margin, the first read
        // starts 176 samples too early, so 704 bytes are skipped.
        const long low = std::max(read, from);
        const long high = std::min(read + long{n} * 588, from + samples);
        if (low < high) {
            // Adds silence when the window starts before LBA 0; for later blocks, which follow on
            // directly, it adds nothing.
            silenceUpTo(low - from);
            scan.Add(data + (low - read) * 4, static_cast<uint64_t>(high - low));
            fed = high - from;
        }
    }
    silenceUpTo(samples);
    return true;
}

} // namespace

OffsetFindResult FindReadOffset(TCDRip& reader, int drive, const Disc& disc,
                                const accuraterip::Lookup& lookup, const std::atomic<bool>* stop) {
    OffsetFindResult result;
    const accuraterip::DiscIds ids = disc.AccurateRipIds();
    // Uncorrected reads: every candidate is taken from what the drive itself gives.
    const int kept = reader.ReadOffset(drive);
    reader.SetReadOffset(drive, 0);
    constexpr int range = kMaxStoredReadOffset;
    std::map<int, OffsetCandidate> tallies;
    int audioIndex = 0;
    const int audioTracks = ids.audioTracks;
    for (const Disc::Track& track : disc.Tracks()) {
        if (track.data())
            continue;
        // Counts audio tracks alone, as this index also picks the track inside a pressing.
        const int index = audioIndex++;
        if (result.compared == kTracksCompared)
            break;
        ++result.compared;
        accuraterip::V1OffsetScan scan(uint64_t(track.frames) * 588, range, index == 0,
                                       index + 1 == audioTracks);
        if (!ScanAround(reader, drive, disc, track, range, stop, scan, result)) {
            reader.SetReadOffset(drive, kept);
            return result;
        }
        const std::vector<uint32_t> sums = scan.Sums();
        // Slot 0 holds the sum for -range and slot 2 * range the one for +range, hence the shift
        // by `range`.
        for (int o = -range; o <= range; ++o) {
            const uint32_t sum = sums[static_cast<std::size_t>(o + range)];
            int confidence = 0;
            for (const accuraterip::Pressing& pressing : lookup.pressings)
                if (static_cast<std::size_t>(index) < pressing.tracks.size() &&
                    pressing.tracks[static_cast<std::size_t>(index)].checksum == sum)
                    confidence += pressing.tracks[static_cast<std::size_t>(index)].confidence;
            if (confidence > 0) {
                OffsetCandidate& tally = tallies[o];
                tally.offset = o;
                // Once per track, however many pressings agree; their confidences are summed, so
                // matches of 12 and 5 give one track with 17.
                ++tally.tracks;
                tally.confidence += confidence;
            }
        }
    }
    reader.SetReadOffset(drive, kept);
    if (tallies.empty()) {
        result.status = OffsetFindResult::Status::NoMatch;
        result.message =
            QCoreApplication::translate(
                "OffsetFind", "No read offset from -%1 to +%1 gives the database's checksums")
                .arg(range)
                .toStdString();
        return result;
    }
    for (const auto& entry : tallies)
        result.matches.push_back(entry.second);
    // The operands are swapped to sort in descending order: 2 tracks with confidence 10 come
    // before 1 track with 200. Full ties keep the map's order, lowest offset first.
    std::stable_sort(result.matches.begin(), result.matches.end(),
                     [](const OffsetCandidate& x, const OffsetCandidate& y) {
                         return std::tie(y.tracks, y.confidence) < std::tie(x.tracks, x.confidence);
                     });
    result.status = OffsetFindResult::Status::Found;
    return result;
}

} // namespace korvala
