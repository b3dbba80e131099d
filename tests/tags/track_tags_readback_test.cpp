// Writes both tags around real MP3 audio, as the jobs do, and reads them back with TagLib.
#include "tag_test_util.h"
#include "tags/id3_genres.h"
#include "tags/id3_tag.h"
#include "tags/track_tags.h"

#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <memory>
#include <numbers>
#include <ostream>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>
#include <vector>

namespace korvala {
namespace {

// Goes through wide characters, so accented, Cyrillic and Japanese text survives the comparison.
QString FromTagLib(const TagLib::String& s) {
    return QString::fromStdWString(s.toWString());
}

// One second of a 440 Hz stereo tone as CBR 128 kbit/s MP3, without an Info frame.
QByteArray EncodeTone() {
    // lame_close is the deleter, so the early returns below free the encoder too. A failed step
    // yields an empty array, and the size check in the test then stops the case.
    const std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), lame_close);
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), 44100);
    lame_set_num_channels(lame.get(), 2);
    lame_set_brate(lame.get(), 128);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        return {};
    constexpr int kSamples = 44100;
    std::vector<short> left(kSamples), right(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        left[i] = right[i] =
            static_cast<short>(8000 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
    }
    // The first two terms are LAME's worst case for one encode call, 55125 + 7200 bytes here; the
    // second 7200 leaves room for the flush.
    std::vector<unsigned char> out(kSamples * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(lame.get(), left.data(), right.data(), kSamples, out.data(),
                               static_cast<int>(out.size()));
    if (n < 0)
        return {};
    // The encoder holds samples back until a frame is full. Without the flush the end of the tone
    // would be missing; its bytes go right behind the n already written.
    const int tail =
        lame_encode_flush(lame.get(), out.data() + n, static_cast<int>(out.size()) - n);
    if (tail < 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out.data()), n + tail);
}

// One parameter set. The title doubles as the file name, since the test sets no title field and
// gives the tag functions only a path, so it must be valid in a path.
struct ReadBackCase {
    const char* name;
    QString title;
    QString text; // used, with a field's name, for every text field
    // Empty means no genre. Otherwise GenreNumberOfName must know the name, because the test
    // dereferences its result.
    QString genre;
    QString url;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name where it would
// otherwise dump the struct's bytes.
void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

// Encoded once for all cases.
const QByteArray& Audio() {
    static const QByteArray audio = EncodeTone();
    return audio;
}

class ReadBackTest : public ::testing::TestWithParam<ReadBackCase> {
protected:
    QTemporaryDir dir_;
};

TEST_P(ReadBackTest, EveryFrameAndFieldReadsBackAsGiven) {
    const ReadBackCase& c = GetParam();
    ASSERT_GT(Audio().size(), 1000);

    TTagFields fields;
    // The suffix makes each text differ, so a value that lands in the wrong frame is noticed.
    fields.Artist = c.text + " artist";
    fields.Album = c.text + " album";
    fields.Year = QStringLiteral("2024");
    fields.Genre = c.genre.isEmpty() ? std::nullopt : GenreNumberOfName(c.genre);
    fields.Comment = c.text + " comment";
    fields.Composer = c.text + " composer";
    fields.OrigArtist = c.text + " original";
    fields.Copyright = c.text + " copyright";
    fields.URL = c.url;
    fields.EncodedBy = c.text + " encoder";
    // Zero-based: index 6 must come out as track 7 in both tags.
    const int trackIndex = 6;

    // The order of the jobs: create empty, ID3v2, audio, ID3v1.
    const QString path = dir_.filePath(c.title + ".mp3");
    test::WriteAll(path, {});
    ASSERT_TRUE(WriteID3v2Tag(path, fields, trackIndex));
    {
        // The scope closes the file, so the audio is flushed before the next tag is written behind
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(Audio()), Audio().size());
    }
    ASSERT_TRUE(WriteID3v1Tag(path, fields, trackIndex));

    // encodeName gives the path in the file system's encoding, which the non-ASCII titles need.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid());
    ASSERT_TRUE(file.hasID3v2Tag());
    ASSERT_TRUE(file.hasID3v1Tag());

    // The audio is found right after the tag, and all of it.
    TagLib::ID3v2::Tag* v2 = file.ID3v2Tag();
    EXPECT_EQ(v2->header()->majorVersion(), 3u);
    EXPECT_EQ(file.firstFrameOffset(), static_cast<long>(v2->header()->completeTagSize()));
    // Comparing the bytes also shows that adding the ID3v1 tag changed none of the audio.
    EXPECT_EQ(test::ReadAll(path).mid(v2->header()->completeTagSize(), Audio().size()), Audio());
    ASSERT_NE(file.audioProperties(), nullptr);
    // MP3 frames hold 1152 samples and the encoder pads, so the length is over a second: 39 frames
    // last about 1019 ms, 40 about 1045 ms.
    EXPECT_NEAR(file.audioProperties()->lengthInMilliseconds(), 1000, 60);
    EXPECT_EQ(file.audioProperties()->bitrate(), 128);

