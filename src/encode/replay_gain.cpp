/*
 * Measures loudness and sample peak with libebur128 and turns them into gain and peak values with
 * their tag texts. PCM bytes are regrouped into whole sample frames, converted to 16-bit samples
 * and fed to a library state owned by each track. Once a track is complete its state shrinks but
 * still answers for the track, and an album result is computed from the states of its tracks, so
 * these must outlive that call.
 */
#include "encode/replay_gain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ebur128.h>

namespace korvala {

namespace {

// The lowest rate the library takes.
constexpr unsigned long kLowestRate = 16;

ebur128_state* State(void* state) {
    return static_cast<ebur128_state*>(state);
}
} // namespace

QString GainValues::GainText() const {
    // "+0.00", never "-0.00".
    const double rounded = std::round(gainDb * 100.0) / 100.0;
    // A gain of -0.004 rounds to -0.0, which compares equal to 0.0 and is replaced by the positive
    // zero.
    return QString::asprintf("%+.2f dB", rounded == 0.0 ? 0.0 : rounded);
}

QString GainValues::PeakText() const {
    return QString::asprintf("%.6f", peak);
}

std::unique_ptr<TrackLoudness> TrackLoudness::Create(int channels, uint32_t rate) {
    if (channels < 1 || channels > 2)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it. If the library refuses,
    // the destructor finds a null state and skips it.
    std::unique_ptr<TrackLoudness> track(new TrackLoudness);
    track->state_ = ebur128_init(static_cast<unsigned>(channels), rate,
                                 EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    if (track->state_ == nullptr)
        return nullptr;
    track->channels_ = channels;
    return track;
}

TrackLoudness::~TrackLoudness() {
    if (state_ != nullptr) {
        ebur128_state* state = State(state_);
        ebur128_destroy(&state);
    }
}

// For stereo a frame is 4 bytes. With 3 held over and 10 arriving, 1 byte completes the held
// frame, the other 9 give 2 frames, and the last byte is carried on.
void TrackLoudness::Add(const uint8_t* data, std::size_t size) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * 2;
    // A piece may end inside a sample frame; its start waits for the rest.
    if (!carry_.empty()) {
        const std::size_t take = std::min(frameBytes - carry_.size(), size);
        carry_.insert(carry_.end(), data, data + take);
        data += take;
        size -= take;
        if (carry_.size() < frameBytes)
            return;
        std::vector<uint8_t> frame;
        // The swap empties carry_, so the nested call skips this branch and handles exactly one
        // frame. It also gives that call a buffer of its own, as it rewrites carry_ at its end.
        frame.swap(carry_);
        Add(frame.data(), frame.size());
    }
    const std::size_t frames = size / frameBytes;
    samples_.resize(frames * static_cast<std::size_t>(channels_));
    for (std::size_t i = 0; i < samples_.size(); ++i)
        samples_[i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (frames > 0 && state_ != nullptr)
        ebur128_add_frames_short(State(state_), samples_.data(), frames);
    carry_.assign(data + frames * frameBytes, data + size);
}

void TrackLoudness::Complete() {
    // Measured blocks and peaks survive a change of rate, and the buffers shrink to the lowest
    // rate's. Should that allocation fail, the library leaves the state unusable: the
    // measurement is lost, never misread.
    if (state_ != nullptr &&
        ebur128_change_parameters(State(state_), static_cast<unsigned>(channels_), kLowestRate) ==
            EBUR128_ERROR_NOMEM) {
        ebur128_state* state = State(state_);
        ebur128_destroy(&state);
        state_ = nullptr;
    }
    // Swapping with an empty vector releases the capacity, which clear() would keep. A partial
    // frame still waiting is dropped.
    std::vector<int16_t>().swap(samples_);
    std::vector<uint8_t>().swap(carry_);
}

namespace {

// A channel whose peak cannot be read is passed over, so the result is 0 if none can.
double SamplePeak(ebur128_state* state, int channels) {
    double peak = 0.0;
    for (int c = 0; c < channels; ++c) {
        double value = 0.0;
        if (ebur128_sample_peak(state, static_cast<unsigned>(c), &value) == EBUR128_SUCCESS)
            peak = std::max(peak, value);
    }
    return peak;
}

std::optional<GainValues> FromLoudness(double loudness, double peak) {
    // Silence measures as -inf (no block passes the gate): it has no gain.
    if (!std::isfinite(loudness))
        return std::nullopt;
    // A track at -12 LUFS gets -18 - (-12) = -6 dB; one at -23 gets +5 dB.
    return GainValues{kReplayGainReference - loudness, peak};
}

} // namespace

std::optional<GainValues> TrackLoudness::Values() const {
    double loudness = 0.0;
    if (state_ == nullptr || ebur128_loudness_global(State(state_), &loudness) != EBUR128_SUCCESS)
        return std::nullopt;
    return FromLoudness(loudness, SamplePeak(State(state_), channels_));
}

// One track whose state was lost leaves the whole album without values, rather than with values
// that ignore it. The library gates the measured blocks of all tracks together, so a long track
// weighs more than a short one; averaging the tracks' own gains would give another result.
std::optional<GainValues> TrackLoudness::Album(const std::vector<const TrackLoudness*>& tracks) {
    std::vector<ebur128_state*> states;
    double peak = 0.0;
    for (const TrackLoudness* track : tracks) {
        if (track->state_ == nullptr)
            return std::nullopt;
        states.push_back(State(track->state_));
        peak = std::max(peak, SamplePeak(State(track->state_), track->channels_));
    }
    double loudness = 0.0;
    if (states.empty() || ebur128_loudness_global_multiple(states.data(), states.size(),
                                                           &loudness) != EBUR128_SUCCESS)
        return std::nullopt;
    return FromLoudness(loudness, peak);
}

} // namespace korvala
