// Whole extraction jobs on their worker thread, told to a recording front end: for each way a
// run can go, the events in order, the report and the files left on disk.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;

// The virtual drive comes after the physical ones, so this count is also its index: 0 on a machine
// without drives, 2 on one with two.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// The order of a directory_iterator is unspecified, so the names are sorted before they are
// compared. Each entry of the folder counts, so a partial file left behind shows up too. The
// folder must exist, or the iterator throws.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The events of each file in the order told, file after file, then the rest: the reader may start
// the next file before an encoder has finished the last.
std::vector<std::string> ByFile(std::vector<std::string> events) {
    // The sort key is the number after the last space: 1 for "written 1". An event without a
    // space, such as "finished", gets INT_MAX and goes to the end.
    const auto file = [](const std::string& event) {
        const auto space = event.rfind(' ');
        return space == std::string::npos ? INT_MAX : std::stoi(event.substr(space + 1));
    };
    // Must be stable, as events of one file have equal keys and keep the order they were told in.
    // "started 0, started 1, written 0, written 1" becomes "started 0, written 0, started 1,
    // written 1".
    std::stable_sort(events.begin(), events.end(),
                     [&](const auto& a, const auto& b) { return file(a) < file(b); });
    return events;
}

// Files end in their order, and the report comes last.
bool FinishedInOrder(const std::vector<std::string>& events) {
    // Below the first index, so that file 0 passes the check.
    int last = -1;
    for (const std::string& event : events) {
        // A start may come before the end of the file before it, so starts say nothing about the
        // order here.
        if (event.rfind("started", 0) == 0)
            continue;
        // The loop variable refers to the element itself, so comparing addresses tells whether
        // this is the last one. Anything told after the report, even a second "finished", gives
        // false.
        if (event == "finished")
            return &event == &events.back();
        // Any event that gets here must end in a file's index, because std::stoi throws on text
        // without a number.
        const int index = std::stoi(event.substr(event.rfind(' ') + 1));
        // Equal counts as out of order too, so a file that ends twice is caught.
        if (index <= last)
            return false;
        last = index;
    }
    // Reached when the report was never told.
    return false;
}

struct RunCase {
    const char* name;
    std::string faults; // the virtual drive's options
    OutputFormat format;
    const char* encoderLibrary; // the device encoder's library; null for the real one
    // On the job's thread at every event.
    std::function<void(test::RecordingProgress&, const std::string& image)> onEvent;
    bool limitFileSize; // every file past 160 KiB (the second track) fails its write
    JobStatus status;
    std::vector<std::string> events;
    std::vector<std::string> files;
    const char* message; // what the report's message starts with
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

// Presses (or does) something once the second read of the first track is in.
std::function<void(test::RecordingProgress&, const std::string&)>
InFirstTrack(std::function<void(test::RecordingProgress&, const std::string&)> act) {
    // The flag is behind a shared pointer because std::function copies the lambda: the copies
    // share one flag, and the call, which is const, can still set it. Without it, each later event
    // of the track would act again.
    return [act, done = std::make_shared<bool>(false)](test::RecordingProgress& p,
                                                       const std::string& image) {
        if (!*done && p.totalText == "1/2" && p.currentPosition >= 10) {
            *done = true;
            act(p, image);
        }
    };
}

class JobRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(JobRuns, TellTheFrontEndInOrderAndLeaveOnlyWholeFiles) {
    const RunCase& c = GetParam();
    test::TempHome home;
    test::RecordingDialogs dialogs;
    // The tracks are 60 and 75 frames long. The frames that fail in the ReadError case, 100 to
    // 102, are past the first 60 and so belong to the second track.
    const tools::DiscImage image =
        tools::WriteDiscImage(home.path().toStdString() + "/disc.cue", {60, 75}, {});
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the drive is selected and read.
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " " << c.faults << "\n";
    TCDRip reader(dialogs);
    TCDControl control;
    TLameEnc encoder(c.encoderLibrary != nullptr ? c.encoderLibrary : LAME_ENC_LIBRARY_NAME);
    // The refusing library has to load as well: its case is about a stream that won't open, not
    // about a library that isn't there.
    ASSERT_TRUE(encoder.IsLoaded());
    const int drive = PhysicalDriveCount();
    control.SelectDrive(drive);
    const std::vector<TTrackInfo> tableRows = TrackInfoTable(ReadDisc(reader, drive));
    const int count = static_cast<int>(tableRows.size());
    const TTrackInfo* table = tableRows.data();
    ASSERT_EQ(count, 2);
    const fs::path out = fs::path(home.path().toStdString()) / "out";
    fs::create_directories(out);

