#include "cddb/cddb_module.h"
#include "cddb/disc_id.h"
#include "cddb_test_util.h"

#include <cstdio>
#include <cstring>
#include <discid/discid.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace korvala {
namespace {

using test::MakeMsfToc;
using test::MakeTocFromFrames;

std::string Hex8(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
    return text;
}

class CddbDiscId : public ::testing::Test {
protected:
    void SetUp() override { ResetCddbModule(); }
};

TEST_F(CddbDiscId, WorkedExample) {
    const TCddbToc toc = test::WorkedExampleToc();
    const TCddbDiscInfo info = ComputeDiscId(toc);
    EXPECT_EQ(info.DiscId, 0x0A01AC02u);
    EXPECT_EQ(info.TrackCount, 2);
    EXPECT_EQ(info.Offsets, (std::vector<int>{150, 16150}));
    EXPECT_EQ(info.LengthSeconds, 430);
    EXPECT_EQ(ComputeLocalDiscKey(toc), 0x32519u);
    EXPECT_EQ(LocalDiscSection(ComputeLocalDiscKey(toc)), "32519");

    auto lock = LockCddbModule();
    const TRecentDisc& entry = LockedRecentDiscs().Entry(0);
    EXPECT_EQ(entry.LocalKey, 0x32519u);
    EXPECT_EQ(entry.DiscId, 0x0A01AC02u);
    EXPECT_EQ(entry.TrackCount, 2);
    EXPECT_EQ(entry.Values[0], 150);
    EXPECT_EQ(entry.Values[1], 16150);
    EXPECT_EQ(entry.Values[2], 430);
}

TEST_F(CddbDiscId, DataTrackCountsInTheIdButNotInTheKey) {
    const TCddbToc toc =
        MakeMsfToc({{0, 2, 0}, {3, 35, 25}, {5, 0, 0, /*data=*/true}}, {7, 10, 40});
    const TCddbDiscInfo info = ComputeDiscId(toc);
    EXPECT_EQ(info.TrackCount, 3);
    EXPECT_EQ(info.Offsets, (std::vector<int>{150, 16150, 22500}));
    EXPECT_EQ(info.DiscId, 0x0D01AC03u); // digit sums 2 + 8 + 3
    EXPECT_EQ(ComputeLocalDiscKey(toc), 0x32519u);
}

TEST_F(CddbDiscId, DigitSumOf255GivesZeroTopByte) {
    std::vector<int> starts;
    for (int seconds : {2, 99, 199, 299, 399, 499, 599, 699, 799, 899, 999, 1099, 1107})
        starts.push_back(seconds * 75);
    const TCddbDiscInfo info = ComputeDiscId(MakeTocFromFrames(starts, 1200 * 75));
    EXPECT_EQ(info.DiscId, 0x0004AE0Du);
}

// libdiscid computes the same identifier; its TOC takes the lead-out first.
std::string LibDiscIdFreedbId(const std::vector<int>& starts, int leadOut) {
    std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    std::vector<int> offsets{leadOut};
    offsets.insert(offsets.end(), starts.begin(), starts.end());
    if (!discid_put(disc.get(), 1, static_cast<int>(starts.size()), offsets.data()))
        return "put failed: " + std::string(discid_get_error_msg(disc.get()));
    return discid_get_freedb_id(disc.get());
}

TEST_F(CddbDiscId, AgreesWithLibDiscId) {
    std::mt19937 random(20240611);
    std::vector<std::pair<std::vector<int>, int>> discs;
    for (int trackCount : {1, 2, 10, 17, 40, 99}) {
        std::vector<int> starts;
        int at = 150 + static_cast<int>(random() % 200);
        const int maxLength = 4500 * 74 / trackCount;
        for (int i = 0; i < trackCount; ++i) {
            starts.push_back(at);
            at += 300 + static_cast<int>(random() % static_cast<unsigned>(maxLength - 300));
        }
        discs.emplace_back(starts, at);
    }
    std::vector<int> ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine.push_back(150 + i * 2400);
    discs.emplace_back(ninetyNine, 150 + 99 * 2400);

    for (const auto& [starts, leadOut] : discs) {
        SCOPED_TRACE(starts.size());
        const TCddbDiscInfo info = ComputeDiscId(MakeTocFromFrames(starts, leadOut));
        EXPECT_EQ(Hex8(info.DiscId), LibDiscIdFreedbId(starts, leadOut));
        EXPECT_EQ(info.Offsets, starts);
    }
}

TEST_F(CddbDiscId, TrackCountStaysInsideTheRecord) {
    TCddbToc toc = MakeMsfToc({{0, 2, 0}}, {5, 0, 0});
    toc.firstTrack = 1;
    toc.lastTrack = 255; // garbage from a drive: 255 entries would run past the record
    EXPECT_EQ(ComputeDiscId(toc).TrackCount, 99);
    toc.firstTrack = 5;
    toc.lastTrack = 2;
    EXPECT_EQ(ComputeDiscId(toc).TrackCount, 0);
}

TEST(CddbPlusEncode, ReplacesAtAndSpaceAfterTheFirstCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"user@host", "user+host"},
        {"@user", "@user"},
        {" a b", " a+b"},
        {"Korvala 1.0", "Korvala+1.0"},
        {"a@b c@d", "a+b+c+d"},
        {"", ""},
        {"@", "@"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PlusEncode(in), out) << in;
}

