/*
 * Checks TID3Tag byte by byte: each test writes through a tag object, lets it go, then reads the
 * file back and compares it with bytes spelled out by hand. The ID3v1 part covers field widths and
 * the 128-byte total, the ID3v2 part covers the header, the frames and the functions that predict
 * their size, and the last part covers how existing, unopenable and Unicode-named files are
 * treated. Writes are appended in call order, so the order of calls is the layout of the tag.
 */
#include "tag_test_util.h"
#include "tags/id3_tag.h"

#include <QDir>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::Hex;
using test::Raw;
using test::ReadAll;

class ID3TagTest : public ::testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("out.mp3")) const {
        return dir_.filePath(name);
    }
    QTemporaryDir dir_;
};

// --- ID3v1 fields -------------------------------------------------------------------------

struct V1Case {
    // Also used as the file name, so each case writes to a file of its own and names must differ.
    const char* name;
    TID3v1Field field;
    QString text;
    QByteArray expected;
};

// The head must not be longer than the width, since the fill length is their difference.
QByteArray Padded(const QByteArray& head, int width) {
    return head + QByteArray(width - head.size(), '\0');
}

// Widths count characters after conversion to Latin-1, one byte each. A comment holds 28
// characters and always ends in a zero byte, 29 in all, which leaves room for the track byte after
// it.
TEST_F(ID3TagTest, V1FieldsAreCutOrZeroFilledToTheirWidth) {
    const QString thirtyOne = QStringLiteral("abcdefghijklmnopqrstuvwxyz01234");
    const QString forty = QString(QLatin1Char('c')).repeated(40);
    const V1Case cases[] = {
        {"title of 31 chars", v1Title, thirtyOne, thirtyOne.left(30).toLatin1()},
        {"title of exactly 30", v1Title, thirtyOne.left(30), thirtyOne.left(30).toLatin1()},
        {"empty artist", v1Artist, QString(), QByteArray(30, '\0')},
        {"short album", v1Album, QStringLiteral("Abc"), Padded("Abc", 30)},
        {"year 2024", v1Year, QStringLiteral("2024"), "2024"},
        {"year 99", v1Year, QStringLiteral("99"), "99" + Raw({0, 0})},
        {"year 12345", v1Year, QStringLiteral("12345"), "1234"},
        {"comment of 28", v1Comment, forty.left(28), forty.left(28).toLatin1() + '\0'},
        {"comment of 40", v1Comment, forty, forty.left(28).toLatin1() + '\0'},
        {"empty comment", v1Comment, QString(), QByteArray(29, '\0')},
        {"Latin-1 kept as its byte", v1Title, QStringLiteral("Caf\u00e9"), Padded("Caf\xe9", 30)},
        {"non-Latin-1 becomes ?", v1Artist, QStringLiteral("\u0411\u0430x"), Padded("??x", 30)},
        {"a surrogate pair is one ?", v1Album, QStringLiteral("a\U0001F3B5b"), Padded("a?b", 30)},
        // 30 Cyrillic letters are 60 UTF-8 bytes, but 30 characters: all fit, none is cut.
        {"30 Cyrillic fill the field", v1Title, QString(QChar(0x0416)).repeated(31),
         QByteArray(30, '?')},
    };
    for (const V1Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        {
            // The inner scope destroys the tag before the file is read, so these cases also rely
            // on destruction alone to get the bytes to disk.
            TID3Tag tag(path);
            tag.WriteV1Field(c.field, c.text);
        }
        EXPECT_EQ(Hex(ReadAll(path)), Hex(c.expected));
    }
}

// The parts add up whatever the text length: 3 for "TAG", three fields of 30, 4 for the year, 29
// for the comment, and 1 each for track and genre make 128.
TEST_F(ID3TagTest, V1TagIsAlways128BytesWithTrackAndGenreAtTheEnd) {
    const QString longText = QString(QLatin1Char('x')).repeated(50);
    for (const QString& text : {QString(), QStringLiteral("Song"), longText}) {
        SCOPED_TRACE(text.toStdString());
        // The tag appends to an existing file, so without this the second text would be written
        // after the first tag.
        QFile::remove(Path());
        {
            TID3Tag tag(Path());
            tag.WriteV1Header();
            tag.WriteV1Field(v1Title, text);
            tag.WriteV1Field(v1Artist, text);
            tag.WriteV1Field(v1Album, text);
            tag.WriteV1Field(v1Year, text);
            tag.WriteV1Field(v1Comment, text);
            tag.WriteV1Field(v1Track, std::uint8_t{0});
            tag.WriteV1Field(v1Genre, std::uint8_t{255});
            EXPECT_TRUE(tag.Close());
        }
        const QByteArray bytes = ReadAll(Path());
        ASSERT_EQ(bytes.size(), 128);
        EXPECT_TRUE(bytes.startsWith("TAG"));
        // Offset 125 is the zero that ends the comment; together with the track byte at 126 it
        // marks the ID3v1.1 form.
        EXPECT_EQ(bytes[125], '\0');
        EXPECT_EQ(static_cast<unsigned char>(bytes[126]), 0);
        EXPECT_EQ(static_cast<unsigned char>(bytes[127]), 255);
    }
}

