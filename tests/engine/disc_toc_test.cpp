// The disc value: one decoder for both address forms of the reader's TOC record.

#include "engine/disc_toc.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace korvala {
namespace {

struct Entry {
    int number;
    int lba;
    uint8_t control;
};

// A record as the reader fills it: `entries` are the tracks, then the lead-out.
TOC Record(int first, const std::vector<Entry>& entries, TocAddressForm form) {
    TOC toc{};
    toc.firstTrack = static_cast<uint8_t>(first);
    // The lead-out is in `entries` but is not a track, hence 2 and not 1: first track 4 with four
    // entries gives 4 + 4 - 2 = 6.
    toc.lastTrack = static_cast<uint8_t>(first + static_cast<int>(entries.size()) - 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TOCTRACK& e = toc.tracks[i];
        e.trackNumber = static_cast<uint8_t>(entries[i].number);
        // The control bits fill the low half of the byte and the ADR value 1 the high half, so
        // control 0x03 is stored as 0x13.
        e.adrControl = static_cast<uint8_t>(0x10 | entries[i].control);
        const int lba = entries[i].lba;
        if (form == TocAddressForm::Msf) {
            // MSF addresses count from 150 frames before LBA 0, with 75 frames to a second and
            // 4500 to a minute. LBA 17000 becomes 17150, which is 3:48:50.
            const int f = lba + 150;
            e.addr[1] = static_cast<uint8_t>(f / 4500);
            e.addr[2] = static_cast<uint8_t>(f / 75 % 60);
            e.addr[3] = static_cast<uint8_t>(f % 75);
        } else {
            // Big-endian: 300000 is 0x000493E0 and is stored as 00 04 93 E0.
            const auto v = static_cast<uint32_t>(lba);
            e.addr[0] = static_cast<uint8_t>(v >> 24);
            e.addr[1] = static_cast<uint8_t>(v >> 16);
            e.addr[2] = static_cast<uint8_t>(v >> 8);
            e.addr[3] = static_cast<uint8_t>(v);
        }
    }
    return toc;
}

TEST(DiscToc, BothAddressFormsGiveTheSameDisc) {
    // Track 3 is a data track; track 2 has pre-emphasis and may be copied.
    const std::vector<Entry> entries = {
        {4, 0, 0}, {5, 17000, 0x03}, {6, 300000, 0x04}, {0xAA, 330000, 0}};
    for (const TocAddressForm form : {TocAddressForm::Lba, TocAddressForm::Msf}) {
        SCOPED_TRACE(form == TocAddressForm::Lba ? "LBA" : "MSF");
        const DiscToc disc = DiscToc::FromRecord(Record(4, entries, form), form);
        EXPECT_EQ(disc.firstTrack, 4);
        EXPECT_EQ(disc.lastTrack, 6);
        ASSERT_EQ(disc.tracks.size(), 3u);
        EXPECT_EQ(disc.leadOutLba, 330000);
        const int starts[] = {0, 17000, 300000};
        // A length is the next entry's start minus the track's own; the last track runs up to the
        // lead-out, 330000 - 300000 = 30000.
        const int lengths[] = {17000, 283000, 30000};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(disc.tracks[i].number, 4 + static_cast<int>(i));
            EXPECT_EQ(disc.tracks[i].startLba, starts[i]);
            EXPECT_EQ(disc.tracks[i].frames, lengths[i]);
        }
        EXPECT_FALSE(disc.tracks[0].preEmphasis());
        EXPECT_TRUE(disc.tracks[1].preEmphasis());
        EXPECT_EQ(disc.tracks[1].control, 0x03);
        EXPECT_TRUE(disc.tracks[2].data());
        EXPECT_FALSE(disc.tracks[1].data());
    }
}

TEST(DiscToc, TrackCountStaysInsideTheRecord) {
    TOC toc{};
    toc.firstTrack = 1;
    // Tracks 1 to 255 would be 255 entries, and the decoder must stop at 99.
    toc.lastTrack = 255; // more entries than the record holds
    EXPECT_EQ(DiscToc::FromRecord(toc, TocAddressForm::Lba).tracks.size(), 99u);
    toc.firstTrack = 9;
    toc.lastTrack = 3; // last before first
    const DiscToc none = DiscToc::FromRecord(toc, TocAddressForm::Msf);
    EXPECT_TRUE(none.tracks.empty());
    // With no tracks the lead-out comes from a zeroed entry, and MSF 0:0:0 is 0 - 150 = -150.
    EXPECT_EQ(none.leadOutLba, -150);
}

TEST(DiscToc, MsfSecondsCountTheLeadIn) {
    // Whole seconds after adding 150 frames: 74 gives 224 / 75 = 2, and 75 gives 225 / 75 = 3.
    EXPECT_EQ(DiscToc::MsfSeconds(0), 2);
    EXPECT_EQ(DiscToc::MsfSeconds(74), 2);
    EXPECT_EQ(DiscToc::MsfSeconds(75), 3);
}

} // namespace
} // namespace korvala
