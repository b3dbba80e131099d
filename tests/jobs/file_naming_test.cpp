// Naming schemes filled with a disc's fields: the folders and file names they give, and the
// tags a compilation's tracks get.
#include "jobs/file_naming.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

// Base row for the cases, which change one or two fields at a time. The disc number is not set
// here, so it keeps the struct's default, which the "no disc number" case expects to come out as
// nothing.
NamingFields Album() {
    NamingFields f;
    f.albumArtist = QStringLiteral("Blur");
    f.artist = QStringLiteral("Blur");
    f.album = QStringLiteral("Parklife");
    f.year = QStringLiteral("1994");
    f.genre = QStringLiteral("Rock");
    f.track = 3;
    f.title = QStringLiteral("End of a Century");
    return f;
}

// The track artist stays "Blur" from Album(), so it differs from the album artist "Various" and a
// scheme that took one for the other would show in the result.
NamingFields Compilation() {
    NamingFields f = Album();
    f.albumArtist = QStringLiteral("Various");
    f.album = QStringLiteral("Hits");
    f.title = QStringLiteral("Song 2");
    return f;
}

struct NamingCase {
    const char* name;
    QString scheme;
    NamingFields fields;
    NamedPath expected;
    // A limit in bytes, not characters, with the extension counted in. It stands last and has a
    // default, so a row can leave it out.
    std::size_t nameMax = 255;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside NamingCase. The
// rows' names hold spaces and can't be test names; printing them is how a failure tells which row
// it was.
void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.name;
}

class NamingSchemes : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamingSchemes, GiveTheirPaths) {
    const NamingCase& c = GetParam();
    // The extension goes in for its length alone as far as the expected names show: they come back
    // without ".mp3", but the last row's file name is shorter by its four bytes.
    const NamedPath path = NameTrack(c.scheme, c.fields, QStringLiteral(".mp3"), c.nameMax);
    EXPECT_EQ(path.folder, c.expected.folder);
    EXPECT_EQ(path.name, c.expected.name);
}

// Works on its own copy, so calls can be nested to change several fields of one row. The member
// pointer picks the field and fits QString members only.
NamingFields With(NamingFields f, QString NamingFields::*field, QString value) {
    f.*field = std::move(value);
    return f;
}

// The disc number is an int, which With() can't take.
NamingFields OnDisc(NamingFields f, int disc) {
    f.disc = disc;
    return f;
}

// Folders come from the scheme's own slashes. A slash inside a value turns into a dash, so
// "../../etc" becomes the single name "..-..-etc". A part that is empty, "." or ".." is dropped;
// when that part is the file name, the name comes back empty. Field names ignore case, as {Title}
// shows, but a width on a text field such as {title:02} leaves the braces as they stand. A missing
// disc number keeps the space before it: "Parklife ".
INSTANTIATE_TEST_SUITE_P(
    Table, NamingSchemes,
    ::testing::Values(
        NamingCase{"default", "{title}", Album(), {"", "End of a Century"}},
        NamingCase{"empty is the default", "", Album(), {"", "End of a Century"}},
        NamingCase{"album folders",
                   "{albumartist}/{year} - {album}/{track:02} {title}",
                   Album(),
                   {"Blur/1994 - Parklife", "03 End of a Century"}},
        NamingCase{"compilation",
                   "{albumartist}/{album}/{track:02} {artist} - {title}",
                   Compilation(),
                   {"Various/Hits", "03 Blur - Song 2"}},
        NamingCase{"multi-disc",
                   "{album}/Disc {disc}/{track} {title}",
                   OnDisc(Album(), 2),
                   {"Parklife/Disc 2", "3 End of a Century"}},
        NamingCase{
            "no disc number", "{album} {disc}/{title}", Album(), {"Parklife ", "End of a Century"}},
        NamingCase{"widths and genre",
                   "{genre}/{track:3}-{disc:2}",
                   OnDisc(Album(), 1),
                   {"Rock", "003-01"}},
        NamingCase{"a value's slash is no folder",
                   "{artist}/{album}/{title}",
                   With(With(Album(), &NamingFields::artist, "AC/DC"), &NamingFields::album,
                        "Back/In/Black"),
                   {"AC-DC/Back-In-Black", "End of a Century"}},
        NamingCase{"a value of .. is dropped",
                   "{album}/{title}",
                   With(Album(), &NamingFields::album, ".."),
                   {"", "End of a Century"}},
        NamingCase{"a path in a value stays one name",
                   "{album}/{title}",
                   With(Album(), &NamingFields::album, "../../etc"),
                   {"..-..-etc", "End of a Century"}},
        NamingCase{"a title of .. names no file",
                   "{title}",
                   With(Album(), &NamingFields::title, ".."),
                   {"", ""}},
        NamingCase{"an absolute scheme stays inside",
                   "/{album}//{title}",
                   Album(),
                   {"Parklife", "End of a Century"}},
        NamingCase{"a scheme's own .. is dropped",
                   "../{album}/./../{title}",
                   Album(),
                   {"Parklife", "End of a Century"}},
        NamingCase{"empty fields leave no empty folder",
                   "{albumartist}/{album}/{title}",
                   With(With(Album(), &NamingFields::albumArtist, ""), &NamingFields::album, ""),
                   {"", "End of a Century"}},
        NamingCase{"an empty title names no file",
                   "{album}/{title}",
                   With(Album(), &NamingFields::title, ""),
                   {"Parklife", ""}},
        NamingCase{"unknown fields and braces stay",
                   "{Title} {foo} {title:02} {",
                   Album(),
                   {"", "End of a Century {foo} {title:02} {"}},
        NamingCase{"NUL dropped",
                   "{title}",
                   With(Album(), &NamingFields::title, QString("a") + QChar(0) + "b"),
                   {"", "ab"}},
        NamingCase{"long values are cut on a character",
                   "{album}/{title}",
                   With(With(Album(), &NamingFields::album, QString(300, QChar(u'a'))),
                        &NamingFields::title, QString(300, QChar(u'\u00E9'))),
                   // The folder has the whole limit; the file keeps room for ".mp3" (251
                   // bytes, so 125 two-byte characters).
                   {QString(255, QChar(u'a')), QString(125, QChar(u'\u00E9'))}}));

