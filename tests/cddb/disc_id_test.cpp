#include "cddb/cddb_module.h"
#include "cddb/disc_id.h"
#include "cddb_test_util.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::MakeMsfToc;

class CddbDiscId : public ::testing::Test {
protected:
    void SetUp() override { ResetCddbModule(); }
};

// A query remembers the disc it asks about, for storing the entry it reads.
TEST_F(CddbDiscId, QueriedDiscIsRemembered) {
    RememberQueriedDisc(test::DiscInfo(test::WorkedExampleToc()));
    auto lock = LockCddbModule();
    const TRecentDisc& entry = LockedRecentDiscs().Entry(0);
    EXPECT_EQ(entry.LocalKey, 0x32519u);
    EXPECT_EQ(entry.DiscId, 0x0A01AC02u);
    EXPECT_EQ(entry.TrackCount, 2);
    EXPECT_EQ(entry.Values[0], 150);
    EXPECT_EQ(entry.Values[1], 16150);
    EXPECT_EQ(entry.Values[2], 430);
    EXPECT_EQ(LocalDiscSection(entry.LocalKey), "32519");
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
    for (int i = 0; i < 21; ++i) {
        const TCddbDiscInfo info = test::DiscInfo(disc(i));
        RememberQueriedDisc(info);
        ids.push_back(info.DiscId);
    }
    {
        auto lock = LockCddbModule();
        const TRecentDiscTable& table = LockedRecentDiscs();
        EXPECT_EQ(table.Entry(0).DiscId, ids[20]);
        EXPECT_EQ(table.Entry(1).DiscId, ids[1]);
        EXPECT_EQ(table.FindByDiscId(ids[0]), nullptr);
    }
    // The 22nd write lands on entry 1 with the key of disc 5 and a new id: a key search now
    // finds entry 1, the id of disc 5 is still found at entry 5.
    TOC again = disc(5);
    again.tracks[1].addr[2] = 59;
    const TCddbDiscInfo newDisc = test::DiscInfo(again);
    RememberQueriedDisc(newDisc);
    const uint32_t newId = newDisc.DiscId;
    ASSERT_NE(newId, ids[5]);
    auto lock = LockCddbModule();
    const TRecentDiscTable& table = LockedRecentDiscs();
    EXPECT_EQ(table.FindByLocalKey(0x205), &table.Entry(1));
    EXPECT_EQ(table.FindByDiscId(ids[5]), &table.Entry(5));
}

} // namespace
} // namespace korvala
