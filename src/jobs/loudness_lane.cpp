#include "jobs/loudness_lane.h"

#include <cstring>

namespace korvala {

namespace {

// Enough to keep the lane busy while the worker encodes; more would only hold memory.
constexpr std::size_t kDepth = 4;

} // namespace

LoudnessLane::LoudnessLane() : thread_([this](const std::stop_token& stop) { Run(stop); }) {}

LoudnessLane::~LoudnessLane() {
    Drain();
    thread_.request_stop();
    thread_.join();
}

void LoudnessLane::Add(TrackLoudness& track, const uint8_t* data, std::size_t size) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queued_.size() < kDepth; });
    Piece piece{&track, {}};
    if (!spare_.empty()) {
        piece.bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    piece.bytes.resize(size);
    if (size > 0)
        std::memcpy(piece.bytes.data(), data, size);
    queued_.push_back(std::move(piece));
    work_.notify_one();
}

void LoudnessLane::Drain() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queued_.empty() && !measuring_; });
}

void LoudnessLane::Run(const std::stop_token& stop) {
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
