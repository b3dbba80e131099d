#include "cddb/cddb_reply.h"
#include "fuzz_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int trackCount = data[0] % 101;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const korvala::TCddbDiscRecord record = korvala::ParseDiscEntry(text, trackCount);
    FUZZ_CHECK(record.Genre.size() <= 31);
    FUZZ_CHECK(record.TrackTitles.size() == static_cast<size_t>(trackCount));
    // Joined values are made of the text's own bytes, so none can be longer than it.
    FUZZ_CHECK(record.Artist.size() <= text.size() && record.Album.size() <= text.size());
    for (const auto& title : record.TrackTitles)
        FUZZ_CHECK(!title || title->size() <= text.size());
    return 0;
}
