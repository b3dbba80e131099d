// The conversion job on several workers over WAV files written by the test: results in the order
// of the files whatever order they finish in, Stop reaching every worker within one chunk, and
// files that write the same MP3 kept one after the other. The MP3s are decoded with libmpg123.
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/convert_job.h"
#include "mp3_check.h"
#include "temp_home.h"
#include "wav_fixture.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>

namespace korvala {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Records what the workers report, on their threads; may stop the job at a point a test
// chooses, from inside a worker's report.
class RecordingObserver final : public JobObserver {
public:
    void FileStarted(int index, int, const QString&) override {
        const std::lock_guard lock(mutex);
        started.push_back(static_cast<std::size_t>(index));
        if (onStarted)
            onStarted(*this);
    }
    void Progress(const JobProgress& p) override {
        if (p.index < 0)
            return;
        const std::lock_guard lock(mutex);
        const auto index = static_cast<std::size_t>(p.index);
        const auto done = static_cast<uint64_t>(p.fileDone);
        chunk = std::max(chunk, done - std::min(done, bytes[index]));
        bytes[index] = done;
        if (onBytes)
            onBytes(*this);
    }
    void FileFinished(const TrackResult& result) override {
        const std::lock_guard lock(mutex);
        finished.push_back(static_cast<std::size_t>(result.index));
        outcomes.push_back(result.outcome);
    }
    void Finished(const JobResult& r) override { report = r; }
    JobResult report;

    std::recursive_mutex mutex;
    std::vector<std::size_t> started;
    std::map<std::size_t, uint64_t> bytes; // KiB of PCM done per file
    uint64_t chunk = 0;                    // the largest step between two reports
    std::function<void(RecordingObserver&)> onBytes;
    std::function<void(RecordingObserver&)> onStarted;
    std::vector<std::size_t> finished;
    std::vector<TrackOutcome> outcomes;
};

class ConversionPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        wavs = fs::path(home.path().toStdString()) / "wavs";
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(wavs);
        fs::create_directories(out);
    }

    // A stereo 44.1 kHz tone of `frames` sample frames, converted as `name`.mp3.
    void AddTone(const std::string& name, std::size_t frames, const std::string& file = {}) {
        const fs::path path = wavs / ((file.empty() ? name : file) + ".wav");
        test::WriteBytes(path.string(), test::PcmWav(2, 44100, test::tone(440.0, frames)));
        AddTask(path, name);
    }
    void AddTask(const fs::path& path, const std::string& name) {
        request.files.push_back(
            {QString::fromStdString(path.string()), QString::fromStdString(name)});
    }

    // The CLI's job: a failed file does not end it.
    std::unique_ptr<ConvertJob> MakeJob(std::size_t workers) {
        std::vector<TLameEnc*> pointers;
        for (std::size_t i = 0; i < workers; ++i) {
            encoders.push_back(std::make_unique<TLameEnc>());
            EXPECT_TRUE(encoders.back()->IsLoaded());
            pointers.push_back(encoders.back().get());
        }
        request.folder = QString::fromStdString(out.string());
        request.endOnOutputFailure = false;
        return std::make_unique<ConvertJob>(request, pointers);
    }

    // Told on the workers' threads, so a Stop from a report lands before their next chunk.
    std::vector<TrackResult> Run(ConvertJob& job) {
        job.Start(observer);
        job.Wait();
        return observer.report.tracks;
    }

    std::size_t DecodedFrames(const std::string& name) const {
        const test::Decoded decoded = test::decodeMp3(ReadFile(out / (name + ".mp3")));
        return decoded.ok ? decoded.frames() : 0;
    }

    test::TempHome home;
    fs::path wavs, out;
    std::vector<std::unique_ptr<TLameEnc>> encoders;
    ConvertRequest request;
    RecordingObserver observer;
};

struct Shape {
    const char* name;
    std::size_t workers;
    std::vector<std::size_t> frames; // per file; a long first file finishes after later ones
};

class PoolShapes : public ConversionPoolTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(PoolShapes, EveryFileWholeAndReportedInOrder) {
    const Shape& shape = GetParam();
    for (std::size_t i = 0; i < shape.frames.size(); ++i)
        AddTone("file" + std::to_string(i), shape.frames[i]);
    const auto job = MakeJob(shape.workers);
    const std::vector<TrackResult> results = Run(*job);

