// Result files of the AccurateRip database: parsing one and several pressings, rejecting what
// is not one, and comparing a track's checksums with the entries.
#include "accuraterip/result_file.h"

#include <gtest/gtest.h>

namespace korvala::accuraterip {
namespace {

// A file written out byte by byte: 2 tracks; ids 0x0000bb80, 0x0001f401, 0x0a01aa02; track 1
// confidence 7, checksum 0x11223344; track 2 confidence 200, checksum 0xAABBCCDD.
const unsigned char kOnePressing[] = {0x02, 0x80, 0xbb, 0x00, 0x00, 0x01, 0xf4, 0x01, 0x00,
                                      0x02, 0xaa, 0x01, 0x0a,                               //
                                      0x07, 0x44, 0x33, 0x22, 0x11, 0x01, 0x00, 0x00, 0x00, //
                                      0xc8, 0xdd, 0xcc, 0xbb, 0xaa, 0x02, 0x00, 0x00, 0x00};

// The size is passed because the data holds zero bytes, at which a view made from the pointer
// alone would end. The view does not own the bytes.
std::string_view Bytes(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

TEST(ResultFile, OnePressingByteForByte) {
    // Numbers are little-endian: 80 bb 00 00 reads as 0x0000bb80. The header is 13 bytes, a track
    // count and three ids, and each track adds 9: confidence, checksum and offset checksum.
    const auto pressings = ParseResultFile(Bytes(kOnePressing, sizeof kOnePressing));
    ASSERT_TRUE(pressings.has_value());
    ASSERT_EQ(pressings->size(), 1u);
    const Pressing& p = pressings->front();
    EXPECT_EQ(p.ids.audioTracks, 2);
    EXPECT_EQ(p.ids.id1, 0xbb80u);
    EXPECT_EQ(p.ids.id2, 0x1f401u);
    EXPECT_EQ(p.ids.cddb, 0x0a01aa02u);
    ASSERT_EQ(p.tracks.size(), 2u);
    EXPECT_EQ(p.tracks[0].confidence, 7);
    EXPECT_EQ(p.tracks[0].checksum, 0x11223344u);
    EXPECT_EQ(p.tracks[0].offsetChecksum, 1u);
    EXPECT_EQ(p.tracks[1].confidence, 200);
    EXPECT_EQ(p.tracks[1].checksum, 0xaabbccddu);
    // Building from the parsed pressings must give the same bytes back, which lets other tests
    // trust files made by BuildResultFile.
    EXPECT_EQ(BuildResultFile(*pressings), Bytes(kOnePressing, sizeof kOnePressing));
}

TEST(ResultFile, SeveralPressingsFollowEachOther) {
    std::string file(Bytes(kOnePressing, sizeof kOnePressing));
    file += file;
    // The second pressing starts at byte 31 and its header takes 13, so byte 44 is the confidence
    // of its first track.
    file[sizeof kOnePressing + 13] = 0x05; // second pressing, track 1: confidence 5
    const auto pressings = ParseResultFile(file);
    ASSERT_TRUE(pressings.has_value());
    ASSERT_EQ(pressings->size(), 2u);
    EXPECT_EQ((*pressings)[1].tracks[0].confidence, 5);
    EXPECT_EQ((*pressings)[1].tracks[1].checksum, 0xaabbccddu);
    // No bytes at all is a valid file without pressings, unlike the broken files of the next test.
    EXPECT_TRUE(ParseResultFile("")->empty());
}

TEST(ResultFile, WhatIsNotAResultFile) {
    const std::string whole(Bytes(kOnePressing, sizeof kOnePressing));
    // Each cut is the number of bytes kept after the first whole pressing: 1 is a lone track
    // count, 12 a header one byte short, 13 a header without its tracks, and 30 lacks the last
    // byte. The last value makes 67 bytes, two whole pressings and five zeros that resize adds.
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{12}, std::size_t{13}, std::size_t{30}, whole.size() + 5}) {
        SCOPED_TRACE(cut);
        std::string bytes = whole + whole;
        // The first pressing stays whole, so a good start must not make the parser accept a broken
        // rest.
        bytes.resize(whole.size() + cut);
        EXPECT_FALSE(ParseResultFile(bytes).has_value());
    }
    // A count of 0 is refused even though the rest of the header is in order.
    std::string noTracks = whole;
    noTracks[0] = 0;
    EXPECT_FALSE(ParseResultFile(noTracks).has_value());
    // The character '<' is 60, and 60 tracks would need 13 + 60 * 9 = 553 bytes, far more than
    // this page has.
    EXPECT_FALSE(ParseResultFile("<html>Not Found</html>").has_value());
}

// Each inner list is one pressing, its (confidence, checksum) pairs in track order. The ids are
// left unset, as CompareTrack is expected to judge by the tracks alone; choosing the disc's
// pressings is the fetch's work.
Lookup Found(std::vector<std::vector<std::pair<int, uint32_t>>> pressings) {
    Lookup lookup;
    lookup.status = LookupStatus::Found;
    for (const auto& tracks : pressings) {
        Pressing p;
        for (const auto& [confidence, checksum] : tracks)
            p.tracks.push_back({static_cast<uint8_t>(confidence), checksum, 0});
        lookup.pressings.push_back(p);
    }
    return lookup;
}

TEST(ResultFile, ComparingATrack) {
    struct Case {
        const char* name;
        Lookup lookup;
        int index;
        Verdict verdict;
        int confidence;
        int total;
        bool v2;
    };
    // These are the ripped track's two checksums, the same for each case; only the database side
    // varies.
    constexpr uint32_t v1 = 0x1111, v2 = 0x2222;
    Lookup offline;
    offline.status = LookupStatus::Unreachable;
    Lookup garbled;
    garbled.status = LookupStatus::BadReply;
    Lookup unknown;
    unknown.status = LookupStatus::NotInDatabase;
    // The total sums each pressing's entry for the track, matching or not, and the confidence sums
    // only the matching ones: 3 and 12 with a match in the second give 12 of 15, and two matches
    // of 3 and 5 give 8 of 8. A track index past the pressing has no entry to compare, so it is
    // NotInDatabase and not a mismatch.
    const Case cases[] = {
        {"v2 match", Found({{{9, v2}}}), 0, Verdict::Match, 9, 9, true},
        {"v1 match (an older submission)", Found({{{4, v1}}}), 0, Verdict::Match, 4, 4, false},
        {"match in the second pressing", Found({{{3, 7}}, {{12, v2}}}), 0, Verdict::Match, 12, 15,
         true},
        {"same checksum in two pressings adds up", Found({{{3, v2}}, {{5, v2}}}), 0, Verdict::Match,
         8, 8, true},
        {"mismatch", Found({{{6, 0x3333}}, {{2, 0x4444}}}), 0, Verdict::Mismatch, 0, 8, false},
        {"second track", Found({{{1, 5}, {30, v1}}}), 1, Verdict::Match, 30, 30, false},
        {"track beyond the pressing", Found({{{1, 5}}}), 3, Verdict::NotInDatabase, 0, 0, false},
        {"disc not in the database", unknown, 0, Verdict::NotInDatabase, 0, 0, false},
        {"offline", offline, 0, Verdict::Unavailable, 0, 0, false},
        {"bad reply", garbled, 0, Verdict::Unavailable, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackResult r = CompareTrack(c.lookup, c.index, v1, v2);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.confidence, c.confidence);
        EXPECT_EQ(r.totalConfidence, c.total);
        EXPECT_EQ(r.v2, c.v2);
    }
    // A match needs no detail from the lookup, so an empty one is passed.
    EXPECT_EQ(Describe(CompareTrack(Found({{{3, 7}}, {{12, v2}}}), 0, v1, v2), {}),
              "Accurately ripped (confidence 12 of 15, v2)");
    // Each pressing that holds the track, by its place in the file; one without it is left out.
    const TrackResult mixed = CompareTrack(
        Found({{{3, 7}, {2, 7}}, {{12, v2}}, {{1, 9}, {4, v1}}, {{6, v1}, {5, 8}}}), 1, v1, v2);
    // Index 1 is the second track. Pressing 2 has only one track and is left out, yet the later
    // ones keep their numbers. Pressing 4 holds v1 for its first track only, which does not count
    // here.
    EXPECT_EQ(DescribePressings(mixed),
              "#1 other checksum (confidence 2); #3 matched (v1, confidence 4); #4 other checksum "
              "(confidence 5)");
    EXPECT_EQ(DescribePressings(CompareTrack(Found({{{3, 7}}, {{12, v2}}}), 0, v1, v2)),
              "#1 other checksum (confidence 3); #2 matched (v2, confidence 12)");
    // Without an answer there are no pressings to describe, so the text is empty.
    EXPECT_EQ(DescribePressings(CompareTrack(offline, 0, v1, v2)), "");
    offline.detail = "cannot connect to www.accuraterip.com";
    EXPECT_EQ(Describe(CompareTrack(offline, 0, v1, v2), offline),
              "AccurateRip database not reachable (cannot connect to www.accuraterip.com)");
    // It answered, with garbage: never called unreachable.
    garbled.detail = "the reply is not a result file";
    EXPECT_EQ(Describe(CompareTrack(garbled, 0, v1, v2), garbled),
              "The AccurateRip database's reply could not be read (the reply is not a result "
              "file)");
}

} // namespace
} // namespace korvala::accuraterip
