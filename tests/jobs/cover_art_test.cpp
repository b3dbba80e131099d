// Front covers: the picture check on real JPEG and PNG files (made with QtGui here, never in the
// core) and damaged ones, and rips to MP3, FLAC and Opus whose embedded pictures TagLib reads
// back byte for byte.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "recording_dialogs.h"
#include "tags/cover_art.h"
#include "temp_home.h"

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/xiphcomment.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using test::FakeExtractInput;
using test::RecordingProgress;

// Paints a pattern in which colours vary from pixel to pixel. In the larger pictures the products
// exceed 255, and qRgb keeps only their low eight bits. The format name is passed to Qt's image
// writer.
QByteArray Picture(const char* format, int width = 40, int height = 30) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT is used because ASSERT would need a function returning void. If saving fails, the
    // caller goes on with whatever bytes were written.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Makes a copy with an explicit length, so zero bytes inside a picture do not end it and the
// result outlives the TagLib file it came from.
QByteArray Bytes(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}

TEST(CoverPicture, WholeJpegAndPngPassWithTheirSizeAndDamagedOrOversizedOnesAreRefused) {
    const QByteArray jpeg = Picture("JPEG");
    const QByteArray png = Picture("PNG");
    QString reason;
    const auto j = CheckCoverPicture(jpeg, reason);
    ASSERT_TRUE(j) << reason.toStdString();
    EXPECT_EQ(j->mimeType, "image/jpeg");
    EXPECT_EQ(j->FileName(), "cover.jpg");
    EXPECT_EQ(j->width, 40u);
    EXPECT_EQ(j->height, 30u);
    EXPECT_EQ(j->depth, 24u);
    const auto p = CheckCoverPicture(png, reason);
    ASSERT_TRUE(p) << reason.toStdString();
    EXPECT_EQ(p->mimeType, "image/png");
    EXPECT_EQ(p->FileName(), "cover.png");
    EXPECT_EQ(p->width, 40u);
    EXPECT_EQ(p->height, 30u);

    QByteArray pngBadCrc = png;
    // The signature takes 8 bytes and the header chunk 25, so byte 40 lies in the chunk after
    // them. A chunk's CRC covers its type and its data, so one flipped bit there no longer
    // matches.
    pngBadCrc[40] = static_cast<char>(pngBadCrc[40] ^ 1); // inside the first data chunk
    QByteArray oversized = jpeg;
    // Inserted after the two-byte start marker. The length field 0xFFFF counts its own two bytes,
    // which leaves 0xFFFD bytes for the text that follows.
    oversized.insert(2, QByteArray("\xff\xfe\xff\xff", 4)); // a comment segment...
    oversized.insert(6, QByteArray(0xfffd, 'x'));           // ...of 64 KiB
    // Each pass repeats the whole segment, 4 + 65533 = 65537 bytes, until the limit is passed. The
    // file stays a well-formed JPEG, so its size is the only ground for refusing it.
    while (oversized.size() <= kMaxCoverBytes)
        oversized.insert(2, oversized.mid(2, 4 + 0xfffd));
    // Each case damages one thing. The last 12 bytes cut from the PNG are its end chunk: length,
    // type and CRC with no data. The JPEG without a frame header keeps its start marker and goes
    // straight on to the scan.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } refused[] = {
        {"empty", QByteArray(), "not a whole JPEG or PNG"},
        {"text", QByteArray("just some words"), "not a whole JPEG or PNG"},
        {"jpeg cut short", jpeg.left(jpeg.size() / 2), "not a whole JPEG or PNG"},
        {"jpeg without its frame header", jpeg.left(2) + jpeg.mid(jpeg.indexOf("\xff\xda")),
         "not a whole JPEG or PNG"},
        {"png cut short", png.left(png.size() - 12), "not a whole JPEG or PNG"},
        {"png with a wrong CRC", pngBadCrc, "not a whole JPEG or PNG"},
        {"png signature only", png.left(8), "not a whole JPEG or PNG"},
        {"over 16 MiB", oversized, "larger than 16 MiB"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // check.
        QString why;
        EXPECT_FALSE(CheckCoverPicture(c.bytes, why));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
    }
}

