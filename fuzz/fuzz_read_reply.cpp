#include "cddb/cddb_http.h"
#include "cddb/cddb_reply.h"
#include "fuzz_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(korvala::SkipHttpHeader(reply) <= size);
    std::string_view entry;
    if (korvala::ExtractReadReplyEntry(reply, entry)) {
        // The entry is a piece of the reply (ReadDiscEntry copies it into a buffer of the
        // reply's size).
        FUZZ_CHECK(entry.data() >= reply.data());
        FUZZ_CHECK(entry.data() + entry.size() <= reply.data() + size);
        FUZZ_CHECK(entry.size() < size);
    }
    return 0;
}
