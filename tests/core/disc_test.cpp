// The disc value: one decoder for both address forms of the reader's TOC record, sessions, and
// every id as a function of it, checked against libdiscid and worked examples.

#include "cddb/cddb_module.h"
#include "core/disc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <discid/discid.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace korvala {
namespace {

struct Entry {
    int number;
    int lba;
    uint8_t control = 0;
};

constexpr uint8_t kData = kTocDataTrackBit;

// A record as the reader fills it: `entries` are the tracks, then the lead-out.
TOC Record(const std::vector<Entry>& entries, TocAddressForm form) {
    TOC toc{};
    toc.firstTrack = static_cast<uint8_t>(entries.front().number);
    toc.lastTrack = static_cast<uint8_t>(entries[entries.size() - 2].number);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TOCTRACK& e = toc.tracks[i];
        e.trackNumber = static_cast<uint8_t>(entries[i].number);
        e.adrControl = static_cast<uint8_t>(0x10 | entries[i].control);
        const int lba = entries[i].lba;
        if (form == TocAddressForm::Msf) {
            const int f = lba + 150;
            e.addr[1] = static_cast<uint8_t>(f / 4500);
            e.addr[2] = static_cast<uint8_t>(f / 75 % 60);
            e.addr[3] = static_cast<uint8_t>(f % 75);
        } else {
            const auto v = static_cast<uint32_t>(lba);
            e.addr[0] = static_cast<uint8_t>(v >> 24);
            e.addr[1] = static_cast<uint8_t>(v >> 16);
            e.addr[2] = static_cast<uint8_t>(v >> 8);
            e.addr[3] = static_cast<uint8_t>(v);
        }
    }
    return toc;
}

// Tracks 1.. at `starts` (LBA), then the lead-out.
Disc DiscOf(const std::vector<int>& starts, int leadOut, const std::vector<int>& dataTracks = {},
            const std::vector<int>& sessions = {}) {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const bool data = std::ranges::find(dataTracks, number) != dataTracks.end();
        entries.push_back({number, starts[i], data ? kData : uint8_t{0}});
    }
    entries.push_back({kTocLeadOutTrack, leadOut});
    return Disc::FromToc(Record(entries, TocAddressForm::Lba), TocAddressForm::Lba, sessions);
}

std::string Hex8(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
    return text;
}

// libdiscid's freedb id of a TOC given as LBAs; its offsets count the lead-in and take the
// lead-out first.
std::string LibDiscIdFreedbId(const Disc& disc) {
    std::unique_ptr<DiscId, void (*)(DiscId*)> id(discid_new(), discid_free);
    std::vector<int> offsets{disc.LeadOutLba() + 150};
    for (const Disc::Track& track : disc.Tracks())
        offsets.push_back(track.startLba + 150);
    if (!discid_put(id.get(), disc.FirstTrack(), disc.LastTrack(), offsets.data()))
        return "put failed: " + std::string(discid_get_error_msg(id.get()));
    return discid_get_freedb_id(id.get());
}

TEST(Disc, BothAddressFormsGiveTheSameDisc) {
    // Track 6 is a data track; track 5 has pre-emphasis and may be copied.
    const std::vector<Entry> entries = {
        {4, 0}, {5, 17000, 0x03}, {6, 300000, kData}, {kTocLeadOutTrack, 330000}};
    const Disc lba = Disc::FromToc(Record(entries, TocAddressForm::Lba), TocAddressForm::Lba);
    const Disc msf = Disc::FromToc(Record(entries, TocAddressForm::Msf), TocAddressForm::Msf);
    EXPECT_EQ(lba, msf);
    EXPECT_EQ(lba.FirstTrack(), 4);
    EXPECT_EQ(lba.LastTrack(), 6);
    ASSERT_EQ(lba.Tracks().size(), 3u);
    EXPECT_EQ(lba.LeadOutLba(), 330000);
    const int starts[] = {0, 17000, 300000};
    const int lengths[] = {17000, 283000, 30000};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lba.Tracks()[i].number, 4 + static_cast<int>(i));
        EXPECT_EQ(lba.Tracks()[i].startLba, starts[i]);
        EXPECT_EQ(lba.Tracks()[i].frames, lengths[i]);
        EXPECT_EQ(lba.Tracks()[i].session, 1);
    }
    EXPECT_FALSE(lba.Tracks()[0].preEmphasis());
    EXPECT_TRUE(lba.Tracks()[1].preEmphasis());
    EXPECT_EQ(lba.Tracks()[1].control, 0x03);
    EXPECT_TRUE(lba.Tracks()[2].data());
    EXPECT_FALSE(lba.Tracks()[1].data());
    EXPECT_EQ(lba.FindTrack(5), &lba.Tracks()[1]);
    EXPECT_EQ(lba.FindTrack(3), nullptr);
}