// --- ID3v2 header and frames --------------------------------------------------------------

TEST_F(ID3TagTest, V2HeaderStatesTheSizeSynchsafe) {
    // Synchsafe sizes use 7 bits per byte: 300 is 2 * 128 + 44, so it ends in 2, 44. Four such
    // bytes hold 28 bits, which makes the last case the largest size that fits.
    const struct {
        std::uint32_t size;
        QByteArray sizeBytes;
    } cases[] = {
        {300, Raw({0, 0, 2, 44})},
        {0, Raw({0, 0, 0, 0})},
        {127, Raw({0, 0, 0, 127})},
        {128, Raw({0, 0, 1, 0})},
        {(1u << 28) - 1, Raw({127, 127, 127, 127})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QFile::remove(Path());
        {
            TID3Tag tag(Path());
            tag.WriteV2Header(c.size);
        }
        EXPECT_EQ(Hex(ReadAll(Path())), Hex("ID3" + Raw({3, 0, 0}) + c.sizeBytes));
    }
}

struct FrameCase {
    const char* name;
    const char* id;
    QString text;
    QByteArray expected;
};

// A frame is a 4-byte id, a 4-byte size, 2 flag bytes and the body, and the size counts only the
// body. "Song" gives 5 with its encoding byte. COMM adds 3 language bytes and an empty
// description, so "hi" gives 7. In UTF-16 that description needs its own byte order mark and a
// two-byte end, so one letter gives 1 + 3 + 4 + 4 = 12. Sizes here are not synchsafe: 300 is
// written 1, 44, not 2, 44.
TEST_F(ID3TagTest, V2FramesHaveTheirLayoutAndEncodedSize) {
    const FrameCase cases[] = {
        {"TIT2 Song", "TIT2", QStringLiteral("Song"), "TIT2" + Raw({0, 0, 0, 5, 0, 0, 0}) + "Song"},
        {"COMM hi", "COMM", QStringLiteral("hi"),
         "COMM" + Raw({0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}) + "hi"},
        {"WXXX one letter", "WXXX", QStringLiteral("u"),
         "WXXX" + Raw({0, 0, 0, 3, 0, 0, 0, 0}) + "u"},
        {"Latin-1 text stays encoding 0", "TPE1", QStringLiteral("Bj\u00f6rk"),
         "TPE1" + Raw({0, 0, 0, 6, 0, 0, 0}) + "Bj\xf6rk"},
        {"non-Latin-1 text is UTF-16 with BOM", "TIT2", QStringLiteral("\u042f\u3042"),
         "TIT2" + Raw({0, 0, 0, 7, 0, 0, 1, 0xFF, 0xFE, 0x2F, 0x04, 0x42, 0x30})},
        {"non-Latin-1 comment has an empty UTF-16 description", "COMM", QStringLiteral("\u044f"),
         "COMM" + Raw({0, 0, 0, 12, 0, 0, 1, 0, 0, 0, 0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 0x4F, 0x04})},
        {"non-Latin-1 URL is written ASCII-encoded", "WXXX",
         QStringLiteral("http://example.org/\u044f"),
         "WXXX" + Raw({0, 0, 0, 27, 0, 0, 0, 0}) + "http://example.org/%D1%8F"},
        {"body size uses all 8 bits of each byte", "TIT2", QString(QLatin1Char('a')).repeated(299),
         "TIT2" + Raw({0, 0, 1, 44, 0, 0, 0}) + QByteArray(299, 'a')},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        {
            TID3Tag tag(path);
            tag.WriteV2Frame(c.id, c.text);
        }
        const QByteArray written = ReadAll(path);
        EXPECT_EQ(Hex(written), Hex(c.expected));
        // V2FrameSize includes the 10 header bytes, so it must equal the whole file length, not
        // the size stored in the frame.
        EXPECT_EQ(V2FrameSize(c.id, c.text), static_cast<std::uint32_t>(written.size()));
    }
}

TEST_F(ID3TagTest, EmptyV2TextWritesNothing) {
    // Starting from known content shows both that nothing is appended and that opening does not
    // truncate the file.
    test::WriteAll(Path(), "abc");
    {
        TID3Tag tag(Path());
        for (const char* id : {"TPE1", "COMM", "WXXX", "TRCK"})
            tag.WriteV2Frame(id, QString());
    }
    EXPECT_EQ(ReadAll(Path()), QByteArray("abc"));
    EXPECT_EQ(V2FrameSize("TPE1", QString()), 0u);
}

TEST_F(ID3TagTest, GenreFrameCarriesNumberAndName) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {17, "(17)Rock"}, {0, "(0)Blues"}, {123, "(123)Acapella"}, {125, "(125)Dance Hall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile::remove(Path());
        {
            TID3Tag tag(Path());
            tag.WriteV2Genre(c.number);
        }
        const QByteArray text(c.text);
        // The 1 added to the text length is the encoding byte.
        const QByteArray expected =
            "TCON" + Raw({0, 0, 0, static_cast<int>(text.size()) + 1, 0, 0, 0}) + text;
        EXPECT_EQ(Hex(ReadAll(Path())), Hex(expected));
        EXPECT_EQ(V2GenreFrameSize(c.number), static_cast<std::uint32_t>(expected.size()));
    }
    EXPECT_EQ(V2GenreText(17), QStringLiteral("(17)Rock"));
    // 8 characters, 1 encoding byte and 10 header bytes make 19.
    EXPECT_EQ(V2FrameSize("TCON", QStringLiteral("(17)Rock")), 19u);
}

