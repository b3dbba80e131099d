// The conversion pool over WAV files written by the test: results in the order of the files
// whatever order they finish in, Stop reaching every worker within one chunk, and files that
// write the same MP3 kept one after the other. The MP3s are decoded with libmpg123.
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/conversion_pool.h"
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

// Records what the workers and the calling thread report; may stop the pool at a point a test
// chooses, from inside a worker's report.
class RecordingObserver final : public ConversionPoolObserver {
public:
    void FileStarted(std::size_t index, const QString&, uint64_t) override {
        const std::lock_guard lock(mutex);
        started.push_back(index);
    }
    void BytesDone(std::size_t index, uint64_t bytes) override {
        const std::lock_guard lock(mutex);
        chunk = std::max(chunk, bytes - this->bytes[index]);
        this->bytes[index] = bytes;
        if (onBytes)
            onBytes(*this);
    }
    void FileFinished(std::size_t index, const WavFileResult& result) override {
        finished.push_back(index);
        outcomes.push_back(result.outcome);
    }

    std::mutex mutex;
    std::vector<std::size_t> started;
    std::map<std::size_t, uint64_t> bytes; // PCM bytes done per file
    uint64_t chunk = 0;                    // the largest step between two reports
    std::function<void(RecordingObserver&)> onBytes;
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
        tasks.push_back({QString::fromStdString(path.string()),
                         QString::fromStdString(out.string()), QString::fromStdString(name), true,
                         true, -1});
    }

    ConversionPool MakePool(std::size_t workers) {
        std::vector<TLameEnc*> pointers;
        for (std::size_t i = 0; i < workers; ++i) {
            encoders.push_back(std::make_unique<TLameEnc>());
            EXPECT_TRUE(encoders.back()->IsLoaded());
            pointers.push_back(encoders.back().get());
        }
        return ConversionPool(pointers);
    }

    std::size_t DecodedFrames(const std::string& name) const {
        const test::Decoded decoded = test::decodeMp3(ReadFile(out / (name + ".mp3")));
        return decoded.ok ? decoded.frames() : 0;
    }

    test::TempHome home;
    fs::path wavs, out;
    std::vector<std::unique_ptr<TLameEnc>> encoders;
    std::vector<WavConversion> tasks;
    test::FixedTags tags;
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
    ConversionPool pool = MakePool(shape.workers);
    const std::vector<WavFileResult> results = pool.Run(tasks, tags, observer);

    ASSERT_EQ(results.size(), tasks.size());
    std::vector<std::size_t> order(tasks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    EXPECT_EQ(observer.finished, order);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const std::string name = "file" + std::to_string(i);
        EXPECT_EQ(results[i].outcome, TrackOutcome::Written)
            << name << results[i].reason.toStdString();
        EXPECT_EQ(results[i].file.toStdString(), (out / (name + ".mp3")).string());
        EXPECT_EQ(DecodedFrames(name), shape.frames[i]) << name;
    }
    // Nothing but the MP3s: no temporary file left by any worker.
    EXPECT_EQ(Listing(out).size(), tasks.size());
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
    tasks.back().name = QStringLiteral(".."); // names no file
    AddTone("last", 20000);

    ConversionPool pool = MakePool(2);
    const std::vector<WavFileResult> results = pool.Run(tasks, tags, observer);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(observer.finished, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(results[0].outcome, TrackOutcome::Written);
    EXPECT_EQ(results[1].outcome, TrackOutcome::Failed);
    EXPECT_EQ(results[1].failure, ConversionFailure::Input);
    EXPECT_FALSE(results[1].reason.isEmpty());
    EXPECT_EQ(results[2].outcome, TrackOutcome::Failed);
    EXPECT_EQ(results[2].failure, ConversionFailure::Output);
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
    ConversionPool pool = MakePool(2);
    observer.onBytes = [&](RecordingObserver& o) {
        if (atStop.empty() && o.bytes.size() == 2) {
            atStop = o.bytes;
            pool.RequestStop();
        }
    };
    const std::vector<WavFileResult> results = pool.Run(tasks, tags, observer);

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

    // A stopped pool hands nothing out again.
    observer.finished.clear();
    EXPECT_TRUE(pool.Run(tasks, tags, observer).empty());
    EXPECT_TRUE(observer.finished.empty());
}

TEST_F(ConversionPoolTest, StopFromThePollHoldsBackTheFilesNotYetStarted) {
    for (int i = 0; i < 3; ++i)
        AddTone("file" + std::to_string(i), 44100 * 10);
    // Stops at the first poll after the first file has started.
    class StopAtOnce final : public ConversionPoolObserver {
    public:
        void FileStarted(std::size_t, const QString&, uint64_t) override { started = true; }
        void FileFinished(std::size_t, const WavFileResult& result) override {
            outcomes.push_back(result.outcome);
        }
        bool Poll() override { return started; }
        std::atomic<bool> started{false};
        std::vector<TrackOutcome> outcomes;
    } stopper;
    ConversionPool pool = MakePool(1);
    const std::vector<WavFileResult> results = pool.Run(tasks, tags, stopper);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(stopper.outcomes, std::vector{TrackOutcome::Stopped});
    EXPECT_TRUE(Listing(out).empty());
}

// Two files that write the same MP3 on two workers: the later one must win, as it does when the
// list is converted one file after the other, even though it is the shorter.
TEST_F(ConversionPoolTest, FilesWithTheSameOutputAreWrittenOneAfterTheOther) {
    AddTone("same", 44100 * 8, "long");
    AddTone("same", 4410, "short");
    ConversionPool pool = MakePool(2);
    const std::vector<WavFileResult> results = pool.Run(tasks, tags, observer);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, TrackOutcome::Written);
    EXPECT_EQ(results[1].outcome, TrackOutcome::Written);
    EXPECT_EQ(Listing(out), std::vector<std::string>{"same.mp3"});
    EXPECT_EQ(DecodedFrames("same"), 4410u);
}

} // namespace
} // namespace korvala