    test::FakeExtractInput input;
    input.drive = drive;
    input.table.assign(table, table + count);
    input.rows = {{true, "Track1"}, {true, "Track2"}};
    input.format = c.format;
    // One folder for both formats, so a single listing covers whichever the case uses.
    input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    test::RecordingProgress progress;
    // Wrapped only when the case has a hook: the wrapper would count as set even around an empty
    // function, and calling that throws.
    if (c.onEvent)
        progress.onEvent = [&](test::RecordingProgress& p) { c.onEvent(p, image.cue.string()); };

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error the job can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.limitFileSize) {
        // Only the soft limit goes down. The hard one stays as it was, so the old value can be put
        // back without special rights.
        rlimit small = old;
        // 163840 bytes. At 2352 bytes a frame, the first track has 60 * 2352 = 141120 bytes of
        // audio and fits; the second has 75 * 2352 = 176400 and doesn't.
        small.rlim_cur = 160 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ExtractJob job(input.Request({}, false), {reader, control, encoder});
    // Returns once the job has ended, so the events can be read below without the recorder's lock.
    const JobResult report = progress.RunOnWorker(job);
    // The limit holds for the whole process, so it is put back before anything else is done. The
    // signal's handler follows it, so that no write meets the small limit with the default action
    // in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(report.status, c.status) << report.message.toStdString();
    // An empty expectation needs its own check, since any message starts with the empty string.
    if (*c.message == '\0')
        EXPECT_TRUE(report.message.isEmpty()) << report.message.toStdString();
    else
        EXPECT_TRUE(report.message.startsWith(QString::fromUtf8(c.message)))
            << report.message.toStdString();
    // Sorted by file, as the exact mix of two files' events depends on timing. The next check
    // takes the events as they were told.
    EXPECT_EQ(ByFile(progress.events), c.events);
    EXPECT_TRUE(FinishedInOrder(progress.events)) << testing::PrintToString(progress.events);
    EXPECT_EQ(Listing(out), c.files);
    // Every way out unlocks the tray.
    drives::VirtualLoad(image.cue.string());
    EXPECT_FALSE(drives::VirtualLocked(image.cue.string()));
}

// RunOnWorker sets the recorder's job and leaves its control null, so this press goes to
// Job::Stop, as Skip's goes to SkipCurrent.
const auto kStop = [](test::RecordingProgress& p, const std::string&) { p.Stop(); };
const auto kSkip = [](test::RecordingProgress& p, const std::string&) { p.Skip(); };
// The lock comes off first, so that the eject finds the tray open to it in the middle of the rip.
const auto kRemove = [](test::RecordingProgress&, const std::string& image) {
    drives::VirtualSetLocked(image, false);
    drives::VirtualEject(image);
};

// "finished" is told in each case, even when the encoder refuses before a file has started. A read
// error fails the job but keeps both files, while a skipped, stopped or failed file is gone from
// the folder. After a stop or a removed disc the second track never starts. The names become parts
// of test names, so they can't hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobRuns,
    ::testing::Values(RunCase{"Clean",
                              "",
                              OutputFormat::Wav,
                              {},
                              {},
                              false,
                              JobStatus::Succeeded,
                              {"started 0", "written 0", "started 1", "written 1", "finished"},
                              {"Track1.wav", "Track2.wav"},
                              ""},
                      RunCase{"Skip",
                              "",
                              OutputFormat::Mp3,
                              {},
                              InFirstTrack(kSkip),
                              false,
                              JobStatus::Succeeded,
                              {"started 0", "skipped 0", "started 1", "written 1", "finished"},
                              {"Track2.mp3"},
                              ""},
                      RunCase{"Stop",
                              "",
                              OutputFormat::Mp3,
                              {},
                              InFirstTrack(kStop),
                              false,
                              JobStatus::Stopped,
                              {"started 0", "stopped 0", "finished"},
                              {},
                              ""},
                      RunCase{"ReadError",
                              "fail=100-102",
                              OutputFormat::Wav,
                              {},
                              {},
                              false,
                              JobStatus::Failed,
                              {"started 0", "written 0", "started 1", "written 1", "finished"},
                              {"Track1.wav", "Track2.wav"},
                              "Some audio was never confirmed"},
                      RunCase{"WriteError",
                              "",
                              OutputFormat::Wav,
                              {},
                              {},
                              true,
                              JobStatus::Failed,
                              {"started 0", "written 0", "started 1", "failed 1", "finished"},
                              {"Track1.wav"},
                              "Can't write the file"},
                      RunCase{"EncoderRefusal",
                              "",
                              OutputFormat::Mp3,
                              "libkorvala_test_lame_enc_refusing.so",
                              {},
                              false,
                              JobStatus::EncoderFailed,
                              {"finished"},
                              {},
                              "Can't open stream"},
                      RunCase{"DiscRemoved",
                              "",
                              OutputFormat::Wav,
                              {},
                              InFirstTrack(kRemove),
                              false,
                              JobStatus::Failed,
                              {"started 0", "failed 0", "finished"},
                              {},
                              kDiscRemovedMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// A drive that takes its time over every read: Stop is honoured within one read attempt, also
// while secure reading re-reads a frame that never reads.
TEST(JobStop, ReachesTheReaderWithinOneReadAttempt) {
    test::TempHome home;
    test::RecordingDialogs dialogs;
    const tools::DiscImage image =
        tools::WriteDiscImage(home.path().toStdString() + "/disc.cue", {200}, {});
    // Frame 30 never reads: secure reading tries it 16 more times, 150 ms each.
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " fail=30 delay=150\n";
    TCDRip reader(dialogs);
    TCDControl control;
    TLameEnc encoder;
    const int drive = PhysicalDriveCount();
    control.SelectDrive(drive);
    const std::vector<TTrackInfo> tableRows = TrackInfoTable(ReadDisc(reader, drive));
    const int count = static_cast<int>(tableRows.size());
    const TTrackInfo* table = tableRows.data();
    ASSERT_EQ(count, 1);
    const fs::path out = fs::path(home.path().toStdString()) / "out";
    fs::create_directories(out);
    test::FakeExtractInput input;
    input.drive = drive;
    input.table.assign(table, table + count);
    input.rows = {{true, "Track1"}};
    // The format is left at the input's default, WAV, so no MP3 folder is needed.
    input.wavFolder = QString::fromStdString(out.string());

    ExtractJob job(input.Request({}, false), {reader, control, encoder});
    test::RecordingProgress progress;
    // Returns while the worker runs, so the test's own thread can do the pressing, as a user
    // would.
    job.Start(progress);
    // Into the re-reads of the window that holds frame 30.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Taken before the press, so the time covers the whole way to the end of the job. The steady
    // clock doesn't jump when the system time is set.
    const auto pressed = std::chrono::steady_clock::now();
    job.Stop();
    // The report and the folder may be looked at only after this, when the worker is done with
    // them.
    job.Wait();
    const auto took = std::chrono::steady_clock::now() - pressed;
    // Three delays of 150 ms. The 16 re-reads take 2400 ms, so at least 1200 ms of them are left
    // after the sleep, and a job that sat them out would be well over the bound.
    EXPECT_LT(took, std::chrono::milliseconds(450)) << "more than one read attempt and a bit";
    EXPECT_EQ(progress.report.status, JobStatus::Stopped);
    // The track was broken off, so no part of its file may stay.
    EXPECT_TRUE(Listing(out).empty());
}

} // namespace
} // namespace korvala
