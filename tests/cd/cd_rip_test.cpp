#include "cd/cd_rip.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

using test::RecordingDialogs;
using tools::DiscImage;

int PhysicalDriveCount() {
    const auto drives = drives::ListDrives();
    return static_cast<int>(std::count_if(drives.begin(), drives.end(), [](const auto& d) {
        return d.kind == drives::DriveKind::Physical;
    }));
}

struct TrackCase {
    int frames;
    const char* time;
    float sizeMB;
};

TEST(FillTrackInfo, TimeAndSizeOfWorkedExamples) {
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
        TTrackInfo info;
        FillTrackInfo(info, 12, 300, c.frames);
        EXPECT_STREQ(info.Time, c.time);
        EXPECT_FLOAT_EQ(info.SizeMB, c.sizeMB);
        EXPECT_STREQ(info.Name, "Track12");
        EXPECT_EQ(info.Number, 12);
        EXPECT_EQ(info.StartLBA, 300);
        EXPECT_EQ(info.Frames, c.frames);
    }
}

// A profile with virtual drives holding generated images; the reader sees them after any
// physical drive of the machine.
class ImageDrives : public ::testing::Test {
protected:
    DiscImage AddDisc(const std::string& name, const std::vector<int>& frames,
                      int dataTrackFrames = 0) {
        tools::DiscOptions options;
        options.dataTrackFrames = dataTrackFrames;
        return tools::AddVirtualDisc(home_.path().toStdString() + "/" + name, frames, options);
    }

    test::TempHome home_;
    RecordingDialogs dialogs_;
    const int physical_ = PhysicalDriveCount();
};

