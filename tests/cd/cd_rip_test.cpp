/*
 * Checks the CD reader, TCDRip, against virtual drives made from generated disc images, so that
 * addresses, lengths and audio bytes are known in advance. A fixture test adds its discs first,
 * then builds the reader and finds the first virtual drive at index physical_. Track tables go
 * through ReadDisc and TrackInfoTable, while audio is compared with the image's own bytes. The
 * CDRipLibrary tests name libraries that are absent, incomplete or reduced, to fix what the reader
 * reports and what its calls then return.
 */
#include "cd/cd_rip.h"
#include "core/engine.h"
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

// The result is also the index of the first virtual drive, since the list puts virtual drives
// after physical ones: with two physical drives the first disc added is drive 2.
int PhysicalDriveCount() {
    const auto drives = drives::ListDrives();
    return static_cast<int>(std::count_if(drives.begin(), drives.end(), [](const auto& d) {
        return d.kind == drives::DriveKind::Physical;
    }));
}

// A profile with virtual drives holding generated images; the reader sees them after any
// physical drive of the machine.
class ImageDrives : public ::testing::Test {
protected:
    // The track list's rows of the disc in `drive`, decoded by the core.
    static std::vector<TTrackInfo> Rows(TCDRip& rip, int drive) {
        return TrackInfoTable(ReadDisc(rip, drive));
    }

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
    const std::vector<TTrackInfo> table = Rows(rip, physical_);
    const int count = static_cast<int>(table.size());
    ASSERT_EQ(count, 4);
    // Each start is the sum of the lengths before it: 0, 10, 10 + 33 = 43, and 43 + 7 = 50, where
    // the 5-frame data track begins.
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

// One reader serves the whole test, so the table it gives has to follow the drive's present state
// and not an earlier read.
TEST_F(ImageDrives, AnEjectedDiscHasNoTocUntilItIsLoadedAgain) {
    const DiscImage image = AddDisc("disc.cue", {20, 30});
    TCDRip rip(dialogs_);
    ASSERT_EQ(Rows(rip, physical_).size(), 2u);

    ASSERT_TRUE(drives::VirtualEject(image.cue.string()));
    TOC toc{};
    EXPECT_NE(rip.ReadToc(physical_, toc), static_cast<int>(kCdReadOk));
    EXPECT_EQ(toc.lastTrack, 0); // a failed read leaves the record alone
    EXPECT_TRUE(Rows(rip, physical_).empty());

    ASSERT_TRUE(drives::VirtualLoad(image.cue.string()));
    const std::vector<TTrackInfo> table = Rows(rip, physical_);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].StartLBA, 20);
}

TEST_F(ImageDrives, MsfTocThenTrackTableGivesLbaAgain) {
    AddDisc("disc.cue", {4500, 80}, 75);
    TCDRip rip(dialogs_);
    TOC toc{};
    EXPECT_EQ(rip.ReadToc(physical_, toc, TocAddressForm::Msf), static_cast<int>(kCdReadOk));
    ASSERT_EQ(toc.firstTrack, 1);
    ASSERT_EQ(toc.lastTrack, 3);
    // MSF addresses count the 150-frame lead-in: LBA 0 is 00:02:00.
    const uint8_t expected[][4] = {{0, 0, 2, 0}, {0, 1, 2, 0}, {0, 1, 3, 5}, {0, 1, 4, 5}};
    // At 75 frames a second, with 150 added: track 2 at 4500 becomes 4650, or 1:02:00; track 3 at
    // 4580 becomes 4730, or 1:03:05; the lead-out at 4655 becomes 4805, or 1:04:05. Byte 0 of each
    // address is zero.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, std::memcmp(toc.tracks[i].addr, expected[i], 4));
    }
    EXPECT_EQ(toc.tracks[3].trackNumber, kTocLeadOutTrack);
    EXPECT_EQ(toc.tracks[0].adrControl & kTocDataTrackBit, 0);
    EXPECT_NE(toc.tracks[2].adrControl & kTocDataTrackBit, 0);

    const std::vector<TTrackInfo> table = Rows(rip, physical_);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].StartLBA, 4500);
    EXPECT_EQ(table[2].StartLBA, 4580);
    EXPECT_EQ(table[2].Frames, 75);

    // The whole record is compared, so it starts zeroed like the first one; entries that a read
    // leaves unwritten are then equal too.
    TOC again{};
    rip.ReadToc(physical_, again, TocAddressForm::Msf);
    EXPECT_EQ(0, std::memcmp(&again, &toc, sizeof toc));
}

TEST_F(ImageDrives, ReadAudioIsBitExactInStepsOfFiveFrames) {
    // Lengths that are not multiples of 5, so every track ends with a short read.
    const DiscImage image = AddDisc("disc.cue", {17, 5, 23, 1});
    TCDRip rip(dialogs_);
    const std::vector<TTrackInfo> table = Rows(rip, physical_);
    const int count = static_cast<int>(table.size());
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
            // The reader hands out a pointer into its own buffer, which later reads use again, so
            // the bytes are copied out now.
            ripped.insert(ripped.end(), data, data + lastRead);
        }
        // A track of 17 frames is read as 5, 5, 5 and 2, so the last read gives 2 * 2352 = 4704
        // bytes. For 5 frames the remainder is 0 and the single read is a full one of 11760 bytes.
        EXPECT_EQ(lastRead, (table[t].Frames % 5 == 0 ? 5 : table[t].Frames % 5) * 2352);
        // The first comparison shows that the read matches the image at that address, the second
        // that these frames are this track's own pattern from its first frame, so a wrong start
        // address cannot pass.
        EXPECT_EQ(ripped, tools::ReadImageFrames(image, table[t].StartLBA, table[t].Frames));
        EXPECT_EQ(ripped,
                  tools::GenerateAudio(tools::DiscStyle::Pattern, t + 1, 0, table[t].Frames));
    }
}