TEST(Disc, TrackCountStaysInsideTheRecord) {
    TOC toc{};
    toc.firstTrack = 1;
    toc.lastTrack = 255; // more entries than the record holds
    EXPECT_EQ(Disc::FromToc(toc, TocAddressForm::Lba).Tracks().size(), 99u);
    toc.firstTrack = 9;
    toc.lastTrack = 3; // last before first
    EXPECT_TRUE(Disc::FromToc(toc, TocAddressForm::Msf).Empty());
    // A drive without a disc leaves the record zeroed: no track 0 comes of it.
    const Disc none = Disc::FromToc(TOC{}, TocAddressForm::Lba);
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.SessionCount(), 0);
    EXPECT_TRUE(TrackInfoTable(none).empty());
    EXPECT_EQ(none.AccurateRipIds().audioTracks, 0);
}

TEST(Disc, CodesJoinTheirTracksAndKeepGapsInsideTheDisc) {
    // Track 1 starts 300 frames in (audio before it), track 3 is data.
    Disc disc = DiscOf({300, 1000, 1200, 5000}, 6000, {3});
    const Disc plain = disc;
    DISCCODES codes{};
    std::memcpy(codes.mcn, "0724384960650", 13);
    const struct {
        int number;
        const char* isrc;
        int32_t gap;
    } given[] = {
        {1, "USABC9900001", 300}, // the whole of LBA 0..299: kept
        {2, "", 701},             // longer than track 1's 700 frames: not a gap
        {3, "USABC9900003", 50},  // a data track has neither
        {4, "USABC9900004", 33},
        {9, "USABC9900009", 10}, // no such track
    };
    codes.count = std::size(given);
    for (std::size_t i = 0; i < std::size(given); ++i) {
        codes.tracks[i].trackNumber = static_cast<uint8_t>(given[i].number);
        std::memcpy(codes.tracks[i].isrc, given[i].isrc, std::strlen(given[i].isrc));
        codes.tracks[i].pregapFrames = given[i].gap;
    }
    disc.AddCodes(codes);
    EXPECT_EQ(disc.Mcn(), "0724384960650");
    const std::vector<std::pair<int, std::string>> want = {
        {300, "USABC9900001"}, {0, ""}, {0, ""}, {33, "USABC9900004"}};
    ASSERT_EQ(disc.Tracks().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(disc.Tracks()[i].pregapFrames, want[i].first);
        EXPECT_EQ(disc.Tracks()[i].isrc, want[i].second);
    }
    // The ids stay functions of the TOC alone.
    EXPECT_EQ(disc.CddbId(), plain.CddbId());
    EXPECT_EQ(disc.AccurateRipIds().id2, plain.AccurateRipIds().id2);
}

TEST(Disc, MsfIsAViewOfTheLba) {
    const std::pair<int, MsfAddress> cases[] = {
        {-150, {0, 0, 0}}, {0, {0, 2, 0}},       {74, {0, 2, 74}},       {75, {0, 3, 0}},
        {4350, {1, 0, 0}}, {16000, {3, 35, 25}}, {329849, {73, 19, 74}},
    };
    for (const auto& [lba, msf] : cases) {
        SCOPED_TRACE(lba);
        EXPECT_EQ(MsfOfLba(lba), msf);
        EXPECT_EQ(LbaOfMsf(msf), lba);
    }
    EXPECT_EQ(MsfSeconds(0), 2);
    EXPECT_EQ(MsfSeconds(74), 2);
    EXPECT_EQ(MsfSeconds(75), 3);
}

class DiscIds : public ::testing::Test {
protected:
    void SetUp() override { ResetCddbModule(); }
};

