#pragma once

// Measures tracks' loudness on a thread of its own. An encoder worker hands each piece of audio
// over and goes on encoding, so where a processor is free the measuring costs the rip no time.

#include "encode/replay_gain.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace korvala {

class LoudnessLane {
public:
    LoudnessLane();
    // Measures what is still queued, then ends the thread.
    ~LoudnessLane();
    LoudnessLane(const LoudnessLane&) = delete;
    LoudnessLane& operator=(const LoudnessLane&) = delete;

    // Queues a copy of the bytes for `track`, which must outlive the next Drain. Gathers them
    // into larger pieces, and waits while the lane is a few pieces behind, so its memory stays
    // bounded. Called from one thread, as Drain is.
    void Add(TrackLoudness& track, const uint8_t* data, std::size_t size);
    // Returns once every queued piece has been measured: the tracks' values are complete.
    void Drain();

private:
    struct Piece {
        TrackLoudness* track = nullptr;
        std::vector<uint8_t> bytes;
    };
    void Run(const std::stop_token& stop);
    // The piece being gathered goes to the queue, if it holds anything.
    void HandOver();
    std::vector<uint8_t> TakeSpare();

    Piece filling_; // the caller's own, outside the lock

    std::mutex mutex_;
    std::condition_variable_any work_; // the lane: a piece or the end
    std::condition_variable room_;     // the worker: room in the queue, or all measured
    std::deque<Piece> queued_;
    std::vector<std::vector<uint8_t>> spare_; // buffers of measured pieces, used again
    bool measuring_ = false;
    std::jthread thread_; // last: it starts once the members above exist
};

} // namespace korvala
