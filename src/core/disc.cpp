/*
 * Decodes a TOC record into a Disc and derives its ids and display rows from it. FromToc fixes the
 * start addresses first and the lengths second; AddCodes then relies on those lengths to judge
 * pre-gaps. The id methods recompute from the tracks and lead-out at each call and cache nothing.
 * They differ in what they count: CddbId includes data tracks, while LocalDiscKey and the
 * AccurateRip sums leave them out.
 */
#include "core/disc.h"

#include "cddb/disc_id.h"
#include "common/frame_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace korvala {

namespace {

// The LBA of one TOC entry: its big-endian address, or its minute/second/frame address less the
// lead-in.
int EntryLba(const TOCTRACK& entry, TocAddressForm form) {
    if (form == TocAddressForm::Msf)
        return LbaOfMsf({entry.addr[1], entry.addr[2], entry.addr[3]});
    // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more would
    // not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(entry.addr[0]) << 24 |
                                static_cast<uint32_t>(entry.addr[1]) << 16 |
                                static_cast<uint32_t>(entry.addr[2]) << 8 | entry.addr[3]);
}

} // namespace

MsfAddress MsfOfLba(int lba) {
    const int frames = lba + kLeadInFrames;
    // A minute is 4500 frames (60 * 75). LBA 0 becomes frame 150, which is 0:02:00, and LbaOfMsf
    // turns that back into 0.
    return {frames / 4500, frames / 75 % 60, frames % 75};
}

int LbaOfMsf(const MsfAddress& msf) {
    return (msf.minute * 60 + msf.second) * 75 + msf.frame - kLeadInFrames;
}

int DigitSum(uint32_t value) {
    int sum = 0;
    for (; value > 0; value /= 10)
        sum += static_cast<int>(value % 10);
    return sum;
}

Disc Disc::FromToc(const TOC& toc, TocAddressForm form, std::span<const int> sessionFirstTracks) {
    Disc disc;
    // A drive without a disc leaves the record zeroed; no disc has a track 0.
    if (toc.lastTrack == 0)
        return disc;
    disc.firstTrack_ = toc.firstTrack;
    disc.lastTrack_ = toc.lastTrack;
    // A first track above the last gives a count of 0 and so an empty disc.
    const int count =
        std::clamp(int{toc.lastTrack} - int{toc.firstTrack} + 1, 0, kTocMaxEntries - 1);
    disc.tracks_.reserve(static_cast<std::size_t>(count));
    int session = 1;
    for (int i = 0; i < count; ++i) {
        Track track;
        track.number = toc.firstTrack + i;
        // The first track belongs to session 1 even when the list names it, hence the test on i.
        if (std::ranges::find(sessionFirstTracks, track.number) != sessionFirstTracks.end() &&
            i > 0)
            ++session;
        track.session = session;
        track.startLba = EntryLba(toc.tracks[i], form);
        track.control = static_cast<uint8_t>(toc.tracks[i].adrControl & 0x0F);
        disc.tracks_.push_back(track);
    }
    disc.leadOutLba_ = EntryLba(toc.tracks[count], form);
    // Lengths need a second pass, since each depends on the start and session of the following
    // track.
    for (std::size_t i = 0; i < disc.tracks_.size(); ++i) {
        Track& track = disc.tracks_[i];
        if (i + 1 == disc.tracks_.size()) {
            track.frames = disc.leadOutLba_ - track.startLba;
            continue;
        }
        const Track& next = disc.tracks_[i + 1];
        // For starts 200000 and 250000 in different sessions the track gets 250000 - 200000 -
        // 11400 = 38600 frames. With the second at 205000 the result would be negative, so the
        // plain 5000 is kept.
        const int gap = next.session != track.session ? kSessionGapFrames : 0;
        // A drive that reports sessions closer than the gap keeps the plain length.
        track.frames = next.startLba - track.startLba - gap;
        if (gap > 0 && track.frames <= 0)
            track.frames = next.startLba - track.startLba;
    }
    return disc;
}

void Disc::AddCodes(const DISCCODES& codes) {
    // The fields may fill their arrays without a terminator, so the search for one stops at the
    // field's size.
    const auto text = [](const char* field, std::size_t size) {
        return std::string(field, strnlen(field, size));
    };
    mcn_ = text(codes.mcn, sizeof codes.mcn);
    const int count = std::min<int>(codes.count, kTocMaxEntries - 1);
    for (int i = 0; i < count; ++i) {
        const TRACKCODES& entry = codes.tracks[i];
        const auto it = std::ranges::find(tracks_, int{entry.trackNumber}, &Track::number);
        // Codes for numbers the disc lacks, or for data tracks, are dropped.
        if (it == tracks_.end() || it->data())
            continue;
        it->isrc = text(entry.isrc, sizeof entry.isrc);
        // A gap is never longer than the track before it, nor before LBA 0.
        const int room = it == tracks_.begin() ? it->startLba : std::prev(it)->frames;
        // An implausible gap is stored as 0 rather than shortened: 12000 frames after a track of
        // 10000 counts as none.
        it->pregapFrames = entry.pregapFrames > 0 && entry.pregapFrames <= room
                               ? static_cast<int>(entry.pregapFrames)
                               : 0;
    }
}

