#include "jobs/loudness_lane.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace korvala {

namespace {

// Audio is handed over in pieces of about this size: fewer hand-overs, fewer thread switches.
constexpr std::size_t kPieceBytes = 256 * 1024;
// Enough to keep the lane busy while the worker encodes; more would only hold memory.
constexpr std::size_t kDepth = 2;
// How much nicer than its encoder the lane runs.
constexpr int kYield = 10;

} // namespace

LoudnessLane::LoudnessLane() : thread_([this](const std::stop_token& stop) { Run(stop); }) {}

LoudnessLane::~LoudnessLane() {
    Drain();
    thread_.request_stop();
    thread_.join();
}

void LoudnessLane::Add(TrackLoudness& track, const uint8_t* data, std::size_t size) {
    if (filling_.track != &track)
        HandOver();
    if (filling_.bytes.capacity() == 0)
        filling_.bytes = TakeSpare();
    filling_.track = &track;
    filling_.bytes.insert(filling_.bytes.end(), data, data + size);
    if (filling_.bytes.size() >= kPieceBytes)
        HandOver();
}

std::vector<uint8_t> LoudnessLane::TakeSpare() {
    const std::lock_guard lock(mutex_);
    std::vector<uint8_t> bytes;
    if (!spare_.empty()) {
        bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    bytes.clear();
    bytes.reserve(kPieceBytes + kPieceBytes / 8); // room for the piece that crosses the size
    return bytes;
}

void LoudnessLane::HandOver() {
    if (filling_.track == nullptr)
        return;
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queued_.size() < kDepth; });
    queued_.push_back(std::move(filling_));
    filling_ = Piece{};
    work_.notify_one();
}

void LoudnessLane::Drain() {
    HandOver();
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queued_.empty() && !measuring_; });
}

void LoudnessLane::Run(const std::stop_token& stop) {
    // The lesser work yields: woken beside an encoder, the lane does not take its processor but
    // waits for a free one. Its share when both must share is still more than it needs.
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, self, std::min(nice + kYield, 19));
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!work_.wait(lock, stop, [&] { return !queued_.empty(); }))
            return; // stopped with nothing queued: the destructor drained it first
        Piece piece = std::move(queued_.front());
        queued_.pop_front();
        measuring_ = true;
        lock.unlock();
        piece.track->Add(piece.bytes.data(), piece.bytes.size());
        lock.lock();
        measuring_ = false;
        spare_.push_back(std::move(piece.bytes));
        room_.notify_all();
    }
}

} // namespace korvala
