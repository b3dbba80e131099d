/*
 * Checks the exact bytes that WriteID3v2Tag and WriteID3v1Tag leave in a file, without help from a
 * tag library. The fixture's V2 and V1 delete the target, write one tag and return the whole file,
 * so offsets count from the start of that tag. ParseV2 splits an ID3v2 result into frames and
 * FrameText picks a body from them; ID3v1 results are checked at fixed offsets. Several size
 * checks compare against a bare tag of title and track, so that only the added frame counts.
 */
#include "tag_test_util.h"
#include "tags/id3_genres.h"
#include "tags/track_tags.h"

#include <QDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace korvala {
namespace {

using test::Hex;
using test::Raw;
using test::ReadAll;

struct Frame {
    QByteArray id;
    QByteArray body;
};

// tagSize leaves out the 10-byte header while framesEnd counts from the start of the file, so a
// tag without padding has framesEnd == 10 + tagSize. Both stay -1 when there is no ID3 header.
struct ParsedV2 {
    int tagSize = -1;          // from the header
    std::vector<Frame> frames; // frames found within tagSize
    int framesEnd = -1;        // offset just after the last frame
};

// A deliberately plain walk over an ID3v2.3 tag: header size, then frame after frame.
ParsedV2 ParseV2(const QByteArray& file) {
    ParsedV2 parsed;
    if (file.size() < 10 || !file.startsWith("ID3"))
        return parsed;
    const auto byte = [&](int i) { return static_cast<unsigned char>(file[i]); };
    // The tag size keeps 7 bits in each byte: 0, 0, 1, 0 means 128, not 256.
    parsed.tagSize = (byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9);
    int at = 10;
    // Goes on while a whole frame header fits in the tag. With tagSize 29 and frames of 16 and 13
    // bytes, the offset goes 10, 26, 39 and the walk stops.
    while (at + 10 <= 10 + parsed.tagSize) {
        const int size =
            (byte(at + 4) << 24) | (byte(at + 5) << 16) | (byte(at + 6) << 8) | byte(at + 7);
        parsed.frames.push_back({file.mid(at, 4), file.mid(at + 10, size)});
        at += 10 + size;
    }
    parsed.framesEnd = at;
    return parsed;
}

// Returns the first match. An absent frame and an empty body look alike: both give an empty array.
QByteArray FrameText(const ParsedV2& tag, const char* id) {
    for (const Frame& frame : tag.frames) {
        if (frame.id == id)
            return frame.body;
    }
    return {};
}

class TrackTagsTest : public ::testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("Intro.mp3")) const {
        return dir_.filePath(name);
    }
    // Uses EXPECT because an ASSERT can only return from a void function.
    QByteArray V2(const TTagFields& fields, int track, const QString& name = "Intro.mp3") {
        QFile::remove(Path(name));
        EXPECT_TRUE(WriteID3v2Tag(Path(name), fields, track));
        return ReadAll(Path(name));
    }
    QByteArray V1(const TTagFields& fields, int track, const QString& name = "Intro.mp3") {
        QFile::remove(Path(name));
        EXPECT_TRUE(WriteID3v1Tag(Path(name), fields, track));
        return ReadAll(Path(name));
    }
    QTemporaryDir dir_;
};

TTagFields Everything() {
    TTagFields f;
    f.Artist = QStringLiteral("Artist");
    f.Album = QStringLiteral("Album");
    f.Year = QStringLiteral("1999");
    f.Genre = 17; // Rock
    f.Comment = QStringLiteral("Comment");
    f.Composer = QStringLiteral("Composer");
    f.OrigArtist = QStringLiteral("Original");
    f.Copyright = QStringLiteral("(c) Someone");
    f.URL = QStringLiteral("http://example.org/");
    f.EncodedBy = QStringLiteral("Korvala");
    return f;
}