TEST(CoverPicture, FoundBesideAnImageUnderTheUsualNamesInOrder) {
    test::TempHome home;
    const QString folder = home.path();
    EXPECT_TRUE(FindCoverBeside(folder).isEmpty());
    // The names are created from the least to the most preferred and none is removed, so each new
    // file has to win over all those before it. The order searched is therefore cover.jpg,
    // cover.png, folder.jpg, front.jpg.
    for (const char* name : {"front.jpg", "folder.jpg", "cover.png", "cover.jpg"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The files stay empty: the search goes by name, and the picture's contents are not looked
        // at here.
        file.close();
        EXPECT_EQ(FindCoverBeside(folder), folder + QLatin1Char('/') + QLatin1String(name));
    }
}

// Gives the index the virtual disc is expected at, right after the physical drives. On a machine
// with one real drive, the image is drive 1.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

class CoverRip : public ::testing::TestWithParam<OutputFormat> {
protected:
    void SetUp() override {
        // The image is added first, since the drive selected and read below is the one it
        // provides. It has two tracks, which the loops over 1 and 2 in the tests depend on.
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {150, 90});
        reader = std::make_unique<TCDRip>(dialogs);
        control = std::make_unique<TCDControl>();
        input.drive = PhysicalDriveCount();
        control->SelectDrive(input.drive);
        disc = ReadDisc(*reader, input.drive);
        input.table = TrackInfoTable(disc);
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({true, QString::fromLatin1(t.Name)});
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(out);
        // MP3 and WAV folders are the same, so File() finds the result in one place for each
        // format.
        input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    }

    // Rips the disc by calling ExtractTracks() directly on the test's thread. The format comes
    // from the test parameter, and the disc already read in SetUp() is reused for each call.
    JobResult Run(const QByteArray& cover, bool replayGain = true) {
        ExtractRequest request = input.Request(fields, false);
        request.format = GetParam();
        request.disc = disc;
        request.cover = cover;
        request.replayGain = replayGain;
        JobControl jobControl;
        // The recorder points at a control that lives only in this call, so the pointer is cleared
        // before returning and cannot dangle into the next run.
        progress.control = &jobControl;
        const JobResult result =
            ExtractTracks(request, {*reader, *control, encoder}, jobControl, progress);
        progress.control = nullptr;
        return result;
    }

    // The extension already includes its dot, so track 1 becomes "Track1.mp3" for MP3.
    fs::path File(int track) const {
        return out / ("Track" + std::to_string(track) + OutputExtension(GetParam()).toStdString());
    }

    // The front covers embedded in a file, as TagLib reads them.
    std::vector<QByteArray> Embedded(const fs::path& path) const {
        // The pictures are collected as copies, because the TagLib file that owns the frames is
        // closed when its case ends.
        std::vector<QByteArray> pictures;
        switch (GetParam()) {
        case OutputFormat::Mp3: {
            TagLib::MPEG::File file(path.c_str());
            if (file.ID3v2Tag() == nullptr)
                return pictures;
            for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("APIC")) {
                // The list holds base class pointers, and a frame that is not an attached picture
                // of this class gives null and is passed over. Pictures of other types, such as a
                // back cover, are ignored too.
                auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
                if (apic != nullptr &&
                    apic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
                    pictures.push_back(Bytes(apic->picture()));
            }
            break;
        }
        case OutputFormat::Flac: {
            TagLib::FLAC::File file(path.c_str());
            for (TagLib::FLAC::Picture* picture : file.pictureList())
                if (picture->type() == TagLib::FLAC::Picture::FrontCover)
                    pictures.push_back(Bytes(picture->data()));
            break;
        }
        // Opus is the remaining format these tests are instantiated with. Its pictures sit in the
        // Xiph comment, which TagLib hands out as FLAC pictures.
        default: {
            TagLib::Ogg::Opus::File file(path.c_str());
            if (file.tag() == nullptr)
                return pictures;
            for (TagLib::FLAC::Picture* picture : file.tag()->pictureList())
                if (picture->type() == TagLib::FLAC::Picture::FrontCover)
                    pictures.push_back(Bytes(picture->data()));
        }
        }
        return pictures;
    }

    // Members are destroyed in reverse order, so the reader and the control go before the dialogs,
    // the disc image and the folder holding it. Keep these declarations in this order.
    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    Disc disc;
    std::unique_ptr<TCDRip> reader;
    std::unique_ptr<TCDControl> control;
    TLameEnc encoder;
    FakeExtractInput input;
    TTagFields fields;
    RecordingProgress progress;
    fs::path out;
};

