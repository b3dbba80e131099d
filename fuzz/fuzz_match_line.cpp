/*
 * Feeds the whole input to the match line parser, then separately to the line reader.
 */
#include "cddb/cddb_reply.h"
#include "fuzz_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    korvala::TCddbMatch match;
    if (ParseMatchLine(line, match)) {
        CheckMatch(match);
        FUZZ_CHECK(!match.Category.empty());
    }
    std::string_view cursor = line;
    const std::string first = korvala::ReadReplyLine(cursor, korvala::kReplyLineWidth);
    FUZZ_CHECK(first.size() <= 79);
    // The cursor must still end where the input ends, so what is left to read is a tail of it.
    FUZZ_CHECK(cursor.data() >= line.data() && cursor.data() + cursor.size() == line.data() + size);
    return 0;
}