TEST_F(TrackTagsTest, IntroWithNoCommonFieldsIsTitleAndTrackOnly) {
    // 29 is the title frame, 10 + 6, plus the track frame, 10 + 3; each body starts with an
    // encoding byte, here 0.
    EXPECT_EQ(Hex(V2(TTagFields{}, 2)),
              Hex("ID3" + Raw({3, 0, 0, 0, 0, 0, 29}) + "TIT2" + Raw({0, 0, 0, 6, 0, 0, 0}) +
                  "Intro" + "TRCK" + Raw({0, 0, 0, 3, 0, 0, 0}) + "03"));
    // Adds up to the fixed 128 bytes: 3 for TAG, 5 + 25 title, 30 artist, 30 album, 4 year, 28
    // comment, a zero, the track, and genre 255 for none.
    EXPECT_EQ(Hex(V1(TTagFields{}, 2)),
              Hex("TAG" + QByteArray("Intro") + QByteArray(25 + 30 + 30 + 4 + 28 + 1, '\0') +
                  Raw({3, 255})));
}

TEST_F(TrackTagsTest, TrackIndexGivesTwoDigitTextAndTrackByte) {
    const struct {
        int row;
        const char* text;
        int byte;
    } cases[] = {{0, "01", 1},   {8, "09", 9},  {9, "10", 10},
                 {11, "12", 12}, {-1, "00", 0}, {98, "99", 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(FrameText(ParseV2(V2(TTagFields{}, c.row)), "TRCK"), Raw({0}) + c.text);
        EXPECT_EQ(static_cast<unsigned char>(V1(TTagFields{}, c.row)[126]), c.byte);
    }
}

TEST_F(TrackTagsTest, GenreSelectionGivesFrameAndByteOrNeither) {
    // kGenreCount and -1 lie just outside the table and must act like no genre, whereas 0 is a
    // real genre. Blues is looked up in lower case yet written in the table's spelling.
    const struct {
        const char* name;
        std::optional<int> genre;
        QByteArray tcon; // empty: no frame
        int byte;
    } cases[] = {
        {"no genre", std::nullopt, {}, 255},
        {"past the table", kGenreCount, {}, 255},
        {"below the table", -1, {}, 255},
        {"Rock", GenreNumberOfName(QStringLiteral("Rock")), "(17)Rock", 17},
        {"Acapella", GenreNumberOfName(QStringLiteral("Acapella")), "(123)Acapella", 123},
        {"Blues", GenreNumberOfName(QStringLiteral("blues")), "(0)Blues", 0},
    };
    const int bare = ParseV2(V2(TTagFields{}, 0)).tagSize;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTagFields fields;
        fields.Genre = c.genre;
        const ParsedV2 tag = ParseV2(V2(fields, 0));
        if (c.tcon.isEmpty()) {
            EXPECT_EQ(tag.tagSize, bare);
            EXPECT_TRUE(FrameText(tag, "TCON").isEmpty());
        } else {
            EXPECT_EQ(FrameText(tag, "TCON"), Raw({0}) + c.tcon);
            // Frame header, encoding byte, text: "(17)Rock" adds 10 + 1 + 8 = 19.
            EXPECT_EQ(tag.tagSize, bare + 10 + 1 + c.tcon.size());
        }
        EXPECT_EQ(static_cast<unsigned char>(V1(fields, 0)[127]), c.byte);
    }
}

TEST_F(TrackTagsTest, FramesComeInOrderAndTheSizeEndsAtTheFirstAudioByte) {
    TTagFields ascii = Everything();
    TTagFields unicode = Everything();
    unicode.Artist = QStringLiteral("\u0417\u0435\u043c\u0444\u0438\u0440\u0430");
    unicode.Comment = QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30b3\u30e1\u30f3\u30c8");
    unicode.URL = QStringLiteral("http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444/");
    unicode.Copyright = QStringLiteral("\u00a9 2024 \U0001F3B5");
    const std::vector<QByteArray> order = {"TIT2", "TPE1", "TALB", "TYER", "TCON", "COMM",
                                           "TCOM", "TOPE", "TCOP", "WXXX", "TENC", "TRCK"};
    for (const auto& [name, fields] : {std::pair{"ascii", ascii}, std::pair{"unicode", unicode}}) {
        SCOPED_TRACE(name);
        // The title comes from this name, so even the ascii pass has one non-Latin frame.
        const QString path = Path(QStringLiteral("\u6b4c %1.mp3").arg(QLatin1String(name)));
        QFile::remove(path);
        ASSERT_TRUE(WriteID3v2Tag(path, fields, 4));
        const QByteArray audio("\xFF\xFB\x90\x64", 4);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(audio);
        }
        const QByteArray bytes = ReadAll(path);
        const ParsedV2 tag = ParseV2(bytes);
        std::vector<QByteArray> ids;
        for (const Frame& frame : tag.frames)
            ids.push_back(frame.id);
        EXPECT_EQ(ids, order);
        // The last frame must end exactly where the header says, with no padding.
        EXPECT_EQ(tag.framesEnd, 10 + tag.tagSize);
        EXPECT_EQ(bytes.mid(10 + tag.tagSize), audio);
    }
}