// With ReplayGain on, so the album values are patched in around the picture.
TEST_P(CoverRip, EveryFileCarriesThePictureByteForByteAndOneCopyGoesBesideThem) {
    fields.Artist = QStringLiteral("Artist");
    for (const char* format : {"JPEG", "PNG"}) {
        SCOPED_TRACE(format);
        // The folder is emptied between the two formats, so the second pass cannot pass its checks
        // on files or a cover left by the first.
        for (const auto& entry : fs::directory_iterator(out))
            fs::remove(entry.path());
        const QByteArray picture = Picture(format, 300, 300);
        const JobResult result = Run(picture);
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        for (int t = 1; t <= 2; ++t) {
            SCOPED_TRACE(t);
            const std::vector<QByteArray> embedded = Embedded(File(t));
            // Exactly one picture: patching in the album values must neither drop it nor write it
            // a second time.
            ASSERT_EQ(embedded.size(), 1u);
            // Compared inside EXPECT_TRUE so that a mismatch does not print the whole picture.
            EXPECT_TRUE(embedded[0] == picture);
        }
        const fs::path copy = out / (std::string(format) == "PNG" ? "cover.png" : "cover.jpg");
        std::ifstream in(copy, std::ios::binary);
        const std::string saved{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(QByteArray::fromStdString(saved) == picture) << copy << " " << saved.size();
        // Shows that the album values were really worked out, without which the picture checks
        // above would not cover the patching.
        EXPECT_TRUE(result.replayGain.contains("album gain")) << result.replayGain.toStdString();
    }
}

// A damaged picture never reaches the files; the rip is the same as without one.
TEST_P(CoverRip, ADamagedPictureIsLeftOutAndTheRipGoesOn) {
    const QByteArray jpeg = Picture("JPEG");
    // Forty bytes are cut from the end, which takes the JPEG's end marker with them while its
    // header and size stay readable.
    const JobResult result = Run(jpeg.left(jpeg.size() - 40), false);
    // A refused picture is no reason to fail: the job still has to report success.
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    for (int t = 1; t <= 2; ++t)
        EXPECT_TRUE(Embedded(File(t)).empty()) << t;
    EXPECT_FALSE(fs::exists(out / "cover.jpg"));
}

// The user's own cover.jpg beside the files is kept.
TEST_P(CoverRip, AnEarlierCoverFileIsNotReplaced) {
    // The temporary stream is closed at the end of the statement, so the four bytes are on disk
    // before the rip starts.
    std::ofstream(out / "cover.jpg") << "mine";
    ASSERT_EQ(Run(Picture("JPEG"), false).status, JobStatus::Succeeded);
    // The size is enough to tell the files apart, since no real JPEG fits in four bytes.
    EXPECT_EQ(fs::file_size(out / "cover.jpg"), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CoverRip, ::testing::Values(OutputFormat::Mp3, OutputFormat::Flac, OutputFormat::Opus),
    [](const auto& info) { return OutputExtension(info.param).mid(1).toStdString(); });

} // namespace
} // namespace korvala