TEST_F(ImageDrives, TrackTableFollowsTheTocIncludingTheDataTrack) {
    AddDisc("disc.cue", {10, 33, 7}, 5);
    TCDRip rip(dialogs_);
    ASSERT_EQ(rip.DriveCount(), physical_ + 1);
    TTrackInfo* table = nullptr;
    int count = -1;
    rip.ReadTrackTable(physical_, table, count);
    ASSERT_EQ(count, 4);
    ASSERT_NE(table, nullptr);
    const int starts[] = {0, 10, 43, 50};
    const int lengths[] = {10, 33, 7, 5};
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].Number, i + 1);
        EXPECT_EQ(std::string(table[i].Name), "Track" + std::to_string(i + 1));
        EXPECT_EQ(table[i].StartLBA, starts[i]);
        EXPECT_EQ(table[i].Frames, lengths[i]);
    }
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ImageDrives, NoTracksKeepsTheCallersPointerAndThePreviousTable) {
    const DiscImage image = AddDisc("disc.cue", {20, 30});
    TCDRip rip(dialogs_);
    TTrackInfo* table = nullptr;
    int count = 0;
    rip.ReadTrackTable(physical_, table, count);
    ASSERT_EQ(count, 2);
    TTrackInfo* const first = table;

    ASSERT_TRUE(drives::VirtualEject(image.cue.string()));
    TTrackInfo* untouched = first;
    rip.ReadTrackTable(physical_, untouched, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(untouched, first);
    EXPECT_EQ(first[1].Frames, 30); // the previous table is still there and intact

    ASSERT_TRUE(drives::VirtualLoad(image.cue.string()));
    rip.ReadTrackTable(physical_, table, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table[1].StartLBA, 20);
}

TEST_F(ImageDrives, MsfTocThenTrackTableGivesLbaAgain) {
    AddDisc("disc.cue", {4500, 80}, 75);
    TCDRip rip(dialogs_);
    TOC toc{};
    EXPECT_EQ(rip.ReadMsfToc(physical_, toc), static_cast<int>(kCdReadOk));
    ASSERT_EQ(toc.firstTrack, 1);
    ASSERT_EQ(toc.lastTrack, 3);
    // MSF addresses count the 150-frame lead-in: LBA 0 is 00:02:00.
    const uint8_t expected[][4] = {{0, 0, 2, 0}, {0, 1, 2, 0}, {0, 1, 3, 5}, {0, 1, 4, 5}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, std::memcmp(toc.tracks[i].addr, expected[i], 4));
    }
    EXPECT_EQ(toc.tracks[3].trackNumber, kTocLeadOutTrack);
    EXPECT_EQ(toc.tracks[0].adrControl & kTocDataTrackBit, 0);
    EXPECT_NE(toc.tracks[2].adrControl & kTocDataTrackBit, 0);

    TTrackInfo* table = nullptr;
    int count = 0;
    rip.ReadTrackTable(physical_, table, count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(table[1].StartLBA, 4500);
    EXPECT_EQ(table[2].StartLBA, 4580);
    EXPECT_EQ(table[2].Frames, 75);

    TOC again{};
    rip.ReadMsfToc(physical_, again);
    EXPECT_EQ(0, std::memcmp(&again, &toc, sizeof toc));
}

TEST_F(ImageDrives, ReadAudioIsBitExactInStepsOfFiveFrames) {
    // Lengths that are not multiples of 5, so every track ends with a short read.
    const DiscImage image = AddDisc("disc.cue", {17, 5, 23, 1});
    TCDRip rip(dialogs_);
    TTrackInfo* table = nullptr;
    int count = 0;
    rip.ReadTrackTable(physical_, table, count);
    ASSERT_EQ(count, 4);
    for (int t = 0; t < count; ++t) {
        SCOPED_TRACE(t);
        std::vector<uint8_t> ripped;
        int lastRead = 0;
        for (int done = 0; done < table[t].Frames; done += 5) {
            const int frames = std::min(5, table[t].Frames - done);
            const uint8_t* data = nullptr;
            lastRead = rip.ReadAudio(physical_, table[t].StartLBA + done, frames, data);
            ASSERT_EQ(lastRead, frames * 2352);
            ripped.insert(ripped.end(), data, data + lastRead);
        }
        EXPECT_EQ(lastRead, (table[t].Frames % 5 == 0 ? 5 : table[t].Frames % 5) * 2352);
        EXPECT_EQ(ripped, tools::ReadImageFrames(image, table[t].StartLBA, table[t].Frames));
        EXPECT_EQ(ripped,
                  tools::GenerateAudio(tools::DiscStyle::Pattern, t + 1, 0, table[t].Frames));
    }
}

TEST_F(ImageDrives, ReadAudioReportsShortReadsAndNeverGrowsItsBuffer) {
    const DiscImage image = AddDisc("disc.cue", {12});
    TCDRip rip(dialogs_);
    const uint8_t* data = nullptr;
    ASSERT_EQ(rip.ReadAudio(physical_, 0, 4, data), 4 * 2352);
    const uint8_t* const buffer = data;

    // Past the end of the disc: only what is there.
    EXPECT_EQ(rip.ReadAudio(physical_, 10, 4, data), 2 * 2352);
    EXPECT_EQ(0, std::memcmp(data, tools::ReadImageFrames(image, 10, 2).data(), 2 * 2352));
    EXPECT_EQ(rip.ReadAudio(physical_, 12, 1, data), 0);
    // More than the first read asked for: the buffer keeps its size, so the read is cut.
    EXPECT_EQ(rip.ReadAudio(physical_, 0, 8, data), 4 * 2352);
    EXPECT_EQ(data, buffer);

    ASSERT_TRUE(drives::VirtualEject(image.cue.string()));
    EXPECT_EQ(rip.ReadAudio(physical_, 0, 4, data), 0);
}

TEST_F(ImageDrives, OffersAtMostEightDrives) {
    for (int i = 0; i < 10; ++i)
        AddDisc("disc" + std::to_string(i) + ".cue", {3});
    TCDRip rip(dialogs_);
    int count = 0;
    const auto& ids = rip.GetDriveList(count);
    EXPECT_EQ(count, std::min(8, physical_ + 10));
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(ids.back(), "Virtual CD");
    // Every offered drive reads its own disc.
    TTrackInfo* table = nullptr;
    int tracks = 0;
    rip.ReadTrackTable(count - 1, table, tracks);
    EXPECT_EQ(tracks, 1);
}

TEST_F(ImageDrives, VirtualDrivesIdentifyAsSuchAndMissingImagesAreNoDrives) {
    AddDisc("a-rather-long-name-for-a-disc-image.cue", {3});
    const DiscImage missing = AddDisc("gone.cue", {3});
    std::filesystem::remove(missing.cue);
    TCDRip rip(dialogs_);
    int count = 0;
    const auto& ids = rip.GetDriveList(count);
    ASSERT_EQ(count, physical_ + 1);
    // The drive's label carries the image's name, whole; the identification does not repeat it.
    EXPECT_EQ(ids[physical_], "Virtual CD");
}

TEST_F(ImageDrives, SecureReadingCountsFramesItCouldNotConfirm) {
    const DiscImage image = tools::WriteDiscImage(home_.path().toStdString() + "/f.cue", {20});
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " fail=7 flip=20\n";
    TCDRip rip(dialogs_);
    ASSERT_TRUE(rip.SecureReading());
    const uint8_t* data = nullptr;
    EXPECT_EQ(rip.ReadAudio(physical_, 0, 5, data), 5 * 2352);
    EXPECT_EQ(rip.LastReadUnconfirmedFrames(), 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 5 * 2352), tools::ReadImageFrames(image, 0, 5));
    EXPECT_EQ(rip.ReadAudio(physical_, 5, 5, data), 5 * 2352);
    EXPECT_EQ(rip.LastReadUnconfirmedFrames(), 1);

    rip.SetSecureReading(false);
    EXPECT_EQ(rip.ReadAudio(physical_, 5, 5, data), 2 * 2352);
    EXPECT_EQ(rip.LastReadUnconfirmedFrames(), 0);
}

TEST(CDRipLibrary, MissingLibraryIsReportedAndLeavesNoDrives) {
    test::TempHome home;
    RecordingDialogs dialogs;
    TCDRip rip(dialogs, "libkorvala_no_such_reader.so");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "Can't Load libkorvala_no_such_reader.so");

    int count = -1;
    EXPECT_TRUE(rip.GetDriveList(count).empty());
    EXPECT_EQ(count, 0);
    TTrackInfo* table = nullptr;
    rip.ReadTrackTable(0, table, count);
    EXPECT_EQ(count, 0);
    const uint8_t* data = nullptr;
    EXPECT_EQ(rip.ReadAudio(0, 0, 5, data), 0);
    TOC toc{};
    EXPECT_NE(rip.ReadMsfToc(0, toc), static_cast<int>(kCdReadOk));
}

// The partial library lacks ReadCDAudioLBA, and every function it has aborts when called.
TEST(CDRipLibrary, MissingEntryPointIsNamedAndNothingIsCalled) {
    test::TempHome home;
    RecordingDialogs dialogs;
    {
        TCDRip rip(dialogs, "libkorvala_test_cdread_partial.so");
        int count = -1;
        EXPECT_TRUE(rip.GetDriveList(count).empty());
        EXPECT_EQ(count, 0);
        TOC toc{};
        rip.ReadMsfToc(0, toc);
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text,
              "Can't find ReadCDAudioLBA in libkorvala_test_cdread_partial.so");
}

} // namespace
} // namespace korvala
