/*
 * Gives the fuzz targets a check that aborts on failure, and the limits a parsed match has to keep
 * whatever text it came from.
 */
#pragma once

#include "cddb/cddb_types.h"

#include <cstdlib>
#include <string_view>

// A broken invariant ends the run as a crash, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            std::abort();                                                                          \
    } while (0)

inline void CheckMatch(const korvala::TCddbMatch& m) {
    // These are upper limits only, so empty fields pass, an empty DiscId included; a target that
    // needs a field filled checks that itself.
    FUZZ_CHECK(m.Category.size() <= 11);
    FUZZ_CHECK(m.DiscId.size() <= 8);
    FUZZ_CHECK(m.Artist.size() <= 80);
    FUZZ_CHECK(m.Title.size() <= 80);
    for (char c : m.DiscId)
        FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}
