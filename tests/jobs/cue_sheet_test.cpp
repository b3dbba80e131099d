// The CUE sheet and playlist beside a rip: the text for what the disc tells, and a sheet of a
// rip of an image read back by libcdio to the image's own layout and flags.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/cue_sheet.h"
#include "jobs/extract_job.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QFile>
#include <QRegularExpression>
#include <cdio/cdio.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;

TEST(CueSheet, FieldsFlagsAndEscapes) {
    CueSheet sheet;
    sheet.catalog = "0724384960650";
    sheet.title = "Say \"When\"";
    sheet.performer = "The Band";
    sheet.genre = "Jazz";
    sheet.date = "1999";
    sheet.discId = 0x0b00b002;
    sheet.comment = "line one\nline two";
    sheet.tracks = {{1, "/music/01 One.wav", 300, "One", "The Band", "USABC9900001", 0, true, true},
                    {2, "/music/02 Two.wav", 450, "Two\r", "Guest", "bad isrc!", 33, false},
                    {3, "/music/03.mp3", 375, "", "", "", 0, false, false, true}};
    const QString text = FormatCueSheet(sheet);
    EXPECT_EQ(text, QStringLiteral("REM GENRE \"Jazz\"\r\n"
                                   "REM DATE 1999\r\n"
                                   "REM DISCID 0B00B002\r\n"
                                   "REM COMMENT \"line one line two\"\r\n"
                                   "CATALOG 0724384960650\r\n"
                                   "PERFORMER \"The Band\"\r\n"
                                   "TITLE \"Say 'When'\"\r\n"
                                   "FILE \"01 One.wav\" WAVE\r\n"
                                   "  TRACK 01 AUDIO\r\n"
                                   "    FLAGS DCP PRE\r\n"
                                   "    ISRC USABC9900001\r\n"
                                   "    TITLE \"One\"\r\n"
                                   "    PERFORMER \"The Band\"\r\n"
                                   "    INDEX 01 00:00:00\r\n"
                                   "  TRACK 02 AUDIO\r\n"
                                   "    TITLE \"Two \"\r\n"
                                   "    PERFORMER \"Guest\"\r\n"
                                   "    INDEX 00 00:03:42\r\n" // 300 - 33 frames into 01
                                   "FILE \"02 Two.wav\" WAVE\r\n"
                                   "    INDEX 01 00:00:00\r\n"
                                   "FILE \"03.mp3\" MP3\r\n"
                                   "  TRACK 03 AUDIO\r\n"
                                   "    FLAGS 4CH\r\n"
                                   "    INDEX 01 00:00:00\r\n"));
    EXPECT_EQ(FormatPlaylist(sheet), QStringLiteral("#EXTM3U\n"
                                                    "#EXTINF:4,The Band - One\n"
                                                    "01 One.wav\n"
                                                    "#EXTINF:6,Guest - Two \n"
                                                    "02 Two.wav\n"
                                                    "#EXTINF:5,\n"
                                                    "03.mp3\n"));
}

