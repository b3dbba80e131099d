// What a disc is called, made from a disc entry; the tag fields and captions are views of it.

#include "core/disc_metadata.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

TEST(DiscMetadata, FromADiscEntry) {
    TCddbDiscRecord record;
    record.Artist = "Bj\xF6rk";
    record.Album = "Album";
    record.Year = "1997";
    record.Genre = "rock";
    record.TrackTitles = {std::string("J\xF3ga"), std::nullopt, std::string()};
    const DiscMetadata metadata = DiscMetadata::FromDiscRecord(record);

    EXPECT_EQ(metadata.artist, QStringLiteral("Bj\u00F6rk"));
    EXPECT_EQ(metadata.year, QStringLiteral("1997"));
    // The text as the entry gives it; the number the tags carry.
    EXPECT_EQ(metadata.genre.text, QStringLiteral("rock"));
    EXPECT_EQ(metadata.genre.number, 17);
    ASSERT_EQ(metadata.tracks.size(), 3u);
    // A title, none (the caption stays), and an empty one (the caption goes).
    EXPECT_EQ(metadata.TrackCaption(0, "Track1"), QStringLiteral("J\u00F3ga"));
    EXPECT_EQ(metadata.TrackCaption(1, "Track2"), QStringLiteral("Track2"));
    EXPECT_EQ(metadata.TrackCaption(2, "Track3"), QString());
    EXPECT_EQ(metadata.TrackCaption(7, "Track8"), QStringLiteral("Track8"));
    EXPECT_EQ(metadata.TrackArtist(1), metadata.artist);

    TTagFields fields;
    fields.Comment = "kept";
    metadata.ApplyTo(fields);
    EXPECT_EQ(fields.Artist, metadata.artist);
    EXPECT_EQ(fields.Album, QStringLiteral("Album"));
    EXPECT_EQ(fields.Year, QStringLiteral("1997"));
    EXPECT_EQ(fields.Genre, 17);
    EXPECT_EQ(fields.Comment, QStringLiteral("kept"));
}

// The xmcd convention: "Various" as the disc's artist makes "Artist / Title" two fields; on any
// other disc a " / " is part of the title.
TEST(DiscMetadata, CompilationTitlesNameTheirArtist) {
    struct Case {
        const char* discArtist;
        const char* entry;
        const char* artist; // empty: the disc's
        const char* title;
    };
    const Case cases[] = {
        {"Various", "Blur / Song 2", "Blur", "Song 2"},
        {"various artists", "Blur / Song 2", "Blur", "Song 2"},
        {"Various", "AC/DC / T.N.T.", "AC/DC", "T.N.T."}, // the first " / " parts them
        {"Various", "Either / Or / Both", "Either", "Or / Both"},
        {"Various", "No artist here", "", "No artist here"},
        {"Various", " / Title", "", " / Title"}, // an empty side keeps it whole
        {"Various", "Artist / ", "", "Artist / "},
        {"Various Artists Vol. 2", "A / B", "", "A / B"}, // not the convention's name
        {"Blur", "Parklife / Live", "", "Parklife / Live"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discArtist) + " | " + c.entry);
        TCddbDiscRecord record;
        record.Artist = c.discArtist;
        record.TrackTitles = {std::string(c.entry), std::nullopt};
        const DiscMetadata metadata = DiscMetadata::FromDiscRecord(record);
        ASSERT_EQ(metadata.tracks.size(), 2u);
        EXPECT_EQ(metadata.tracks[0].artist, QString::fromLatin1(c.artist));
        EXPECT_EQ(metadata.TrackCaption(0, "x"), QString::fromLatin1(c.title));
        EXPECT_EQ(metadata.TrackArtist(0),
                  *c.artist ? QString::fromLatin1(c.artist) : QString::fromLatin1(c.discArtist));
        EXPECT_EQ(metadata.TrackArtist(1), QString::fromLatin1(c.discArtist));
        EXPECT_EQ(metadata.artist, QString::fromLatin1(c.discArtist));
    }
}

TEST(DiscMetadata, GenreIsANumberOrAText) {
    const std::pair<const char*, std::optional<int>> names[] = {
        {"Acapella", 123}, {"BLUES", 0}, {"Nu Gaze", std::nullopt}, {"", std::nullopt}};
    for (const auto& [name, number] : names) {
        SCOPED_TRACE(name);
        const DiscGenre genre = DiscGenre::FromName(QString::fromLatin1(name));
        EXPECT_EQ(genre.number, number);
        EXPECT_EQ(genre.text, QString::fromLatin1(name));
    }
    EXPECT_EQ(DiscGenre::FromNumber(17).text, QStringLiteral("Rock"));
    EXPECT_EQ(DiscGenre::FromNumber(126), DiscGenre{});
    EXPECT_EQ(DiscGenre::FromNumber(std::nullopt), DiscGenre{});
}

} // namespace
} // namespace korvala