TEST_F(ID3TagTest, GenreOutsideTheTableWritesNothing) {
    {
        TID3Tag tag(Path());
        // The numbers just outside either end of the table, whose last entry is 125.
        tag.WriteV2Genre(126);
        tag.WriteV2Genre(-1);
    }
    EXPECT_TRUE(ReadAll(Path()).isEmpty());
    EXPECT_EQ(V2GenreFrameSize(126), 0u);
}

// --- the file -----------------------------------------------------------------------------

TEST_F(ID3TagTest, ExistingFileKeepsItsBytesAndGetsTheTagAfterThem) {
    // The length is given because the data contains a zero byte, where a plain C string would end.
    const QByteArray audio("\xFF\xFB\x90\x00 some audio", 15);
    test::WriteAll(Path(), audio);
    {
        TID3Tag tag(Path());
        tag.WriteV1Header();
    }
    {
        // A second tag object on the same path continues after the first one's bytes, so a tag may
        // be written in several sessions.
        TID3Tag tag(Path());
        tag.WriteV1Field(v1Year, QStringLiteral("2024"));
    }
    EXPECT_EQ(Hex(ReadAll(Path())), Hex(audio + "TAG2024"));
}

// Tries a file in a folder that does not exist and a path that is itself a folder. Every write
// must be harmless there, and Close is where the failure shows.
TEST_F(ID3TagTest, UnopenablePathIsASilentNoOp) {
    const QString missingFolder = Path(QStringLiteral("no/such/folder/out.mp3"));
    const QString folderItself = dir_.path();
    for (const QString& path : {missingFolder, folderItself}) {
        SCOPED_TRACE(path.toStdString());
        TID3Tag tag(path);
        tag.WriteV2Header(100);
        tag.WriteV2Frame("TIT2", QStringLiteral("Song"));
        tag.WriteV2Genre(17);
        tag.WriteV1Header();
        tag.WriteV1Field(v1Title, QStringLiteral("Song"));
        tag.WriteV1Field(v1Genre, std::uint8_t{17});
        EXPECT_FALSE(tag.Close());
    }
    // Opening must not create the missing folders along the way either.
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_FALSE(QDir(dir_.filePath(QStringLiteral("no"))).exists());
}

TEST_F(ID3TagTest, UnicodeFileNameIsCreatedAsItsUtf8Name) {
    const QString name = QStringLiteral("\u041f\u0435\u0441\u043d\u044f \u00e9.mp3");
    {
        TID3Tag tag(Path(name));
        tag.WriteV1Header();
    }
    EXPECT_EQ(ReadAll(Path(name)), QByteArray("TAG"));
    // The directory listing shows the name as stored, which reading back through the same path
    // could not prove.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).contains(name));
}

} // namespace
} // namespace korvala
