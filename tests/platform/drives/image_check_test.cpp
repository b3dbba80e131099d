// Disc images a hostile world hands over: special files, sheets that name other data files,
// tracks out of order, data cut short, files the user may not read, broken drive lists.

#include "disc_image.h"
#include "drives/drives.h"
#include "temp_home.h"
#include "unprivileged.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace korvala::drives {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a search in the result then fails
// rather than throws.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content, which lets a test swap the sheet that WriteDiscImage made while
// keeping its data file. The file is closed on return.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A sheet of two tracks, 4 frames each, over `bin`, with track 2 starting at `secondStart`.
std::string TwoTrackSheet(const std::string& bin, const std::string& secondStart = "00:00:04") {
    // Gives the text only; the caller writes it. Times are minutes:seconds:frames, so the default
    // 00:00:04 is frame 4, right after the four frames of track 1.
    return "FILE \"" + bin +
           "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    INDEX 01 " +
           secondStart + "\n";
}

// One way to spoil an image, with the words its refusal must contain.
struct BrokenImage {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Makes the image in `dir`; returns the path to check.
    std::function<fs::path(const fs::path& dir)> make;
    const char* reason; // a part of the reason given
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const BrokenImage& c, std::ostream* os) {
    *os << c.name;
}

class BrokenImages : public testing::TestWithParam<BrokenImage> {};