    // An absent frame gives a marker that no case expects, so the comparison fails cleanly instead
    // of calling front() on an empty list.
    const auto text = [&](const char* id) {
        const TagLib::ID3v2::FrameList& list = v2->frameListMap()[id];
        return list.isEmpty() ? QStringLiteral("<missing>") : FromTagLib(list.front()->toString());
    };
    EXPECT_EQ(text("TIT2"), c.title);
    EXPECT_EQ(text("TPE1"), fields.Artist);
    EXPECT_EQ(text("TALB"), fields.Album);
    EXPECT_EQ(v2->year(), 2024u); // TagLib reads "TYER" as the newer "TDRC"
    EXPECT_EQ(text("TCOM"), fields.Composer);
    EXPECT_EQ(text("TOPE"), fields.OrigArtist);
    EXPECT_EQ(text("TCOP"), fields.Copyright);
    EXPECT_EQ(text("TENC"), fields.EncodedBy);
    EXPECT_EQ(text("TRCK"), QStringLiteral("07"));
    EXPECT_EQ(v2->track(), 7u);

    const TagLib::ID3v2::FrameList comments = v2->frameListMap()["COMM"];
    ASSERT_EQ(comments.size(), 1u);
    const auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(comments.front());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(FromTagLib(comment->text()), fields.Comment);
    EXPECT_TRUE(comment->description().isEmpty());
    EXPECT_EQ(FromTagLib(v2->comment()), fields.Comment);

    const TagLib::ID3v2::FrameList urls = v2->frameListMap()["WXXX"];
    ASSERT_EQ(urls.size(), 1u);
    const auto* url = dynamic_cast<TagLib::ID3v2::UserUrlLinkFrame*>(urls.front());
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->description().isEmpty());
    // Both sides pass through QUrl, so a percent-encoded path equals its plain spelling.
    EXPECT_EQ(QUrl(FromTagLib(url->url())).toString(), QUrl(c.url).toString());

    const TagLib::ID3v2::FrameList genres = v2->frameListMap()["TCON"];
    if (c.genre.isEmpty()) {
        EXPECT_TRUE(genres.isEmpty());
    } else {
        ASSERT_EQ(genres.size(), 1u);
        const auto* tcon = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(genres.front());
        ASSERT_NE(tcon, nullptr);
        // TagLib resolves the "(n)" reference: it keeps the number only when its own name for n
        // differs from the one written ("Acapella"), and keeps the name written in every case.
        const QString number = QString::number(*fields.Genre);
        QStringList read;
        for (const TagLib::String& field : tcon->fieldList())
            read.append(FromTagLib(field));
        EXPECT_TRUE(read.contains(c.genre)) << read.join('|').toStdString();
        for (const QString& field : read)
            EXPECT_TRUE(field == c.genre || field == number) << field.toStdString();
    }

    // ID3v1 holds the ISO-8859-1 form of each text, cut to its field.
    TagLib::ID3v1::Tag* v1 = file.ID3v1Tag();
    // The cut comes after the conversion, so the width counts bytes of ISO-8859-1, one per
    // character. The latin1 comment, 20 + 8 characters, exactly fills its 28.
    const auto v1Text = [](const QString& s, int width) {
        return QString::fromLatin1(ToLatin1Lossy(s).left(width));
    };
    EXPECT_EQ(FromTagLib(v1->title()), v1Text(c.title, 30));
    EXPECT_EQ(FromTagLib(v1->artist()), v1Text(fields.Artist, 30));
    EXPECT_EQ(FromTagLib(v1->album()), v1Text(fields.Album, 30));
    EXPECT_EQ(v1->year(), 2024u);
    // Two of the usual 30 comment bytes go to a zero and the track number.
    EXPECT_EQ(FromTagLib(v1->comment()), v1Text(fields.Comment, 28));
    EXPECT_EQ(v1->track(), 7u);
    EXPECT_EQ(v1->genreNumber(), c.genre.isEmpty() ? 255u : static_cast<unsigned>(*fields.Genre));
}

// The name becomes the end of the test's name, so it must be unique and use only letters, digits
// and underscores. The cases cover plain ASCII, accents within ISO-8859-1, Cyrillic without a
// genre, and Japanese with a character beyond 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ReadBackTest,
    ::testing::Values(
        ReadBackCase{"ascii", QStringLiteral("Intro"), QStringLiteral("Plain"),
                     QStringLiteral("Rock"), QStringLiteral("http://example.org/cd")},
        ReadBackCase{"latin1", QStringLiteral("Caf\u00e9 \u00d6l\u00e7\u00fc"),
                     QStringLiteral("Bj\u00f6rk Gu\u00f0mundsd\u00f3ttir"),
                     QStringLiteral("Rock & Roll"),
                     QStringLiteral("http://example.org/\u00e9t\u00e9")},
        ReadBackCase{"cyrillic", QStringLiteral("\u041f\u0435\u0441\u043d\u044f"),
                     QStringLiteral("\u0417\u0435\u043c\u0444\u0438\u0440\u0430"), QString(),
                     QStringLiteral("http://example.org/\u043f\u0435\u0441\u043d\u044f")},
        ReadBackCase{"japanese", QStringLiteral("\u591c\u660e\u3051\u306e\u6b4c"),
                     QStringLiteral("\u5c71\u7530 \U0001F3B5"), QStringLiteral("Acapella"),
                     QStringLiteral("http://example.org/")}),
    [](const ::testing::TestParamInfo<ReadBackCase>& info) { return info.param.name; });

} // namespace
} // namespace korvala