// Worked by hand: starts at 00:02:00 and 03:35:25, lead-out at 07:10:00.
TEST_F(DiscIds, CddbWorkedExamples) {
    const Disc two = DiscOf({0, 16000}, 32100);
    EXPECT_EQ(two.CddbId(), 0x0A01AC02u);
    const TCddbDiscInfo info = two.CddbInfo();
    EXPECT_EQ(info.DiscId, 0x0A01AC02u);
    EXPECT_EQ(info.TrackCount, 2);
    EXPECT_EQ(info.Offsets, (std::vector<int>{150, 16150}));
    EXPECT_EQ(info.LengthSeconds, 430);
    EXPECT_EQ(info.LocalKey, 0x32519u);
    EXPECT_EQ(two.LocalDiscKey(), 0x32519u);
    EXPECT_EQ(two.LocalDiscSection(), "32519");

    // A data track counts in the id but not in the local key (digit sums 2 + 8 + 3).
    const Disc withData = DiscOf({0, 16000, 22350}, 32140, {3});
    EXPECT_EQ(withData.CddbInfo().Offsets, (std::vector<int>{150, 16150, 22500}));
    EXPECT_EQ(withData.CddbId(), 0x0D01AC03u);
    EXPECT_EQ(withData.LocalDiscKey(), 0x32519u);

    // Digit sums adding up to 255 give a top byte of 0.
    std::vector<int> starts;
    for (int seconds : {2, 99, 199, 299, 399, 499, 599, 699, 799, 899, 999, 1099, 1107})
        starts.push_back(seconds * 75 - 150);
    EXPECT_EQ(DiscOf(starts, 1200 * 75 - 150).CddbId(), 0x0004AE0Du);
}

TEST_F(DiscIds, CddbIdAgreesWithLibDiscId) {
    std::mt19937 random(20240611);
    std::vector<Disc> discs;
    for (int trackCount : {1, 2, 10, 17, 40, 99}) {
        std::vector<int> starts;
        int at = static_cast<int>(random() % 200);
        const int maxLength = 4500 * 74 / trackCount;
        for (int i = 0; i < trackCount; ++i) {
            starts.push_back(at);
            at += 300 + static_cast<int>(random() % static_cast<unsigned>(maxLength - 300));
        }
        discs.push_back(DiscOf(starts, at));
    }
    std::vector<int> ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine.push_back(i * 2400);
    discs.push_back(DiscOf(ninetyNine, 99 * 2400));
    // A data track last, in one session and in a second one: the id counts it either way.
    discs.push_back(DiscOf({0, 13470, 30987, 201345}, 331012, {4}));
    discs.push_back(DiscOf({0, 13470, 30987, 201345}, 331012, {4}, {4}));
    discs.push_back(DiscOf({182, 99999, 150000}, 160000, {3}));

    for (const Disc& disc : discs) {
        SCOPED_TRACE(disc.Tracks().size());
        EXPECT_EQ(Hex8(disc.CddbId()), LibDiscIdFreedbId(disc));
        // AccurateRip's own CDDB id is the same one.
        EXPECT_EQ(disc.AccurateRipIds().cddb, disc.CddbId());
    }
}