TEST_F(TrackTagsTest, CommentAndUrlAddTheirFrameSize) {
    const int bare = ParseV2(V2(TTagFields{}, 0)).tagSize;
    TTagFields comment;
    comment.Comment = QStringLiteral("0123456789");
    // A comment frame costs 10 bytes of header, 1 of encoding, 3 of language and 1 that ends an
    // empty description, before its 10 characters.
    EXPECT_EQ(ParseV2(V2(comment, 0)).tagSize, bare + 25);
    TTagFields url;
    url.URL = QStringLiteral("http://x.y");
    // No language here: 10 + 1 + 1 + 10.
    EXPECT_EQ(ParseV2(V2(url, 0)).tagSize, bare + 22);
}

TEST_F(TrackTagsTest, LongTextsAreCutInV1AndWholeInV2) {
    TTagFields fields;
    fields.Artist = QString(QLatin1Char('a')).repeated(45);
    fields.Comment = QString(QLatin1Char('c')).repeated(45);
    fields.Year = QStringLiteral("20245");
    const QString name = QString(QLatin1Char('t')).repeated(40) + ".mp3";
    const QByteArray v1 = V1(fields, 0, name);
    EXPECT_EQ(v1.mid(3, 30), QByteArray(30, 't'));
    EXPECT_EQ(v1.mid(33, 30), QByteArray(30, 'a'));
    EXPECT_EQ(v1.mid(93, 4), "2024");
    // The comment stops at 28 bytes; the zero behind it marks the next byte as a track number.
    EXPECT_EQ(v1.mid(97, 29), QByteArray(28, 'c') + '\0');
    const ParsedV2 v2 = ParseV2(V2(fields, 0, name));
    EXPECT_EQ(FrameText(v2, "TIT2"), Raw({0}) + QByteArray(40, 't'));
    EXPECT_EQ(FrameText(v2, "TPE1"), Raw({0}) + QByteArray(45, 'a'));
    EXPECT_EQ(FrameText(v2, "TYER"), Raw({0}) + "20245");
    EXPECT_EQ(FrameText(v2, "COMM"), Raw({0, 0, 0, 0, 0}) + QByteArray(45, 'c'));
}

// Four characters go whatever they are, and a name of four or fewer gives an empty title. Counted
// in 16-bit units, the last case would keep half of a surrogate pair.
TEST(TrackTitleTest, IsTheFileNameLessItsLastFourCharacters) {
    const struct {
        QString path;
        QString title;
    } cases[] = {
        {QStringLiteral("/music/cd/Intro.mp3"), QStringLiteral("Intro")},
        {QStringLiteral("Intro.mp3"), QStringLiteral("Intro")},
        {QStringLiteral("/music/a.b/Track 1.mp3"), QStringLiteral("Track 1")},
        {QStringLiteral("/music/.mp3"), QString()},
        {QStringLiteral("/music/abc"), QString()},
        {QStringLiteral("/music/\u041f\u0435\u0441\u043d\u044f.mp3"),
         QStringLiteral("\u041f\u0435\u0441\u043d\u044f")},
        // A character beyond the 16-bit range is one character, not two.
        {QStringLiteral("/x/ab\U0001F3B5cde"), QStringLiteral("ab")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackTitle(c.path), c.title) << c.path.toStdString();
}

// The parent directory does not exist, so opening fails; the last check makes sure that it is not
// created either.
TEST_F(TrackTagsTest, UnopenablePathWritesNothingAndReportsFalse) {
    const QString path = Path(QStringLiteral("missing/Intro.mp3"));
    EXPECT_FALSE(WriteID3v2Tag(path, Everything(), 0));
    EXPECT_FALSE(WriteID3v1Tag(path, Everything(), 0));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing"))));
}

} // namespace
} // namespace korvala
