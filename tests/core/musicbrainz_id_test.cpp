// The MusicBrainz disc id and TOC of the disc value, against libdiscid's own computation.

#include "core/musicbrainz_disc.h"

#include <algorithm>
#include <discid/discid.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace korvala {
namespace {

// Tracks first.. at `starts` (LBA), then the lead-out; `dataTracks` by number.
Disc DiscOf(const std::vector<int>& starts, int leadOut, const std::vector<int>& dataTracks = {},
            const std::vector<int>& sessions = {}, int first = 1) {
    TOC toc{};
    toc.firstTrack = static_cast<uint8_t>(first);
    toc.lastTrack = static_cast<uint8_t>(first + static_cast<int>(starts.size()) - 1);
    const auto put = [&](std::size_t i, int number, int lba, bool data) {
        TOCTRACK& e = toc.tracks[i];
        e.trackNumber = static_cast<uint8_t>(number);
        e.adrControl = static_cast<uint8_t>(0x10 | (data ? kTocDataTrackBit : 0));
        const auto v = static_cast<uint32_t>(lba);
        e.addr[0] = static_cast<uint8_t>(v >> 24);
        e.addr[1] = static_cast<uint8_t>(v >> 16);
        e.addr[2] = static_cast<uint8_t>(v >> 8);
        e.addr[3] = static_cast<uint8_t>(v);
    };
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int number = first + static_cast<int>(i);
        put(i, number, starts[i], std::ranges::find(dataTracks, number) != dataTracks.end());
    }
    put(starts.size(), kTocLeadOutTrack, leadOut, false);
    return Disc::FromToc(toc, TocAddressForm::Lba, sessions);
}

struct LibDiscId {
    std::string id;
    std::string toc;
};

// What libdiscid makes of tracks first..last at `offsets` (lead-in counted) and `leadOut`.
LibDiscId FromLibDiscId(int first, const std::vector<int>& offsets, int leadOut) {
    std::unique_ptr<DiscId, void (*)(DiscId*)> id(discid_new(), discid_free);
    std::vector<int> table(100, 0);
    table[0] = leadOut;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        table[static_cast<std::size_t>(first) + i] = offsets[i];
    const int last = first + static_cast<int>(offsets.size()) - 1;
    if (!discid_put(id.get(), first, last, table.data()))
        return {"put failed: " + std::string(discid_get_error_msg(id.get())), {}};
    return {discid_get_id(id.get()), discid_get_toc_string(id.get())};
}

// libdiscid's toc string is spaced; the query joins the same numbers with '+'.
std::string Spaced(std::string query) {
    std::ranges::replace(query, '+', ' ');
    return query;
}

TEST(MusicBrainzId, AudioDiscsAgreeWithLibDiscId) {
    struct Case {
        const char* name;
        Disc disc;
    };
    std::vector<Case> cases = {
        // The AccurateRip examples' audio discs.
        {"two audio tracks", DiscOf({0, 16000}, 32000)},
        {"one track after a hidden gap", DiscOf({33}, 4533)},
        {"starts at track 3", DiscOf({0, 20000, 40000}, 60000, {}, {}, 3)},
    };
    std::mt19937 random(20261216);
    for (int trackCount : {1, 2, 12, 40, 99}) {
        std::vector<int> starts;
        int at = static_cast<int>(random() % 300);
        const int maxLength = 4500 * 79 / trackCount;
        for (int i = 0; i < trackCount; ++i) {
            starts.push_back(at);
            at += 300 + static_cast<int>(random() % static_cast<unsigned>(maxLength - 300));
        }
        cases.push_back({"generated", DiscOf(starts, at)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.disc.Tracks().size()));
        std::vector<int> offsets;
        for (const Disc::Track& track : c.disc.Tracks())
            offsets.push_back(track.startLba + 150);
        const LibDiscId expected =
            FromLibDiscId(c.disc.FirstTrack(), offsets, c.disc.LeadOutLba() + 150);
        const std::string id = MusicBrainzDiscId(c.disc);
        EXPECT_EQ(id, expected.id);
        EXPECT_EQ(id.size(), 28u);
        EXPECT_EQ(Spaced(musicbrainz::TocQueryOf(MusicBrainzToc(c.disc))), expected.toc);
    }
}

// An enhanced CD: the data track after the audio is left out, and the lead-out is where the
// last audio track ends, the session gap before it, whether or not the drive reported sessions.
TEST(MusicBrainzId, EnhancedDiscEndsAtTheLastAudioTrack) {
    const std::vector<int> starts = {0, 10000, 30000};
    const LibDiscId expected = FromLibDiscId(1, {150, 10150}, 30000 - 11400 + 150);
    for (const auto& sessions : {std::vector<int>{}, std::vector<int>{3}}) {
        const Disc disc = DiscOf(starts, 40000, {3}, sessions);
        const musicbrainz::MbToc toc = MusicBrainzToc(disc);
        EXPECT_EQ(toc.last, 2);
        EXPECT_EQ(toc.leadOut, 30000 - 11400 + 150);
        EXPECT_EQ(MusicBrainzDiscId(disc), expected.id);
        EXPECT_EQ(Spaced(musicbrainz::TocQueryOf(toc)), expected.toc);
    }
    // The id differs from the plain reading that keeps the data track.
    EXPECT_NE(expected.id, FromLibDiscId(1, {150, 10150, 30150}, 40150).id);
    // A data track first (mixed mode) stays in.
    const Disc mixed = DiscOf({0, 20000, 35000}, 50000, {1});
    EXPECT_EQ(MusicBrainzDiscId(mixed), FromLibDiscId(1, {150, 20150, 35150}, 50150).id);
}

TEST(MusicBrainzId, NoAudioNoId) {
    EXPECT_EQ(MusicBrainzDiscId(Disc{}), "");
    EXPECT_EQ(MusicBrainzDiscId(DiscOf({0}, 30000, {1})), "");
    EXPECT_EQ(musicbrainz::DiscIdOf({1, 2, 1000, {150}}), ""); // one offset for two tracks
}

} // namespace
} // namespace korvala
