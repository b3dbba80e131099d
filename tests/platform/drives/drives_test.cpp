#include "drives/drives.h"
#include "temp_home.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala::drives {
namespace {

std::vector<DriveInfo> VirtualOnly() {
    auto all = ListDrives();
    const auto firstVirtual = std::find_if(
        all.begin(), all.end(), [](const DriveInfo& d) { return d.kind == DriveKind::Virtual; });
    EXPECT_TRUE(std::all_of(firstVirtual, all.end(), [](const DriveInfo& d) {
        return d.kind == DriveKind::Virtual;
    })) << "physical drives come first";
    return {firstVirtual, all.end()};
}

TEST(ListDrives, ReadsTheVirtualDriveListOfTheProfile) {
    test::TempHome home;
    const std::string config = home.configDir().toStdString();
    std::ofstream(config + "/virtual-drives") << "# my images\r\n"
                                              << "  /discs/Demo Disc.cue  \r\n"
                                              << "\n"
                                              << "relative/other.toc\n"
                                              << "/discs/Demo Disc.cue\n"
                                              << "/discs/no-extension";
    EXPECT_EQ(VirtualDrivesFile(), config + "/virtual-drives");
    const auto drives = VirtualOnly();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].path, "/discs/Demo Disc.cue");
    EXPECT_EQ(drives[0].label, "Demo Disc: ");
    EXPECT_EQ(drives[1].path, config + "/relative/other.toc");
    EXPECT_EQ(drives[1].label, "other: ");
    EXPECT_EQ(drives[2].label, "no-extension: ");
}

TEST(ListDrives, NoListMeansNoVirtualDrives) {
    test::TempHome home;
    EXPECT_TRUE(VirtualOnly().empty());
}

class VirtualTray : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = home_.path().toStdString() + "/disc.cue";
        std::ofstream(image_) << "FILE \"disc.bin\" BINARY\n";
        listener_ = AddMediaListener([this] {
            // A listener may look at the drives it is told about.
            seen_.push_back(VirtualDiscPresent(image_));
        });
    }
    void TearDown() override { RemoveMediaListener(listener_); }

    test::TempHome home_;
    std::string image_;
    int listener_ = 0;
    std::vector<bool> seen_;
};

TEST_F(VirtualTray, EjectAndLoadNotifyOncePerChange) {
    EXPECT_TRUE(VirtualDiscPresent(image_));
    const unsigned generation = VirtualMediaGeneration(image_);
    EXPECT_TRUE(VirtualEject(image_));
    EXPECT_TRUE(VirtualEject(image_)); // already open: nothing moves
    EXPECT_TRUE(VirtualTrayOpen(image_));
    EXPECT_FALSE(VirtualDiscPresent(image_));
    EXPECT_TRUE(VirtualLoad(image_));
    EXPECT_EQ(seen_, (std::vector<bool>{false, true}));
    EXPECT_EQ(VirtualMediaGeneration(image_), generation + 2);
}

TEST_F(VirtualTray, LockedTrayStaysShut) {
    EXPECT_TRUE(VirtualSetLocked(image_, true));
    EXPECT_TRUE(VirtualLocked(image_));
    EXPECT_FALSE(VirtualEject(image_));
    EXPECT_TRUE(VirtualDiscPresent(image_));
    EXPECT_TRUE(seen_.empty());
    EXPECT_TRUE(VirtualSetLocked(image_, false));
    EXPECT_TRUE(VirtualEject(image_));
    EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(VirtualTray, MissingImageIsAnEmptyDriveWhoseTrayStillWorks) {
    std::filesystem::remove(image_);
    EXPECT_FALSE(VirtualDiscPresent(image_));
    EXPECT_TRUE(VirtualEject(image_));
    EXPECT_TRUE(VirtualLoad(image_));
    EXPECT_EQ(seen_, (std::vector<bool>{false, false}));
}

TEST_F(VirtualTray, RemovedListenerHearsNothing) {
    RemoveMediaListener(listener_);
    VirtualEject(image_);
    EXPECT_TRUE(seen_.empty());
}

} // namespace
} // namespace korvala::drives
