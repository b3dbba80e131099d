/*
 * Checks that the text list of disc images in a profile becomes the right drives, fault settings
 * and problem reports, and that virtual trays move and notify as they should. The list tests work
 * inside a temporary home: they write images and a list file, then ask for the drives or problems,
 * so the list must be closed on disk before the query. Physical drives of the machine running the
 * tests may appear too, and are filtered out or counted. The tray tests instead name an image
 * directly by its path and record what a media listener sees at each notification.
 */
#include "disc_image.h"
#include "drives/drives.h"
#include "temp_home.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala::drives {
namespace {

// Cuts the full list at its first virtual entry and expects nothing but virtual ones after it, so
// each caller also checks the order. With no virtual drive the search ends at end(), the check
// over an empty range passes, and the result is empty.
std::vector<DriveInfo> VirtualOnly() {
    auto all = ListDrives();
    const auto firstVirtual = std::find_if(
        all.begin(), all.end(), [](const DriveInfo& d) { return d.kind == DriveKind::Virtual; });
    EXPECT_TRUE(std::all_of(firstVirtual, all.end(), [](const DriveInfo& d) {
        return d.kind == DriveKind::Virtual;
    })) << "physical drives come first";
    return {firstVirtual, all.end()};
}

// The number depends on the machine, so a test about the drive limit has to work out its
// expectations from it.
int PhysicalCount() {
    int count = 0;
    for (const auto& drive : ListDrives())
        count += drive.kind == DriveKind::Physical ? 1 : 0;
    return count;
}

TEST(ListDrives, ReadsTheVirtualDriveListOfTheProfile) {
    test::TempHome home;
    const std::string config = home.configDir().toStdString();
    const std::string dir = home.path().toStdString();
    tools::WriteDiscImage(dir + "/Demo Disc.cue", {2});
    std::filesystem::create_directories(config + "/relative");
    tools::WriteDiscImage(config + "/relative/other.cue", {2});
    tools::WriteDiscImage(dir + "/faulty.cue", {2});
    tools::WriteDiscImage(dir + "/odd .cue name.cue", {2});
    // The stream is a temporary, closed at the end of this statement, so the list is complete
    // before it is read. Its lines mix CRLF and LF endings, blanks around a path, a comment, an
    // empty line and a last line without a newline.
    std::ofstream(config + "/virtual-drives")
        << "# my images\r\n"
        << "  " << dir << "/Demo Disc.cue  \r\n"
        << "\n"
        << "relative/other.cue\n"
        << dir << "/faulty.cue fail=3,7-9 flip=25 shift=-4\n"
        << "\"" << dir << "/odd .cue name.cue\" shift=2 offset=-1164";
    EXPECT_EQ(VirtualDrivesFile(), config + "/virtual-drives");
    const auto drives = VirtualOnly();
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].path, dir + "/Demo Disc.cue");
    EXPECT_EQ(drives[0].label, "Demo Disc: ");
    EXPECT_FALSE(drives[0].faults.Any());
    // A relative path is taken from the folder holding the list.
    EXPECT_EQ(drives[1].path, config + "/relative/other.cue");
    EXPECT_EQ(drives[1].label, "other: ");
    EXPECT_EQ(drives[2].label, "faulty: ");
    const DriveFaults& faults = drives[2].faults;
    // Ranges include both ends, and a single frame becomes a range of one: "3,7-9" gives {3,3} and
    // {7,9}.
    EXPECT_EQ(faults.failingFrames, (std::vector<std::pair<int, int>>{{3, 3}, {7, 9}}));
    EXPECT_EQ(faults.flipPercent, 25);
    EXPECT_EQ(faults.shiftSamples, -4);
    // Frames 0 to 10 cover both neighbours of each range, so an end that is off by one shows up at
    // 2, 4, 6 or 10.
    for (int lba = 0; lba < 11; ++lba)
        EXPECT_EQ(faults.Fails(lba), lba == 3 || (lba >= 7 && lba <= 9)) << lba;
    // Only the last extension is dropped for the label; the earlier ".cue" belongs to the name.
    EXPECT_EQ(drives[3].label, "odd .cue name: ");
    EXPECT_EQ(drives[3].faults.shiftSamples, 2);
    EXPECT_EQ(drives[3].faults.offsetSamples, -1164);
    EXPECT_EQ(faults.offsetSamples, 0);
    EXPECT_TRUE(VirtualDriveProblems().empty());
}