TEST_F(DiscIds, AccurateRipWorkedExamples) {
    struct Case {
        const char* name;
        Disc disc;
        accuraterip::DiscIds ids;
        const char* path;
    };
    const Case cases[] = {
        // id1 = 0 + 16000 + 32000; id2 = 1 x 1 + 16000 x 2 + 32000 x 3.
        // CDDB: starts at 2 s and 215 s (digit sums 2 + 8), lead-out at 428 s, 2 tracks.
        {"two audio tracks",
         DiscOf({0, 16000}, 32000),
         {0xBB80, 128001, 0x0A01AA02, 2},
         "/accuraterip/0/8/b/dBAR-002-0000bb80-0001f401-0a01aa02.bin"},
        // The data track is left out of id1 and id2, but the lead-out stays the disc's, and
        // the CDDB id counts all three tracks (digit sums 2 + 9 + 6; 535 s - 2 s).
        {"enhanced disc",
         DiscOf({0, 10000, 30000}, 40000, {3}),
         {50000, 140001, 0x11021503, 2},
         "/accuraterip/0/5/3/dBAR-002-0000c350-000222e1-11021503.bin"},
        // The same disc with its data track in a second session: the ids do not change.
        {"enhanced disc, two sessions",
         DiscOf({0, 10000, 30000}, 40000, {3}, {3}),
         {50000, 140001, 0x11021503, 2},
         "/accuraterip/0/5/3/dBAR-002-0000c350-000222e1-11021503.bin"},
        // A first track that does not start at 0 counts with its own start.
        {"one track after a hidden gap",
         DiscOf({33}, 4533),
         {4566, 33 + 4533 * 2, 0x02003c01, 1},
         "/accuraterip/6/d/1/dBAR-001-000011d6-0000238b-02003c01.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const accuraterip::DiscIds ids = c.disc.AccurateRipIds();
        EXPECT_EQ(ids.id1, c.ids.id1);
        EXPECT_EQ(ids.id2, c.ids.id2);
        EXPECT_EQ(ids.cddb, c.ids.cddb);
        EXPECT_EQ(ids.audioTracks, c.ids.audioTracks);
        EXPECT_EQ(c.disc.AccurateRipPath(), c.path);
    }
}

// An enhanced disc: three audio tracks in the first session, its data track in the second.
TEST(DiscSessions, LastAudioTrackEndsBeforeTheSessionGap) {
    const std::vector<int> starts = {0, 20000, 45000, 80000};
    const Disc plain = DiscOf(starts, 95000, {4});
    const Disc sessions = DiscOf(starts, 95000, {4}, {4});

    EXPECT_EQ(plain.SessionCount(), 1);
    EXPECT_EQ(plain.Tracks()[2].frames, 35000);
    ASSERT_EQ(sessions.SessionCount(), 2);
    EXPECT_EQ(sessions.Tracks()[2].session, 1);
    EXPECT_EQ(sessions.Tracks()[3].session, 2);
    EXPECT_EQ(sessions.Tracks()[2].startLba + sessions.Tracks()[2].frames,
              80000 - kSessionGapFrames);
    EXPECT_EQ(sessions.Tracks()[1].frames, 25000);
    EXPECT_EQ(sessions.Tracks()[3].frames, 15000);
    // The track list shows the shorter length; the ids stay those of the TOC.
    EXPECT_EQ(TrackInfoTable(sessions)[2].Frames, 35000 - kSessionGapFrames);
    EXPECT_EQ(sessions.CddbInfo().Offsets, plain.CddbInfo().Offsets);
    EXPECT_EQ(sessions.CddbId(), plain.CddbId());
    EXPECT_EQ(sessions.LocalDiscKey(), plain.LocalDiscKey());

    // A first session named by the first track is no second one; a gap too short for the
    // session change leaves the length as the TOC gives it.
    EXPECT_EQ(DiscOf(starts, 95000, {4}, {1}).SessionCount(), 1);
    const Disc close = DiscOf({0, 5000}, 9000, {2}, {2});
    EXPECT_EQ(close.SessionCount(), 2);
    EXPECT_EQ(close.Tracks()[0].frames, 5000);
}

TEST(TrackInfoTable, TimeAndSizeOfWorkedExamples) {
    struct TrackCase {
        int frames;
        const char* time;
        float sizeMB;
    };
    const TrackCase cases[] = {
        {15385, "03:25:10", 34.509201f},
        {18000, "04:00:00", 40.374756f},
        {1, "00:00:01", 0.0022430420f},
        {100 * 4500, "100:00:00", 1009.3689f},
        {74, "00:00:74", 0.16598511f},
        {75 * 59 + 9, "00:59:09", 9.9456482f},
        {4500 * 9 + 75 * 9, "09:09:00", 92.357254f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<TTrackInfo> rows = TrackInfoTable(DiscOf({0, 300}, 300 + c.frames));
        ASSERT_EQ(rows.size(), 2u);
        const TTrackInfo& info = rows[1];
        EXPECT_STREQ(info.Time, c.time);
        EXPECT_FLOAT_EQ(info.SizeMB, c.sizeMB);
        EXPECT_STREQ(info.Name, "Track2");
        EXPECT_EQ(info.Number, 2);
        EXPECT_EQ(info.StartLBA, 300);
        EXPECT_EQ(info.Frames, c.frames);
    }
}

} // namespace
} // namespace korvala