// Each image is refused with its reason, at once: nothing blocks on a FIFO, and nothing ends
// the process (libcdio's own log handler exits on a read error).
TEST_P(BrokenImages, AreRefusedWithTheReason) {
    // The temporary home has to exist before the case builds its image in it, and lasts until the
    // check is done.
    test::TempHome home;
    const fs::path dir = home.path().toStdString();
    const fs::path image = GetParam().make(dir);
    std::string source;
    // An empty answer would mean the image was accepted; the search below then finds no reason and
    // fails.
    const std::string why = CheckImage(image.string(), source);
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

// Most cases start from a good image and spoil one thing, so the reason can come only from that.
// Each runs in a temporary home of its own.
INSTANTIATE_TEST_SUITE_P(
    Images, BrokenImages,
    testing::Values(BrokenImage{"DataFileIsAFolder",
                                [](const fs::path& dir) {
                                    tools::WriteDiscImage(dir / "d.cue", {4});
                                    // The file has to go first, since a folder cannot be created
                                    // over it.
                                    fs::remove(dir / "d.bin");
                                    fs::create_directory(dir / "d.bin");
                                    return dir / "d.cue";
                                },
                                "d.bin\" cannot be read: it is a folder"},
                    BrokenImage{"DataFileIsAFifo",
                                [](const fs::path& dir) {
                                    tools::WriteDiscImage(dir / "d.cue", {4});
                                    // mkfifo fails on an existing path, so the real data file is
                                    // removed first. Nobody writes to the pipe, so an ordinary
                                    // blocking open for reading would hang the test.
                                    fs::remove(dir / "d.bin");
                                    ::mkfifo((dir / "d.bin").c_str(), 0600);
                                    return dir / "d.cue";
                                },
                                "named pipe"},
                    BrokenImage{"SheetIsAFifo",
                                [](const fs::path& dir) {
                                    ::mkfifo((dir / "d.cue").c_str(), 0600);
                                    return dir / "d.cue";
                                },
                                "the image file cannot be read: it is a named pipe"},
                    BrokenImage{"EmptyDataFile",
                                [](const fs::path& dir) {
                                    tools::WriteDiscImage(dir / "d.cue", {4});
                                    fs::resize_file(dir / "d.bin", 0);
                                    return dir / "d.cue";
                                },
                                "d.bin\" is empty"},
                    BrokenImage{"DataShorterThanItsSheet",
                                [](const fs::path& dir) {
                                    tools::WriteDiscImage(dir / "d.cue", {4, 4});
                                    // Track 2 begins at frame 4, but only frames 0 to 2 are left.
                                    fs::resize_file(dir / "d.bin", 3 * tools::kFrameBytes);
                                    return dir / "d.cue";
                                },
                                "the data file ends before track 2 begins"},
                    BrokenImage{"IndexGoingBackwards",
                                [](const fs::path& dir) {
                                    tools::WriteDiscImage(dir / "d.cue", {4, 4});
                                    // Track 1 starts at frame 5 and track 2 at frame 2. Both lie
                                    // within the eight frames of data, so only their order is
                                    // wrong.
                                    WriteText(dir / "d.cue",
                                              "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                              "    INDEX 01 00:00:05\n  TRACK 02 AUDIO\n"
                                              "    INDEX 01 00:00:02\n");
                                    return dir / "d.cue";
                                },
                                "track 2"},
                    BrokenImage{"AbsurdMsf",
                                [](const fs::path& dir) {
                                    tools::WriteDiscImage(dir / "d.cue", {4, 4});
                                    // Seconds end at 59 and frames at 74, so this is no valid
                                    // time, quite apart from the length of the data.
                                    WriteText(dir / "d.cue", TwoTrackSheet("d.bin", "99:99:99"));
                                    return dir / "d.cue";
                                },
                                "cannot be read as a disc"},
                    BrokenImage{
                        "TwoDataFiles",
                        [](const fs::path& dir) {
                            tools::WriteDiscImage(dir / "d.cue", {4, 4});
                            // The second file really exists, so the number of files is the only
                            // thing left to refuse.
                            fs::copy_file(dir / "d.bin", dir / "e.bin");
                            WriteText(
                                dir / "d.cue",
                                "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                "FILE \"e.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
                            return dir / "d.cue";
                        },
                        "names 2 data files"},
                    BrokenImage{"SheetNamesAMissingFileBesideADecoy",
                                [](const fs::path& dir) {
                                    // d.bin is what libcdio would read; the sheet names another
                                    // file.
                                    tools::WriteDiscImage(dir / "d.cue", {4});
                                    // The reason must name gone.raw; falling back on the d.bin
                                    // beside the sheet would accept or blame the wrong file.
                                    WriteText(dir / "d.cue", TwoTrackSheet("gone.raw"));
                                    return dir / "d.cue";
                                },
                                "gone.raw\" cannot be read: No such file or directory"},
                    BrokenImage{"TocDataFileMissingBesideTheSheet",
                                [](const fs::path& dir) {
                                    // No data file is made at all. The slash in the expected
                                    // reason shows that the bare name was joined to a folder.
                                    WriteText(dir / "d.toc",
                                              "CD_DA\nTRACK AUDIO\nFILE \"gone.bin\" 0 00:00:04\n");
                                    return dir / "d.toc";
                                },
                                "/gone.bin\" cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheet that names its data file by another name is read from that file; a TOC file's
// relative name is taken from the sheet's folder, not from the current one.
TEST(CheckImage, SheetsLeadToTheDataFileTheyName) {
    test::TempHome home;
    const fs::path dir = home.path().toStdString();
    tools::WriteDiscImage(dir / "d.cue", {4, 4});
    // After this no d.bin exists, so the check can succeed only by following the name in the
    // sheet.
    fs::rename(dir / "d.bin", dir / "audio data.raw");
    WriteText(dir / "d.cue", TwoTrackSheet("audio data.raw"));
    std::string source;
    EXPECT_EQ(CheckImage((dir / "d.cue").string(), source), "");
    EXPECT_NE(source, (dir / "d.cue").string()) << "libcdio would read d.bin";

    fs::create_directory(dir / "sub");
    fs::copy_file(dir / "audio data.raw", dir / "sub" / "t.bin");
    // Both tracks come from the same file, four frames each, the second from frame 4 on, which
    // uses up the eight frames of the copy.
    WriteText(dir / "sub" / "t.toc", "CD_DA\nTRACK AUDIO\nFILE \"t.bin\" 0 00:00:04\n"
                                     "TRACK AUDIO\nFILE \"t.bin\" 00:00:04 00:00:04\n");
    EXPECT_EQ(CheckImage((dir / "sub" / "t.toc").string(), source), "");
    EXPECT_NE(ReadText(source).find(dir.string() + "/sub/t.bin"), std::string::npos)
        << ReadText(source);

    // The usual sheet over <name>.bin needs no stand-in.
    tools::WriteDiscImage(dir / "plain.cue", {4});
    EXPECT_EQ(CheckImage((dir / "plain.cue").string(), source), "");
    EXPECT_EQ(source, (dir / "plain.cue").string());
}

TEST(CheckImage, AnUnreadableDataFileIsSaidToBeSo) {
    test::TempHome home;
    const fs::path dir = home.path().toStdString();
    // Another user must be able to get into the temporary folder; otherwise the check would fail
    // on the folder and never reach d.bin.
    fs::permissions(dir, fs::perms::all);
    tools::WriteDiscImage(dir / "d.cue", {4});
    fs::permissions(dir / "d.cue",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The sheet stays readable and only the data file is closed off, so the reason has to name
    // d.bin. Root is not held back by these bits, hence the run as an unprivileged user.
    fs::permissions(dir / "d.bin", fs::perms::none);
    const auto result = test::RunUnprivileged([&]() -> std::string {
        std::string source;
        const std::string why = CheckImage((dir / "d.cue").string(), source);
        return why.find("d.bin\" cannot be read: permission to read it is denied") !=
                       std::string::npos
                   ? ""
                   : "reason: " + why;
    });
    // Without such a user there is no result. The skip leaves the test here, before the result is
    // dereferenced.
    if (!result)
        GTEST_SKIP() << "no unprivileged user to check permissions with";
    EXPECT_EQ(*result, "");
}

// The list file itself: a folder, a FIFO or an endless device is refused with the reason, at
// once and without reading it; a UTF-8 byte-order mark does not spoil the first line.
TEST(VirtualDriveList, ASpecialListFileIsOneProblemNamingIt) {
    test::TempHome home;
    const fs::path list = VirtualDrivesFile();
    // The folder must exist before anything can be put at the list's path.
    fs::create_directories(list.parent_path());
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"folder", [&] { fs::create_directory(list); }, "it is a folder"},
        {"fifo", [&] { ::mkfifo(list.c_str(), 0600); }, "named pipe"},
        {"/dev/zero", [&] { fs::create_symlink("/dev/zero", list); }, "it is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, whether folder, pipe or link. A symbolic link is
        // removed itself, not the device it points to.
        fs::remove_all(list);
        c.make();
        const auto problems = VirtualDriveProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 0);
        EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << problems[0].reason;
        // The text shown to the user must give both the path of the list and the reason.
        const std::string text = DriveListProblemsText(problems);
        EXPECT_NE(text.find(list.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }

    // The link to /dev/zero from the last case must go first, or the new list would be written
    // through it to the device.
    fs::remove_all(list);
    tools::WriteDiscImage(home.path().toStdString() + "/bom.cue", {4});
    // If the three mark bytes stayed in front of the path, no image would be found there and a
    // problem would be reported.
    WriteText(list, "\xEF\xBB\xBF" + home.path().toStdString() + "/bom.cue\n");
    EXPECT_TRUE(VirtualDriveProblems().empty());
}

TEST(VirtualDriveList, ALongProblemListIsCutToFitAScreen) {
    // Built by hand, as the text needs only the problems themselves and no files.
    std::vector<DriveListProblem> problems;
    for (int i = 1; i <= 60; ++i)
        problems.push_back(
            {i, "/x/" + std::to_string(i) + ".cue", "the image file does not exist"});
    const std::string text = DriveListProblemsText(problems);
    EXPECT_NE(text.find("Line 12: /x/12.cue"), std::string::npos);
    EXPECT_EQ(text.find("Line 13:"), std::string::npos);
    // Of the 60 problems 12 are written out, and the remaining 48 are only counted.
    EXPECT_NE(text.find("48 more"), std::string::npos) << text;
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 30);
}

} // namespace
} // namespace korvala::drives