int Disc::GapBeforeTrackOne() const {
    if (tracks_.empty())
        return 0;
    const Track& first = tracks_.front();
    return first.number == 1 && !first.data() && first.startLba > 0 ? first.startLba : 0;
}

// The pointer leads into the disc's own track list, so it must not outlive the disc or an
// assignment to it.
const Disc::Track* Disc::FindTrack(int number) const {
    const auto it = std::ranges::find(tracks_, number, &Track::number);
    return it == tracks_.end() ? nullptr : &*it;
}

uint32_t Disc::CddbId() const {
    int digits = 0;
    for (const Track& track : tracks_)
        digits += DigitSum(static_cast<uint32_t>(MsfSeconds(track.startLba)));
    const int firstStart = tracks_.empty() ? leadOutLba_ : tracks_.front().startLba;
    // Both ends are cut to whole seconds before subtracting, as the id requires; dividing the
    // frame difference could be off by one. Tracks at LBA 0 and 13350 with lead-out 29850 start at
    // seconds 2 and 180 and end at 400: digit sum 11, length 398, 2 tracks, id 0x0B018E02.
    const auto seconds = static_cast<uint32_t>(MsfSeconds(leadOutLba_) - MsfSeconds(firstStart));
    return static_cast<uint32_t>(digits % 255) << 24 | seconds << 8 |
           static_cast<uint32_t>(tracks_.size());
}

TCddbDiscInfo Disc::CddbInfo() const {
    TCddbDiscInfo info;
    info.DiscId = CddbId();
    info.TrackCount = static_cast<int>(tracks_.size());
    for (const Track& track : tracks_)
        info.Offsets.push_back(track.startLba + kLeadInFrames);
    // Counted from the start of the lead-in, so that disc reports 400 here and not the 398 inside
    // its id.
    info.LengthSeconds = MsfSeconds(leadOutLba_);
    info.LocalKey = LocalDiscKey();
    return info;
}

uint32_t Disc::LocalDiscKey() const {
    uint32_t key = 0;
    for (const Track& track : tracks_) {
        if (track.data())
            continue;
        const MsfAddress msf = MsfOfLba(track.startLba);
        // Starts at 0:02:00 and 3:00:00 add 0x000200 and 0x030000, giving 0x030200.
        key += static_cast<uint32_t>(msf.minute) << 16 | static_cast<uint32_t>(msf.second) << 8 |
               static_cast<uint32_t>(msf.frame);
    }
    return key;
}

std::string Disc::LocalDiscSection() const {
    // The qualification is needed because the member of the same name hides the free function.
    return korvala::LocalDiscSection(LocalDiscKey());
}

accuraterip::DiscIds Disc::AccurateRipIds() const {
    accuraterip::DiscIds ids;
    if (tracks_.empty())
        return ids;
    uint32_t place = 0;
    for (const Track& track : tracks_) {
        if (track.data())
            continue;
        // place numbers the audio tracks alone, so a data track leaves no hole in the weights.
        ++place;
        const auto start = static_cast<uint32_t>(track.startLba);
        ids.id1 += start;
        ids.id2 += std::max(start, 1u) * place;
    }
    const auto leadOut = static_cast<uint32_t>(leadOutLba_);
    ids.id1 += leadOut;
    // The lead-out is weighted as one more track, and an address of 0 counts as 1 in id2. Starts 0
    // and 13350 with lead-out 29850 give id1 = 43200 and id2 = 1 + 26700 + 89550 = 116251.
    ids.id2 += std::max(leadOut, 1u) * (place + 1);
    ids.audioTracks = static_cast<int>(place);
    ids.cddb = CddbId();
    return ids;
}

void FillTrackInfo(TTrackInfo& info, int number, int startLba, int frames) {
    std::memset(&info, 0, sizeof info);
    info.Number = number;
    std::snprintf(info.Name, sizeof info.Name, "Track%d", number);
    info.StartLBA = startLba;
    info.Frames = frames;
    info.SizeMB = static_cast<float>(frames * 2352.0 * (1.0 / 1024) * (1.0 / 1024));
    // A length past 9999 minutes (no disc has one) is cut rather than overrunning the field.
    const std::string time = FrameTime(frames);
    // The copy stops one byte short of the field, where the zero from memset remains as the
    // terminator.
    std::memcpy(info.Time, time.data(), std::min(time.size(), sizeof info.Time - 1));
}

std::vector<TTrackInfo> TrackInfoTable(const Disc& disc) {
    std::vector<TTrackInfo> rows;
    rows.reserve(disc.Tracks().size() + 1);
    // The hidden row shifts the others by one, so a row's position is no track index; Number
    // identifies the track. Its generated name "Track0" is then replaced.
    if (disc.HiddenTrackFrames() > 0) {
        TTrackInfo& hidden = rows.emplace_back();
        FillTrackInfo(hidden, kHiddenTrackNumber, 0, disc.HiddenTrackFrames());
        std::snprintf(hidden.Name, sizeof hidden.Name, "%s", kHiddenTrackName);
    }
    for (const Disc::Track& track : disc.Tracks())
        FillTrackInfo(rows.emplace_back(), track.number, track.startLba, track.frames);
    return rows;
}

} // namespace korvala
