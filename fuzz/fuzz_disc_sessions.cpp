// A disc image's CUE sheet and a drive's full-TOC reply are outside input: the session readers
// never crash, and what they accept names each later session's first track once, in order.
#include "cdread/disc_sessions.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckFirstTracks(const std::optional<std::vector<int>>& tracks) {
    if (!tracks)
        return;
    int previous = 1;
    for (const int track : *tracks) {
        Check(track > previous && track <= 99);
        previous = track;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckFirstTracks(korvala::cdread::SheetSessions(
        std::string_view(reinterpret_cast<const char*>(data), size)));
    CheckFirstTracks(korvala::cdread::FullTocSessions(data, size));
    return 0;
}
