#pragma once

// The one mm:ss:ff form of a disc length or address, as the track list, the rip log and cue
// sheets show it.

#include <algorithm>
#include <cstdio>
#include <string>

namespace korvala {

// `frames` (75 a second) as minutes:seconds:frames, each part at least two digits; a negative
// count reads as 0.
inline std::string FrameTime(int frames) {
    frames = std::max(frames, 0);
    const int seconds = frames / 75;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 60, seconds % 60, frames % 75);
    return text;
}

} // namespace korvala
