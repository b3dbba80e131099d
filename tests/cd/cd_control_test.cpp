/*
 * Drives the tray and lock controls against two virtual drives and checks the effect through a
 * separate reader. TCDControl changes a drive and TCDRip reads its disc; both address drives by
 * the same index, with the virtual ones after the physical. A media listener counts the notices,
 * so the tests can tell a real change from a request that did nothing. Two further tests use no
 * fixture: one needs a machine without drives, the other lets a child process exit to watch its
 * locks being released.
 */
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "cd/exit_unlock.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace korvala {
namespace {

class ControlledDrives : public ::testing::Test {
protected:
    void SetUp() override {
        const auto all = drives::ListDrives();
        physical_ = static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& d) {
            return d.kind == drives::DriveKind::Physical;
        }));
        // Both discs have two tracks, so Tracks() gives 2 for a loaded drive and 0 for an ejected
        // one.
        for (const char* name : {"first.cue", "second.cue"})
            images_.push_back(
                tools::WriteDiscImage(home_.path().toStdString() + "/" + name, {4, 6}));
        // The list must be written before a test constructs its control and reader, which then
        // find both drives.
        tools::WriteVirtualDriveList({images_[0].cue, images_[1].cue});
        listener_ = drives::AddMediaListener([this] { ++notices_; });
    }
    // The listener captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { drives::RemoveMediaListener(listener_); }

    int Tracks(TCDRip& rip, int drive) {
        return static_cast<int>(ReadDisc(rip, drive).Tracks().size());
    }

    test::TempHome home_;
    std::vector<tools::DiscImage> images_;
    test::RecordingDialogs dialogs_;
    int physical_ = 0;
    int listener_ = 0;
    int notices_ = 0;
};

TEST_F(ControlledDrives, LabelsPairWithTheReadersDrivesByPosition) {
    TCDControl control;
    TCDRip rip(dialogs_);
    const std::vector<std::string>* labels = nullptr;
    ASSERT_EQ(control.GetDriveLabels(labels), physical_ + 2);
    int count = 0;
    const auto& ids = rip.GetDriveList(count);
    ASSERT_EQ(count, control.DriveCount());
    // The label carries the image's file name without its extension. The reader's name is the same
    // for both drives, so only the position ties the two lists together.
    EXPECT_EQ((*labels)[physical_], "first: ");
    EXPECT_EQ(ids[physical_], "Virtual CD");
    EXPECT_EQ((*labels)[physical_ + 1], "second: ");
    EXPECT_EQ(ids[physical_ + 1], "Virtual CD");
    EXPECT_EQ(control.SelectedDrive(), 0);
}

TEST_F(ControlledDrives, EjectAndLoadMoveTheSelectedTrayOnly) {
    TCDControl control;
    TCDRip rip(dialogs_);
    EXPECT_TRUE(control.SelectDrive(physical_ + 1));
    EXPECT_TRUE(control.EjectMedia());
    // The notice has already been counted when EjectMedia() returns, so no waiting is needed.
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(Tracks(rip, physical_ + 1), 0);
    EXPECT_EQ(Tracks(rip, physical_), 2);

    EXPECT_TRUE(control.LoadMedia());
    EXPECT_EQ(notices_, 2);
    EXPECT_EQ(Tracks(rip, physical_ + 1), 2);
    // Loading a closed tray changes nothing and raises no notice.
    EXPECT_TRUE(control.LoadMedia());
    EXPECT_EQ(notices_, 2);
}

TEST_F(ControlledDrives, LockedDriveRefusesToEject) {
    TCDControl control;
    TCDRip rip(dialogs_);
    control.SelectDrive(physical_);
    EXPECT_TRUE(control.LockMedia());
    EXPECT_FALSE(control.EjectMedia());
    // A refused eject raises no notice and leaves the disc readable.
    EXPECT_EQ(notices_, 0);
    EXPECT_EQ(Tracks(rip, physical_), 2);
    // The lock belongs to the drive: selecting another and coming back keeps it.
    control.SelectDrive(physical_ + 1);
    control.SelectDrive(physical_);
    EXPECT_FALSE(control.EjectMedia());
    EXPECT_TRUE(control.UnlockMedia());
    EXPECT_TRUE(control.EjectMedia());
    EXPECT_EQ(Tracks(rip, physical_), 0);
}

TEST(CDControlWithoutDrives, EveryRequestFailsQuietly) {
    test::TempHome home;
    const auto all = drives::ListDrives();
    if (!all.empty())
        GTEST_SKIP() << "this machine has a CD drive";
    TCDControl control;
    const std::vector<std::string>* labels = nullptr;
    EXPECT_EQ(control.GetDriveLabels(labels), 0);
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(labels->empty());
    // Selecting drive 0 succeeds even with no drives; it is the requests after it that fail.
    EXPECT_TRUE(control.SelectDrive(0));
    EXPECT_FALSE(control.LockMedia());
    EXPECT_FALSE(control.UnlockMedia());
    EXPECT_FALSE(control.EjectMedia());
    EXPECT_FALSE(control.LoadMedia());
}

} // namespace
} // namespace korvala

namespace korvala {
namespace {

// Stands in for a real unlock and touches no device. It writes to stderr because that is the
// stream a death test matches.
bool PrintUnlock(const std::string& path) {
    std::fprintf(stderr, "unlocked %s\n", path.c_str());
    return true;
}

// A lock taken before exit() is released by the exit handler, which must find its table still
// alive (under AddressSanitizer a destroyed table shows as a use after free).
TEST(ExitUnlock, LocksTakenBeforeExitAreReleasedOnce) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The anchored pattern must cover the child's whole output: sr7 is released exactly once, and
    // sr8, forgotten before the exit, prints nothing.
    EXPECT_EXIT(
        {
            UnlockAtExit("/dev/sr7", PrintUnlock);
            UnlockAtExit("/dev/sr8", PrintUnlock);
            ForgetUnlockAtExit("/dev/sr8");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^unlocked /dev/sr7\n$");
}

} // namespace
} // namespace korvala