// The first read sets the buffer's size, here 4 frames or 9408 bytes. The return value is the
// number of bytes delivered, which can be less than was asked for.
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
    EXPECT_EQ(TrackInfoTable(ReadDisc(rip, count - 1)).size(), 1u);
}

TEST_F(ImageDrives, VirtualDrivesIdentifyAsSuchAndMissingImagesAreNoDrives) {
    AddDisc("a-rather-long-name-for-a-disc-image.cue", {3});
    const DiscImage missing = AddDisc("gone.cue", {3});
    // The disc was added as a drive before its cue file went; without that file it is not offered,
    // which leaves one virtual drive.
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
    // The list is written here to give the drive read faults. The temporary stream closes the file
    // at the end of the statement, before the reader is built. Frame 7 is the one that cannot be
    // read.
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " fail=7 flip=20\n";
    TCDRip rip(dialogs_);
    ASSERT_TRUE(rip.SecureReading());
    const uint8_t* data = nullptr;
    EXPECT_EQ(rip.ReadAudio(physical_, 0, 5, data), 5 * 2352);
    EXPECT_EQ(rip.LastReadUnconfirmedFrames(), 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 5 * 2352), tools::ReadImageFrames(image, 0, 5));
    // Frames 5 to 9 include frame 7: a secure read still returns all five and counts the one it
    // could not confirm.
    EXPECT_EQ(rip.ReadAudio(physical_, 5, 5, data), 5 * 2352);
    EXPECT_EQ(rip.LastReadUnconfirmedFrames(), 1);

    rip.SetSecureReading(false);
    // Without secure reading the same request stops before the bad frame: frames 5 and 6 come
    // back, 4704 bytes, and nothing is counted as unconfirmed.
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
    const uint8_t* data = nullptr;
    EXPECT_EQ(rip.ReadAudio(0, 0, 5, data), 0);
    TOC toc{};
    EXPECT_NE(rip.ReadToc(0, toc), static_cast<int>(kCdReadOk));
    EXPECT_NE(rip.ReadToc(0, toc, TocAddressForm::Msf), static_cast<int>(kCdReadOk));
}

// A library without the optional entry points is bound, and what they tell is unknown: an
// enhanced CD read through it is one session, its last audio track running to the data track.
TEST(CDRipLibrary, OptionalEntryPointsMissingTellNothing) {
    test::TempHome home;
    tools::DiscOptions options;
    options.dataTrackFrames = 100;
    options.dataSession = true;
    const tools::DiscImage image =
        tools::AddVirtualDisc(home.path().toStdString() + "/extra.cue", {300, 450}, options);
    const int drive = static_cast<int>(drives::ListDrives().size()) - 1;
    const int dataStart = image.tracks[2].startLba;
    RecordingDialogs dialogs;
    TCDRip older(dialogs, "libkorvala_test_cdread_required.so");
    TCDRip full(dialogs);
    EXPECT_TRUE(dialogs.messages.empty());

    // The 99 shows that a failed call leaves the vector untouched.
    std::vector<int> sessions{99};
    EXPECT_FALSE(older.ReadSessions(drive, sessions));
    EXPECT_EQ(sessions, std::vector<int>{99});
    DISCCODES codes{};
    EXPECT_FALSE(older.ReadCodes(drive, codes));
    EXPECT_EQ(older.CdText(drive), "");
    const Disc plain = ReadDisc(older, drive);
    EXPECT_EQ(plain.SessionCount(), 1);
    ASSERT_EQ(plain.Tracks().size(), 3u);
    // Track 2 starts at 300, so without session information its length is everything up to the
    // data track, the gap between the sessions included. The full library below gives the track's
    // own 450.
    EXPECT_EQ(plain.Tracks()[1].frames, dataStart - 300);

    EXPECT_TRUE(full.ReadSessions(drive, sessions));
    // Track 3, the data track, opens the second session.
    EXPECT_EQ(sessions, std::vector<int>{3});
    EXPECT_FALSE(full.ReadSessions(drive + 1, sessions));
    const Disc disc = ReadDisc(full, drive);
    EXPECT_EQ(disc.SessionCount(), 2);
    EXPECT_EQ(disc.Tracks()[1].frames, 450);
}

// The partial library lacks ReadCDAudioLBA, and every function it has aborts when called.
TEST(CDRipLibrary, MissingEntryPointIsNamedAndNothingIsCalled) {
    test::TempHome home;
    RecordingDialogs dialogs;
    {
        // The inner block ends the reader's life before the messages are checked, so its
        // destructor is covered too. An abort in an entry point would end the whole test program.
        TCDRip rip(dialogs, "libkorvala_test_cdread_partial.so");
        int count = -1;
        EXPECT_TRUE(rip.GetDriveList(count).empty());
        EXPECT_EQ(count, 0);
        TOC toc{};
        rip.ReadToc(0, toc, TocAddressForm::Msf);
    }
    // The failed binding is reported once, and the calls made after it add no message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text,
              "Can't find ReadCDAudioLBA in libkorvala_test_cdread_partial.so");
}

} // namespace
} // namespace korvala