TEST(TrackFileTags, ACompilationNamesTheTrackArtistBesideTheAlbumArtist) {
    TCddbDiscRecord record;
    record.Artist = "Various";
    record.Album = "Hits";
    // The text before " / " becomes the track's own artist, here "Blur". "Interlude" has no such
    // separator, so its track has no artist of its own.
    record.TrackTitles = {std::string("Blur / Song 2"), std::string("Interlude")};
    DiscMetadata metadata = DiscMetadata::FromDiscRecord(record);
    metadata.discNumber = 1;
    metadata.discTotal = 2;
    metadata.releaseId = QStringLiteral("release");
    // Index 0 exists because the record gave two titles. The second track gets no id, which is
    // checked further down.
    metadata.tracks[0].recordingId = QStringLiteral("recording");
    TTagFields page;
    metadata.ApplyTo(page);
    // Set after ApplyTo, so it stands for something typed on the page that the metadata must not
    // replace.
    page.Comment = QStringLiteral("kept");

    // The caption is the title alone, without the artist, and the 0 is the row that picks the
    // entry in metadata.tracks.
    const FileTags first = TrackFileTags(page, QStringLiteral("Song 2"), 0, metadata);
    EXPECT_EQ(first.fields.Artist, "Blur");
    EXPECT_EQ(first.fields.Comment, "kept");
    EXPECT_EQ(first.albumArtist, "Various");
    EXPECT_EQ(first.title, "Song 2");
    EXPECT_EQ(first.trackIndex, 0);
    EXPECT_EQ(first.discNumber, 1);
    EXPECT_EQ(first.discTotal, 2);
    EXPECT_EQ(first.releaseId, "release");
    EXPECT_EQ(first.recordingId, "recording");

    // A track without its own artist is the album artist's, and still says it is on the set.
    const FileTags second = TrackFileTags(page, QStringLiteral("Interlude"), 1, metadata);
    EXPECT_EQ(second.fields.Artist, "Various");
    EXPECT_EQ(second.albumArtist, "Various");
    // The recording id belongs to one track, unlike the release id, and must not carry over from
    // the first.
    EXPECT_TRUE(second.recordingId.isEmpty());

    // A row beyond the metadata (or none at all) has the page's fields alone.
    const FileTags plain = TrackFileTags(page, QStringLiteral("x"), 5, DiscMetadata{});
    // "Various" is still in the page from ApplyTo; the empty metadata adds neither an album artist
    // nor a disc number.
    EXPECT_EQ(plain.fields.Artist, "Various");
    EXPECT_TRUE(plain.albumArtist.isEmpty());
    EXPECT_EQ(plain.discNumber, 0);

    // The page's artist, once edited, is the album artist every track names.
    page.Artist = QStringLiteral("VA");
    // The metadata still says "Various" here, so the page wins over it.
    EXPECT_EQ(TrackFileTags(page, QStringLiteral("Song 2"), 0, metadata).albumArtist, "VA");
}

