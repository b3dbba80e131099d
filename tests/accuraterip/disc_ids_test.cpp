// The disc's AccurateRip ids and result-file path for a few TOCs worked by hand, the CDDB id
// checked against libdiscid, and the layout read from the reader's TOC record.
#include "accuraterip/disc_ids.h"

#include <discid/discid.h>
#include <gtest/gtest.h>
#include <memory>

namespace korvala::accuraterip {
namespace {

struct IdCase {
    const char* name;
    DiscLayout disc;
    DiscIds ids;
    const char* path;
};

TEST(DiscIds, WorkedExamples) {
    const IdCase cases[] = {
        // id1 = 0 + 16000 + 32000; id2 = 1 x 1 + 16000 x 2 + 32000 x 3.
        // CDDB: starts at 2 s and 215 s (digit sums 2 + 8), lead-out at 428 s, 2 tracks.
        {"two audio tracks",
         {{{1, 0, true}, {2, 16000, true}}, 32000},
         {0xBB80, 128001, 0x0A01AA02, 2},
         "/accuraterip/0/8/b/dBAR-002-0000bb80-0001f401-0a01aa02.bin"},
        // The data track is left out of id1 and id2, but the lead-out stays the disc's, and
        // the CDDB id counts all three tracks (digit sums 2 + 9 + 6; 535 s - 2 s).
        {"enhanced disc",
         {{{1, 0, true}, {2, 10000, true}, {3, 30000, false}}, 40000},
         {50000, 140001, 0x11021503, 2},
         "/accuraterip/0/5/3/dBAR-002-0000c350-000222e1-11021503.bin"},
        // A first track that does not start at 0 counts with its own start.
        {"one track after a hidden gap",
         {{{1, 33, true}}, 4533},
         {4566, 33 + 4533 * 2, 0x02003c01, 1},
         "/accuraterip/6/d/1/dBAR-001-000011d6-0000238b-02003c01.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiscIds ids = ComputeDiscIds(c.disc);
        EXPECT_EQ(ids.id1, c.ids.id1);
        EXPECT_EQ(ids.id2, c.ids.id2);
        EXPECT_EQ(ids.cddb, c.ids.cddb);
        EXPECT_EQ(ids.audioTracks, c.ids.audioTracks);
        EXPECT_EQ(ResultFilePath(ids), c.path);
    }
}

struct DiscIdDeleter {
    void operator()(DiscId* d) const { discid_free(d); }
};

TEST(DiscIds, CddbIdAgreesWithLibdiscid) {
    const DiscLayout discs[] = {
        {{{1, 0, true}, {2, 16000, true}}, 32000},
        {{{1, 0, true}, {2, 13470, true}, {3, 30987, true}, {4, 201345, true}}, 331012},
        {{{1, 182, true}, {2, 99999, true}, {3, 150000, false}}, 160000},
    };
    for (const auto& disc : discs) {
        int offsets[100] = {};
        offsets[0] = disc.leadOut + 150;
        for (std::size_t i = 0; i < disc.tracks.size(); ++i)
            offsets[i + 1] = disc.tracks[i].startLba + 150;
        std::unique_ptr<DiscId, DiscIdDeleter> id(discid_new());
        ASSERT_TRUE(discid_put(id.get(), 1, static_cast<int>(disc.tracks.size()), offsets));
        EXPECT_EQ(ComputeDiscIds(disc).cddb,
                  std::stoul(discid_get_freedb_id(id.get()), nullptr, 16));
    }
}

void PutLba(TOCTRACK& entry, int lba) {
    entry.addr[0] = static_cast<uint8_t>(lba >> 24);
    entry.addr[1] = static_cast<uint8_t>(lba >> 16);
    entry.addr[2] = static_cast<uint8_t>(lba >> 8);
    entry.addr[3] = static_cast<uint8_t>(lba);
}

TEST(DiscIds, LayoutFromTheReadersToc) {
    TOC toc{};
    toc.firstTrack = 1;
    toc.lastTrack = 3;
    const int lbas[] = {0, 10000, 30000, 40000};
    for (int i = 0; i < 4; ++i)
        PutLba(toc.tracks[i], lbas[i]);
    toc.tracks[2].adrControl = 0x10 | kTocDataTrackBit;
    const DiscLayout disc = LayoutFromToc(DiscToc::FromRecord(toc, TocAddressForm::Lba));
    ASSERT_EQ(disc.tracks.size(), 3u);
    EXPECT_EQ(disc.leadOut, 40000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(disc.tracks[i].number, i + 1);
        EXPECT_EQ(disc.tracks[i].startLba, lbas[i]);
        EXPECT_EQ(disc.tracks[i].audio, i != 2);
    }
    EXPECT_EQ(ComputeDiscIds(disc).id1, 50000u);

    TOC empty{};
    EXPECT_TRUE(LayoutFromToc(DiscToc::FromRecord(empty, TocAddressForm::Lba)).tracks.empty());
}

} // namespace
} // namespace korvala::accuraterip
