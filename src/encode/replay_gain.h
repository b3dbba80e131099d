#pragma once

// ReplayGain 2.0 values: loudness measured as in EBU R128 (libebur128), gains towards -18 LUFS,
// peaks as the largest sample magnitude (sample peak, not true peak) on a 0..1 scale.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvala {

// The loudness ReplayGain 2.0 brings every track (or album) to.
inline constexpr double kReplayGainReference = -18.0;

struct GainValues {
    double gainDb = 0.0;
    double peak = 0.0;
    // As the tags carry them: "-6.54 dB" and "0.987654".
    QString GainText() const;
    QString PeakText() const;
};

// One track's measurement, fed interleaved 16-bit little-endian PCM as it passes.
class TrackLoudness {
public:
    // Nothing when libebur128 refuses the format.
    static std::unique_ptr<TrackLoudness> Create(int channels, uint32_t rate);
    ~TrackLoudness();
    TrackLoudness(const TrackLoudness&) = delete;
    TrackLoudness& operator=(const TrackLoudness&) = delete;

    // Whole sample frames; a trailing part of a frame is kept for the next call.
    void Add(const uint8_t* data, std::size_t size);
    // The track's audio is all in: frees the measuring buffers (most of the memory), keeps
    // what its values and the album's need. Add is not called after it.
    void Complete();
    // Nothing for audio too short or too quiet to have a loudness (silence).
    std::optional<GainValues> Values() const;

    // Over several tracks as one programme: the album's values.
    static std::optional<GainValues> Album(const std::vector<const TrackLoudness*>& tracks);

private:
    TrackLoudness() = default;
    void* state_ = nullptr; // the library's state, whose type is unnamed
    int channels_ = 0;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> carry_;
};

} // namespace korvala
