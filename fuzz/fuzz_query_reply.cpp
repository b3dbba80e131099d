/*
 * Parses a query reply into a list whose claimed capacity and real size both come from the first
 * input byte.
 */
#include "cddb/cddb_reply.h"
#include "fuzz_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    korvala::TCddbMatchList list;
    // A first byte of 5 claims room for 5 matches while the vector holds only 1.
    const int capacity = data[0] % 6;
    list.Count = capacity;
    list.Matches.resize(data[0] % 4); // the capacity may claim more than the records
    ParseQueryReply(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), &list);
    FUZZ_CHECK(list.Count >= 0 && list.Count <= static_cast<int>(list.Matches.size()));
    for (int i = 0; i < list.Count; ++i)
        CheckMatch(list.Matches[static_cast<size_t>(i)]);
    return 0;
}
