// The result file's path from a disc's ids (the ids themselves are the core Disc's, tested
// there against worked examples and libdiscid).
#include "accuraterip/disc_ids.h"

#include <gtest/gtest.h>

namespace korvala::accuraterip {
namespace {

TEST(DiscIds, ResultFilePathOfWorkedExamples) {
    const std::pair<DiscIds, const char*> cases[] = {
        {{0xBB80, 128001, 0x0A01AA02, 2},
         "/accuraterip/0/8/b/dBAR-002-0000bb80-0001f401-0a01aa02.bin"},
        {{4566, 33 + 4533 * 2, 0x02003c01, 1},
         "/accuraterip/6/d/1/dBAR-001-000011d6-0000238b-02003c01.bin"},
        // Eight digits whatever the size, and three for the track count.
        {{0xFFFFFFFF, 0, 0xABCDEF01, 99},
         "/accuraterip/f/f/f/dBAR-099-ffffffff-00000000-abcdef01.bin"},
    };
    for (const auto& [ids, path] : cases)
        EXPECT_EQ(ResultFilePath(ids), path);
}

} // namespace
} // namespace korvala::accuraterip
