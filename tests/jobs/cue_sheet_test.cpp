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

// Checks the sheet and playlist in two ways. CueSheet values built by hand go through
// FormatCueSheet and FormatPlaylist, and their text is compared directly. The rip tests write a
// disc image, list it in the virtual drives file, rip it with RipEveryRow, and pass the resulting
// sheet through FlattenSheet so libcdio can open it and report track starts, flags, gaps and ISRCs
// to hold against the image. The order matters: the image must be listed before RipEveryRow looks
// at the drives, and FlattenSheet runs last because it adds files to the rip's folder.
TEST(CueSheet, FieldsFlagsAndEscapes) {
    CueSheet sheet;
    sheet.catalog = "0724384960650";
    sheet.title = "Say \"When\"";
    sheet.performer = "The Band";
    sheet.genre = "Jazz";
    sheet.date = "1999";
    sheet.discId = 0x0b00b002;
    sheet.comment = "line one\nline two";
    // Track 1's two set flags give DCP PRE and track 3's last one gives 4CH, while track 2 has
    // none set and gets no FLAGS line. Track 2's malformed ISRC is left out, the carriage return
    // in its title turns into a space, and track 3's empty texts produce no lines.
    sheet.tracks = {{1, "/music/01 One.wav", 300, "One", "The Band", "USABC9900001", 0, true, true},
                    {2, "/music/02 Two.wav", 450, "Two\r", "Guest", "bad isrc!", 33, false},
                    {3, "/music/03.mp3", 375, "", "", "", 0, false, false, true}};
    const QString text = FormatCueSheet(sheet);
    // Track 2's gap of 33 frames lies at the end of the first file, so TRACK 02 and its INDEX 00
    // come before the FILE line of 02 Two.wav and INDEX 01 after it. At 75 frames a second, 300 -
    // 33 = 267 frames is 3 seconds and 42 frames, hence 00:03:42.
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
    // Lengths are whole seconds: 300 / 75 = 4, 450 / 75 = 6 and 375 / 75 = 5, with the gap of
    // track 2 changing nothing. Without performer and title the text after the comma stays empty,
    // and lines end in a bare line feed, unlike the sheet's.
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
    // fileStart is the frame in flat.bin where the current WAV file's audio begins, nextStart the
    // frame where the next one will.
    int fileStart = 0, nextStart = 0;
    const QRegularExpression fileLine(QStringLiteral("^FILE \"(.*)\" WAVE$"));
    const QRegularExpression indexLine(
        QStringLiteral("^\\s*INDEX (\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
    std::string line;
    while (std::getline(in, line)) {
        // The sheet ends its lines with CR LF and getline strips only the LF; a CR left behind
        // would keep both patterns from matching at the end of the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const QString text = QString::fromStdString(line);
        if (const auto file = fileLine.match(text); file.hasMatch()) {
            std::ifstream wav(folder / file.captured(1).toStdString(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(wav), {}};
            // Drops the 44-byte WAV header. For a missing or shorter file substr throws
            // std::out_of_range, which fails the test instead of shifting the later tracks.
            bin << bytes.substr(44);
            fileStart = nextStart;
            // A CD audio frame is 2352 bytes. Files of 40 and 31 frames therefore start at 0 and
            // 40, and nextStart ends at 71; fileStart has to take the old value before this
            // addition.
            nextStart += static_cast<int>((bytes.size() - 44) / 2352);
        } else if (const auto index = indexLine.match(text); index.hasMatch()) {
            // Turns minutes, seconds and frames into a frame count within the flat file: 00:00:05
            // in a file that starts at frame 40 becomes 45, written back as 00:00:45.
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

// Rips every row of the first virtual drive's disc exactly, to WAV files in `out`.
struct Ripped {
    Disc disc;
    std::vector<TTrackInfo> table;
    JobResult result;
    fs::path cue;
};
// Reads the disc once and uses that same Disc for the row table and the request, so the rip works
// from the layout that the tests later inspect in the returned value.
Ripped RipEveryRow(const fs::path& out, const TTagFields& fields) {
    test::RecordingDialogs dialogs;
    TCDRip reader(dialogs);
    TCDControl control;
    TLameEnc encoder;
    // The physical drives are numbered first, so their count is the index of the first virtual
    // drive; with no physical drive that is 0.
    int physical = 0;
    for (const auto& d : drives::ListDrives())
        physical += d.kind == drives::DriveKind::Physical ? 1 : 0;
    control.SelectDrive(physical);
    test::FakeExtractInput input;
    input.drive = physical;
    Ripped ripped;
    ripped.disc = ReadDisc(reader, physical);
    ripped.table = TrackInfoTable(ripped.disc);
    input.table = ripped.table;
    for (const TTrackInfo& t : input.table)
        input.rows.push_back({true, QString::fromLatin1(t.Name)});
    fs::create_directories(out);
    input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    input.format = OutputFormat::Wav;
    ExtractRequest request = input.Request(fields, true);
    request.accurateRipLookup = false;
    request.disc = ripped.disc;
    request.artist = fields.Artist;
    request.album = "Album";
    JobControl jobControl;
    test::RecordingProgress progress;
    progress.control = &jobControl;
    ripped.result = ExtractTracksExactly(request, {reader, control, encoder}, jobControl, progress);
    // The sheet's name depends on the tags, so it is found by extension; cue stays empty when the
    // rip wrote none. FlattenSheet later puts flat.cue beside it, so the search must be done
    // before that.
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".cue")
            ripped.cue = entry.path();
    return ripped;
}

TEST(CueSheet, TheSheetOfARipOfAnImageDescribesTheImage) {
    test::TempHome home;
    const fs::path root = home.path().toStdString();
    tools::DiscOptions discOptions;
    discOptions.trackFlags = {"PRE", "DCP", "PRE DCP"};
    // One entry per track, as for the flags and ISRCs. With tracks of 40, 31 and 25 frames, track
    // 2 starts at 40 with its gap from 30, and track 3 at 71 with its gap from 64.
    discOptions.pregaps = {0, 10, 7};
    discOptions.isrcs = {"USABC9900001", "", "GBXYZ0123456"};
    discOptions.catalog = "0724384960650";
    const tools::DiscImage image =
        tools::WriteDiscImage(root / "disc.cue", {40, 31, 25}, discOptions);
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before RipEveryRow asks for the drives.
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << "\n";

    TTagFields fields;
    fields.Artist = "Quote \"Me\"";
    const Ripped ripped = RipEveryRow(root / "out", fields);
    const JobResult& result = ripped.result;
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    const fs::path& cue = ripped.cue;
    ASSERT_FALSE(cue.empty()) << result.message.toStdString();
    EXPECT_EQ(cue.stem(), fs::path(result.message.section("Rip log: ", 1).toStdString()).stem());
    std::ifstream playlist(fs::path(cue).replace_extension(".m3u"));
    const std::string m3u{std::istreambuf_iterator<char>(playlist), {}};
    // Lengths are rounded to the nearest second: 40 / 75 is 0.53 and gives 1, while 31 / 75 and 25
    // / 75 give 0.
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
        const auto index = static_cast<std::size_t>(t.number - 1);
        const int gap = discOptions.pregaps[index];
        EXPECT_EQ(cdio_get_track_pregap_lsn(cdio, number),
                  gap > 0 ? t.startLba - gap : CDIO_INVALID_LSN);
        // Null for a track without an ISRC, such as track 2, and compared as an empty string.
        // libcdio hands over ownership, so the caller frees it.
        char* isrc = cdio_get_track_isrc(cdio, number);
        EXPECT_EQ(std::string(isrc != nullptr ? isrc : ""), discOptions.isrcs[index]);
        cdio_free(isrc);
    }
    char* mcn = cdio_get_mcn(cdio);
    EXPECT_STREQ(mcn, "0724384960650");
    cdio_free(mcn);
    EXPECT_EQ(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK), image.leadOut);
    cdio_destroy(cdio);

    // The log names them too.
    QFile log(result.message.section("Rip log: ", 1).section('\n', 0, 0));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    for (const char* line :
         {"Media catalog number: 0724384960650\n", "ISRC: USABC9900001\n",
          "Pregap: 00:00:10 (10 frames, at the end of the file before)\n",
          "Pre-emphasis: yes; the file keeps it (MP3 and FLAC files are tagged PRE_EMPHASIS=1)"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
}

// Audio before track 1 is offered as a row of its own and ripped to its own file, which the
// sheet makes track 1's INDEX 00; a silent gap there is no track.
TEST(CueSheet, AHiddenTrackIsARowAFileAndTrackOnesIndexZero) {
    test::TempHome home;
    const fs::path root = home.path().toStdString();
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent gap" : "hidden audio");
        tools::DiscOptions discOptions;
        discOptions.hiddenFrames = 80;
        discOptions.hiddenSilent = silent;
        discOptions.isrcs = {"USABC9900001"};
        const fs::path folder = root / (silent ? "silent" : "hidden");
        fs::create_directories(folder);
        const tools::DiscImage image =
            tools::WriteDiscImage(folder / "disc.cue", {40, 31}, discOptions);
        std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << "\n";
        const Ripped ripped = RipEveryRow(folder / "out", {});
        ASSERT_EQ(ripped.result.status, JobStatus::Succeeded)
            << ripped.result.message.toStdString();
        EXPECT_EQ(ripped.disc.Tracks().front().startLba, 80);
        ASSERT_EQ(ripped.table.size(), silent ? 2u : 3u);
        if (silent) {
            EXPECT_EQ(ripped.disc.HiddenTrackFrames(), 0);
            EXPECT_EQ(ripped.table.front().Number, 1);
            continue;
        }
        const TTrackInfo& row = ripped.table.front();
        EXPECT_STREQ(row.Name, "Track 0 (hidden)");
        EXPECT_EQ(row.Number, 0);
        EXPECT_EQ(row.StartLBA, 0);
        EXPECT_EQ(row.Frames, 80);
        std::ifstream wav(folder / "out" / "Track 0 (hidden).wav", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(wav), {}};
        ASSERT_GT(bytes.size(), 44u);
        const std::vector<uint8_t> hidden = tools::ReadImageFrames(image, 0, 80);
        EXPECT_TRUE(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()) == hidden);
        // Makes sure the image's hidden audio is not all zeros; otherwise a file of pure silence
        // would pass the comparison above.
        EXPECT_TRUE(std::any_of(hidden.begin(), hidden.end(), [](uint8_t b) { return b != 0; }));

        std::ifstream sheetFile(ripped.cue);
        const std::string sheet{std::istreambuf_iterator<char>(sheetFile), {}};
        EXPECT_NE(sheet.find("FILE \"Track 0 (hidden).wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"),
                  std::string::npos)
            << sheet;
        const fs::path flat = FlattenSheet(ripped.cue);
        CdIo_t* cdio = cdio_open(flat.c_str(), DRIVER_BINCUE);
        ASSERT_NE(cdio, nullptr);
        ASSERT_EQ(cdio_get_num_tracks(cdio), 2);
        for (const tools::DiscTrack& t : image.tracks)
            EXPECT_EQ(cdio_get_track_lsn(cdio, static_cast<track_t>(t.number)), t.startLba);
        // The gap begins at frame 0 of the hidden file, and the 80 frames of that file put INDEX
        // 01 of track 1 at 80.
        EXPECT_EQ(cdio_get_track_pregap_lsn(cdio, 1), 0);
        EXPECT_EQ(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK), image.leadOut);
        char* isrc = cdio_get_track_isrc(cdio, 1);
        EXPECT_STREQ(isrc, "USABC9900001");
        cdio_free(isrc);
        cdio_destroy(cdio);
    }
}


// A naming scheme can put a disc's files in folders of their own: the sheet and the playlist
// name them relative to the folder they are written in, so a player finds every one.
TEST(CueSheet, FilesInOtherFoldersAreNamedRelativeToTheSheet) {
    CueSheet sheet;
    // The names are worked out from these paths alone, as the test creates none of the files.
    // Track 3 lies in a folder beside Hits, which takes one step up: ../C.
    sheet.folder = "/music/Various/Hits";
    sheet.tracks = {{1, "/music/Various/Hits/01 One.wav", 300, "One", "A", "", 0, false, false},
                    {2, "/music/Various/Hits/B/02 Two.wav", 450, "Two", "B", "", 0, false, false},
                    {3, "/music/Various/C/03 Three.wav", 375, "Three", "C", "", 0, false, false}};
    const QString cue = FormatCueSheet(sheet);
    EXPECT_TRUE(cue.contains("FILE \"01 One.wav\" WAVE")) << cue.toStdString();
    EXPECT_TRUE(cue.contains("FILE \"B/02 Two.wav\" WAVE")) << cue.toStdString();
    EXPECT_TRUE(cue.contains("FILE \"../C/03 Three.wav\" WAVE")) << cue.toStdString();
    const QString playlist = FormatPlaylist(sheet);
    // The line feeds on both sides pin the whole line, so an absolute path ending in the same name
    // would not match.
    EXPECT_TRUE(playlist.contains("\n01 One.wav\n")) << playlist.toStdString();
    EXPECT_TRUE(playlist.contains("\nB/02 Two.wav\n")) << playlist.toStdString();
    EXPECT_TRUE(playlist.contains("\n../C/03 Three.wav\n")) << playlist.toStdString();
}

} // namespace
} // namespace korvala