// The sheet as libcdio can read it: one BINARY file holding the WAV files' audio one after the
// other, every INDEX moved by the frames of the files before its own.
fs::path FlattenSheet(const fs::path& cue) {
    std::ifstream in(cue);
    const fs::path folder = cue.parent_path();
    const fs::path flat = folder / "flat.cue";
    std::ofstream bin(folder / "flat.bin", std::ios::binary);
    std::ofstream out(flat);
    out << "FILE \"flat.bin\" BINARY\n";
    int fileStart = 0, nextStart = 0;
    const QRegularExpression fileLine(QStringLiteral("^FILE \"(.*)\" WAVE$"));
    const QRegularExpression indexLine(
        QStringLiteral("^\\s*INDEX (\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const QString text = QString::fromStdString(line);
        if (const auto file = fileLine.match(text); file.hasMatch()) {
            std::ifstream wav(folder / file.captured(1).toStdString(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(wav), {}};
            bin << bytes.substr(44);
            fileStart = nextStart;
            nextStart += static_cast<int>((bytes.size() - 44) / 2352);
        } else if (const auto index = indexLine.match(text); index.hasMatch()) {
            const int frames = fileStart + index.captured(2).toInt() * 75 * 60 +
                               index.captured(3).toInt() * 75 + index.captured(4).toInt();
            char msf[16];
            std::snprintf(msf, sizeof msf, "%02d:%02d:%02d", frames / 75 / 60, frames / 75 % 60,
                          frames % 75);
            out << "    INDEX " << index.captured(1).toStdString() << ' ' << msf << '\n';
        } else if (line.rfind("REM", 0) != 0) {
            out << line << '\n';
        }
    }
    return flat;
}

TEST(CueSheet, TheSheetOfARipOfAnImageDescribesTheImage) {
    test::TempHome home;
    const fs::path root = home.path().toStdString();
    tools::DiscOptions discOptions;
    discOptions.trackFlags = {"PRE", "DCP", "PRE DCP"};
    const tools::DiscImage image =
        tools::WriteDiscImage(root / "disc.cue", {40, 31, 25}, discOptions);
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << "\n";

    test::RecordingDialogs dialogs;
    TCDRip reader(dialogs);
    TCDControl control;
    TLameEnc encoder;
    int physical = 0;
    for (const auto& d : drives::ListDrives())
        physical += d.kind == drives::DriveKind::Physical ? 1 : 0;
    control.SelectDrive(physical);
    test::FakeExtractInput input;
    input.drive = physical;
    const Disc disc = ReadDisc(reader, physical);
    const std::vector<TTrackInfo> table = TrackInfoTable(disc);
    input.table.assign(table.begin(), table.end());
    for (const TTrackInfo& t : input.table)
        input.rows.push_back({true, QString::fromLatin1(t.Name)});
    const fs::path out = root / "out";
    fs::create_directories(out);
    input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    input.format = OutputFormat::Wav;
    TTagFields fields;
    fields.Artist = "Quote \"Me\"";
    ExtractRequest request = input.Request(fields, true);
    request.accurateRipLookup = false;
    request.disc = disc;
    request.artist = fields.Artist;
    request.album = "Album";
    JobControl jobControl;
    test::RecordingProgress progress;
    progress.control = &jobControl;
    const JobResult result =
        ExtractTracksExactly(request, {reader, control, encoder}, jobControl, progress);
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

    fs::path cue;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".cue")
            cue = entry.path();
    ASSERT_FALSE(cue.empty()) << result.message.toStdString();
    EXPECT_EQ(cue.stem(), fs::path(result.message.section("Rip log: ", 1).toStdString()).stem());
    std::ifstream playlist(fs::path(cue).replace_extension(".m3u"));
    const std::string m3u{std::istreambuf_iterator<char>(playlist), {}};
    EXPECT_EQ(m3u, "#EXTM3U\n#EXTINF:1,Quote 'Me' - Track1\nTrack1.wav\n"
                   "#EXTINF:0,Quote 'Me' - Track2\nTrack2.wav\n"
                   "#EXTINF:0,Quote 'Me' - Track3\nTrack3.wav\n");
    std::ifstream sheetFile(cue);
    const std::string sheet{std::istreambuf_iterator<char>(sheetFile), {}};
    EXPECT_NE(sheet.find("PERFORMER \"Quote 'Me'\"\r\nTITLE \"Album\"\r\n"), std::string::npos)
        << sheet;
    const fs::path flat = FlattenSheet(cue);
    CdIo_t* cdio = cdio_open(flat.c_str(), DRIVER_BINCUE);
    ASSERT_NE(cdio, nullptr);
    ASSERT_EQ(cdio_get_num_tracks(cdio), image.tracks.size());
    for (const tools::DiscTrack& t : image.tracks) {
        SCOPED_TRACE(t.number);
        const auto number = static_cast<track_t>(t.number);
        EXPECT_EQ(cdio_get_track_lsn(cdio, number), t.startLba);
        const std::string& flags = discOptions.trackFlags[static_cast<std::size_t>(t.number - 1)];
        EXPECT_EQ(cdio_get_track_preemphasis(cdio, number) == CDIO_TRACK_FLAG_TRUE,
                  flags.find("PRE") != std::string::npos);
        EXPECT_EQ(cdio_get_track_copy_permit(cdio, number) == CDIO_TRACK_FLAG_TRUE,
                  flags.find("DCP") != std::string::npos);
    }
    EXPECT_EQ(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK), image.leadOut);
    cdio_destroy(cdio);
}

} // namespace
} // namespace korvala