TEST_F(CddbDiscId, SetCddbOptionCutsAndEncodes) {
    EXPECT_TRUE(CddbSettings().UseLocalDatabase);
    EXPECT_EQ(CddbSettings().ProtocolLevel, 5);
    // The bounds users get: 5 s for a connect and each wait, 30 s for a whole exchange.
    EXPECT_EQ(CddbSettings().NetworkBounds.step, std::chrono::milliseconds(5000));
    EXPECT_EQ(CddbSettings().NetworkBounds.whole, std::chrono::milliseconds(30000));
    SetCddbOption(TCddbOption::ServerHost, std::string(300, 'h'), 7);
    SetCddbOption(TCddbOption::CgiPath, std::string(100, 'p'), 7);
    SetCddbOption(TCddbOption::HelloEmail, "me@example.org" + std::string(60, 'e'), 7);
    SetCddbOption(TCddbOption::ClientName, kCddbClientName, 7);
    SetCddbOption(TCddbOption::ServerPort, "123", 8880);
    SetCddbOption(TCddbOption::UseLocalDatabase, "1", 0);
    const TCddbSettings s = CddbSettings();
    EXPECT_EQ(s.ServerHost, std::string(254, 'h'));
    EXPECT_EQ(s.CgiPath, std::string(79, 'p'));
    EXPECT_EQ(s.HelloEmail, "me+example.org" + std::string(49, 'e'));
    EXPECT_EQ(s.ClientName, "Korvala+1.0");
    EXPECT_EQ(s.ServerPort, 8880);
    EXPECT_FALSE(s.UseLocalDatabase);
}

TEST_F(CddbDiscId, RecentDiscRingWrapsAndSearchesFromEntryZero) {
    // Disc i: one track at 00:02:i (key 0x200 + i), lead-out 05:i:00 (distinct ids).
    auto disc = [](int i) { return MakeMsfToc({{0, 2, i}}, {5, i, 0}); };
    std::vector<uint32_t> ids;
    for (int i = 0; i < 21; ++i)
        ids.push_back(ComputeDiscId(disc(i)).DiscId);
    {
        auto lock = LockCddbModule();
        const TRecentDiscTable& table = LockedRecentDiscs();
        EXPECT_EQ(table.Entry(0).DiscId, ids[20]);
        EXPECT_EQ(table.Entry(1).DiscId, ids[1]);
        EXPECT_EQ(table.FindByDiscId(ids[0]), nullptr);
    }
    // The 22nd write lands on entry 1 with the key of disc 5 and a new id: a key search now
    // finds entry 1, the id of disc 5 is still found at entry 5.
    TCddbToc again = disc(5);
    again.tracks[1].addr[2] = 59;
    const uint32_t newId = ComputeDiscId(again).DiscId;
    ASSERT_NE(newId, ids[5]);
    auto lock = LockCddbModule();
    const TRecentDiscTable& table = LockedRecentDiscs();
    EXPECT_EQ(table.FindByLocalKey(0x205), &table.Entry(1));
    EXPECT_EQ(table.FindByDiscId(ids[5]), &table.Entry(5));
}

} // namespace
} // namespace korvala