TEST(ListDrives, LinesThatGiveNoDriveAreProblemsWithTheirReasons) {
    test::TempHome home;
    const std::string dir = home.path().toStdString();
    tools::WriteDiscImage(dir + "/ok.cue", {2});
    tools::WriteDiscImage(dir + "/nobin.cue", {2});
    // Leaves a sheet whose data file is gone.
    std::filesystem::remove(dir + "/nobin.bin");
    std::filesystem::create_directory(dir + "/folder.cue");
    std::ofstream(dir + "/junk.cue") << "this is not a cue sheet\n";
    std::ofstream(dir + "/notes.txt") << "hello\n";
    struct Case {
        std::string line;
        const char* reason; // a part of it
    };
    const Case cases[] = {
        {dir + "/missing.cue", "does not exist"},
        {dir + "/notes.txt", "not a disc image"},
        {dir + "/ok.bin", ".cue sheet"},
        {"\"" + dir + "/ok.cue", "not a disc image"}, // unclosed quote
        {dir + "/folder.cue", "cannot be read: it is a folder"},
        {dir + "/junk.cue", "names no data file"},
        {dir + "/nobin.cue", "nobin.bin\" cannot be read: No such file or directory"},
        {dir + "/ok.cue flip=101", "flip= takes a percentage"},
        {dir + "/ok.cue shift=600", "shift= takes"},
        {dir + "/ok.cue offset=2941", "offset= takes a number of samples from -2940 to 2940"},
        {dir + "/ok.cue offset=6x", "offset= takes"},
        {dir + "/ok.cue fail=", "fail= takes"},
        {dir + "/ok.cue fail=9-3", "fail= takes"},
        {dir + "/ok.cue fail=1,x", "fail= takes"},
        {dir + "/ok.cue speed=2", "unknown option \"speed=2\""},
        {dir + "/ok.cue flip=1 flip=2", "given twice"},
    };
    {
        // The block closes the stream, which flushes the list before it is read below.
        std::ofstream list(VirtualDrivesFile());
        list << dir << "/ok.cue\n# a comment\n";
        for (const auto& c : cases)
            list << c.line << "\n";
        list << dir << "/ok.cue\n"; // listed twice
    }
    const auto problems = VirtualDriveProblems();
    // One problem for each case, plus one for the repeated ok.cue on the last line.
    ASSERT_EQ(problems.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(problems[i].line, static_cast<int>(i) + 3);
        EXPECT_EQ(problems[i].text, cases[i].line);
        EXPECT_NE(problems[i].reason.find(cases[i].reason), std::string::npos)
            << problems[i].reason;
    }
    EXPECT_EQ(problems.back().reason, "the same image as line 1");
    ASSERT_EQ(VirtualOnly().size(), 1u);
}

TEST(ListDrives, ImagesBeyondTheEighthDriveAreProblems) {
    test::TempHome home;
    const int physical = PhysicalCount();
    std::vector<std::filesystem::path> images;
    for (int i = 0; i < 10; ++i) {
        images.push_back(home.path().toStdString() + "/d" + std::to_string(i) + ".cue");
        tools::WriteDiscImage(images.back(), {2});
    }
    tools::WriteVirtualDriveList(images);
    const int offered = std::max(0, kMaxDrives - physical);
    EXPECT_EQ(VirtualOnly().size(), static_cast<std::size_t>(std::min(offered, 10)));
    const auto problems = VirtualDriveProblems();
    ASSERT_EQ(problems.size(), static_cast<std::size_t>(10 - std::min(offered, 10)));
    if (!problems.empty()) {
        EXPECT_EQ(problems.front().line, offered + 1);
        EXPECT_EQ(problems.front().reason,
                  "only 8 drives can be offered, and this would be drive 9");
    }
}

TEST(ListDrives, NoListMeansNoVirtualDrives) {
    test::TempHome home;
    EXPECT_TRUE(VirtualOnly().empty());
}

// Keeps a listener registered during a test; seen_ gets one entry per notification, holding
// whether a disc was present at that moment.
class VirtualTray : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = home_.path().toStdString() + "/disc.cue";
        // The data file is never written. Presence is expected all the same, so it depends on the
        // sheet alone.
        std::ofstream(image_) << "FILE \"disc.bin\" BINARY\n";
        listener_ = AddMediaListener([this] {
            // A listener may look at the drives it is told about.
            seen_.push_back(VirtualDiscPresent(image_));
        });
    }
    // The listener holds `this`, so it must go before the fixture does. A test may already have
    // removed it, so removing it twice has to be harmless.
    void TearDown() override { RemoveMediaListener(listener_); }

    test::TempHome home_;
    std::string image_;
    int listener_ = 0;
    std::vector<bool> seen_;
};

TEST_F(VirtualTray, EjectAndLoadNotifyOncePerChange) {
    EXPECT_TRUE(VirtualDiscPresent(image_));
    // Only the difference counts, so the starting value is read first. The eject and the load add
    // one each; the repeated eject succeeds but adds nothing.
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
    // Neither setting the lock nor the refused eject may notify.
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
    // Both moves are announced though no disc is there before or after, hence false twice.
    EXPECT_EQ(seen_, (std::vector<bool>{false, false}));
}

TEST_F(VirtualTray, RemovedListenerHearsNothing) {
    RemoveMediaListener(listener_);
    VirtualEject(image_);
    EXPECT_TRUE(seen_.empty());
}

} // namespace
} // namespace korvala::drives
