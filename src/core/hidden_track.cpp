#include "core/hidden_track.h"

#include "cd/cd_rip.h"

#include <algorithm>

namespace korvala {

namespace {
// What the jobs read at a time, so the reader's buffer (sized by its first read) serves them.
constexpr int kFramesPerRead = 5;
} // namespace

bool GapHoldsAudio(TCDRip& reader, int drive, int frames) {
    reader.ReserveFrames(kFramesPerRead);
    for (int lba = 0; lba < frames; lba += kFramesPerRead) {
        const int asked = std::min(kFramesPerRead, frames - lba);
        const uint8_t* data = nullptr;
        const int bytes = reader.ReadAudio(drive, lba, asked, data);
        if (data == nullptr || bytes <= 0)
            continue;
        if (std::any_of(data, data + std::min(bytes, asked * kCdFrameBytes),
                        [](uint8_t b) { return b != 0; }))
            return true;
    }
    return false;
}

} // namespace korvala