TEST(NamingFieldsOf, TakeThePageTheCaptionAndTheTracksOwnArtist) {
    DiscMetadata metadata;
    // The tracks are looked up by row, so row 1 needs two entries. The first is left without an
    // artist for the second half of the test.
    metadata.tracks.resize(2);
    metadata.tracks[1].artist = QStringLiteral("Guest");
    metadata.discNumber = 2;
    metadata.genre = DiscGenre::FromName(QStringLiteral("Nu Gaze"));
    TTagFields page;
    page.Artist = QStringLiteral("Band");
    page.Album = QStringLiteral("Album");
    page.Year = QStringLiteral("2020");
    // The 1 is the row, counted from zero, and the 2 is the number on the disc. The row finds
    // "Guest"; the number fills the track field.
    const NamingFields own = NamingFieldsOf(page, QStringLiteral("Edited"), 1, 2, metadata);
    EXPECT_EQ(own.albumArtist, "Band");
    EXPECT_EQ(own.artist, "Guest");
    EXPECT_EQ(own.title, "Edited");
    EXPECT_EQ(own.track, 2);
    EXPECT_EQ(own.disc, 2);
    EXPECT_EQ(own.genre, "Nu Gaze"); // no ID3 number: the entry's text
    // Once the page has a genre number, its name goes before the metadata's text: 17 gives "Rock",
    // though the metadata still says "Nu Gaze".
    page.Genre = 17;
    // Row 0 has no artist in the metadata, so the page's artist stands in.
    const NamingFields band = NamingFieldsOf(page, QStringLiteral("One"), 0, 1, metadata);
    EXPECT_EQ(band.artist, "Band");
    EXPECT_EQ(band.genre, "Rock");
}

// The tracks both front ends put in a rip's request: the chosen rows in order, each with its
// own tags and its path from the scheme, and the disc names the log gives.
TEST(AddChosenTracks, GiveEachRowItsTagsAndItsPath) {
    TCddbDiscRecord record;
    record.Artist = "Various";
    record.Album = "Hits";
    record.TrackTitles = {std::string("Blur / Song 2"), std::string("Interlude"),
                          std::string("Pulp / Common People")};
    const DiscMetadata metadata = DiscMetadata::FromDiscRecord(record);
    TTagFields page;
    metadata.ApplyTo(page);
    // Row 1 is left out on purpose: the second chosen track is entry 1 of the request but row 2
    // and number 3, so mixing up any two of these shows in the checks.
    const std::vector<ChosenTrack> chosen{{0, 1, 0, 100, QStringLiteral("Song 2")},
                                          {2, 3, 250, 50, QStringLiteral("Common People")}};
    for (const bool schemed : {true, false}) {
        SCOPED_TRACE(schemed ? "scheme" : "default scheme");
        // New in each round, so the count of two below is that of a single call.
        ExtractRequest request;
        request.format = OutputFormat::Mp3;
        request.mp3Folder = QStringLiteral("/tmp");
        AddChosenTracks(request, chosen, page,
                        schemed ? QStringLiteral("{albumartist}/{track:02} {artist} - {title}")
                                : QString::fromLatin1(kDefaultNamingScheme),
                        metadata);
        // Has to stop the test when it fails, since the next line reads the second entry.
        ASSERT_EQ(request.tracks.size(), 2u);
        const ExtractTrack& last = request.tracks[1];
        EXPECT_EQ(last.row, 2);
        EXPECT_EQ(last.number, 3);
        EXPECT_EQ(last.startLba, 250);
        EXPECT_EQ(last.frames, 50);
        EXPECT_EQ(last.tags.fields.Artist, "Pulp");
        EXPECT_EQ(last.tags.albumArtist, "Various");
        EXPECT_EQ(last.tags.title, "Common People");
        EXPECT_EQ(last.tags.trackIndex, 2);
        // {track:02} turns number 3 into "03", and "Pulp" comes from the third title, "Pulp /
        // Common People". The default scheme is the title alone, hence no folder in the other
        // round.
        EXPECT_EQ(last.name, schemed ? "03 Pulp - Common People" : "Common People");
        EXPECT_EQ(last.folder, schemed ? "Various" : "");
        EXPECT_EQ(request.artist, "Various");
        EXPECT_EQ(request.album, "Hits");
    }
}

} // namespace
} // namespace korvala