    ASSERT_EQ(results.size(), request.files.size());
    std::vector<std::size_t> order(request.files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    EXPECT_EQ(observer.finished, order);
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        const std::string name = "file" + std::to_string(i);
        EXPECT_EQ(results[i].outcome, TrackOutcome::Written)
            << name << results[i].reason.toStdString();
        EXPECT_EQ(results[i].file.toStdString(), (out / (name + ".mp3")).string());
        EXPECT_EQ(DecodedFrames(name), shape.frames[i]) << name;
    }
    // Nothing but the MP3s: no temporary file left by any worker.
    EXPECT_EQ(Listing(out).size(), request.files.size());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PoolShapes,
    ::testing::Values(Shape{"OneWorker", 1, {44100, 1000, 30000}},
                      Shape{"TwoWorkersLongFirst", 2, {441000, 1152, 20000, 4410, 1}},
                      Shape{"MoreWorkersThanFiles", 4, {30000, 5000}}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST_F(ConversionPoolTest, AFailedFileIsReportedInItsPlaceAndTheOthersGoOn) {
    AddTone("first", 20000);
    const fs::path broken = wavs / "broken.wav";
    test::WriteBytes(broken.string(), "RIFF\x04\0\0\0WAVE");
    AddTask(broken, "broken");
    AddTone("unnamed", 20000);
    request.files.back().name = QStringLiteral(".."); // names no file
    AddTone("last", 20000);

    const auto job = MakeJob(2);
    const std::vector<TrackResult> results = Run(*job);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(observer.finished, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(results[0].outcome, TrackOutcome::Written);
    EXPECT_EQ(results[1].outcome, TrackOutcome::Failed);
    EXPECT_TRUE(results[1].file.isEmpty());
    EXPECT_FALSE(results[1].reason.isEmpty());
    EXPECT_EQ(results[2].outcome, TrackOutcome::Failed);
    EXPECT_TRUE(results[2].reason.startsWith(QString::fromLatin1(kCannotCreateMessage)));
    EXPECT_EQ(results[3].outcome, TrackOutcome::Written);
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"first.mp3", "last.mp3"}));
    EXPECT_EQ(DecodedFrames("last"), 20000u);
}

TEST_F(ConversionPoolTest, StopEndsEveryWorkerWithinOneChunkAndLeavesNothing) {
    for (int i = 0; i < 4; ++i)
        AddTone("long" + std::to_string(i), 44100 * 20);
    const std::string earlier = "an earlier file of that name";
    test::WriteBytes((out / "long1.mp3").string(), earlier);

    // Stop from inside a worker's report once both workers are under way, noting where each
    // file stood at that moment.
    std::map<std::size_t, uint64_t> atStop;
    const auto job = MakeJob(2);
    observer.onBytes = [&](RecordingObserver& o) {
        if (atStop.empty() && o.bytes.size() == 2 && o.bytes.begin()->second > 0 &&
            o.bytes.rbegin()->second > 0) {
            atStop = o.bytes;
            job->Stop();
        }
    };
    const std::vector<TrackResult> results = Run(*job);

    // The two files in progress end stopped; the two never handed out have no result.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(observer.outcomes, (std::vector{TrackOutcome::Stopped, TrackOutcome::Stopped}));
    ASSERT_EQ(atStop.size(), 2u);
    ASSERT_GT(observer.chunk, 0u);
    for (const auto& [index, bytes] : atStop)
        EXPECT_LE(observer.bytes[index], bytes + observer.chunk) << "file " << index;
    EXPECT_EQ(Listing(out), std::vector<std::string>{"long1.mp3"});
    const std::vector<uint8_t> kept = ReadFile(out / "long1.mp3");
    // Compared as a whole: a mismatch would print the MP3 that replaced it.
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == earlier) << kept.size() << " bytes";
}

TEST_F(ConversionPoolTest, StopFromOutsideHoldsBackTheFilesNotYetStarted) {
    for (int i = 0; i < 3; ++i)
        AddTone("file" + std::to_string(i), 44100 * 10);
    const auto job = MakeJob(1);
    std::atomic<bool> started{false};
    observer.onStarted = [&](RecordingObserver&) { started = true; };
    // Stopped from the front end's thread, as Ctrl+C is.
    const JobResult report = RunJob(*job, observer, [&] {
        if (started)
            job->Stop();
    });
    EXPECT_EQ(report.status, JobStatus::Stopped);
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(observer.outcomes, std::vector{TrackOutcome::Stopped});
    EXPECT_TRUE(Listing(out).empty());
}

// Two files that write the same MP3 on two workers: the later one must win, as it does when the
// list is converted one file after the other, even though it is the shorter.
TEST_F(ConversionPoolTest, FilesWithTheSameOutputAreWrittenOneAfterTheOther) {
    AddTone("same", 44100 * 8, "long");
    AddTone("same", 4410, "short");
    const auto job = MakeJob(2);
    const std::vector<TrackResult> results = Run(*job);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, TrackOutcome::Written);
    EXPECT_EQ(results[1].outcome, TrackOutcome::Written);
    EXPECT_EQ(Listing(out), std::vector<std::string>{"same.mp3"});
    EXPECT_EQ(DecodedFrames("same"), 4410u);
}

} // namespace
} // namespace korvala
