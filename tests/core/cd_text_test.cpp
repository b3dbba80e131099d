// CD-Text read by the real reader from generated CUE images (TITLE and PERFORMER lines), and
// the reader's lines made into metadata.

#include "core/cd_text.h"
#include "core/session.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

class CdTextRead : public ::testing::Test {
protected:
    // The session's view of `options` on a disc of three audio tracks and a data track.
    const std::optional<DiscMetadata>& Read(const tools::DiscOptions& options) {
        tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {300, 450, 600}, options);
        session = std::make_unique<Session>(dialogs);
        int physical = 0;
        for (const auto& d : drives::ListDrives())
            physical += d.kind == drives::DriveKind::Physical;
        session->SelectDrive(physical);
        EXPECT_TRUE(session->ReadDisc());
        return session->CdText();
    }

    test::TempHome home;
    test::RecordingDialogs dialogs;
    std::unique_ptr<Session> session;
};

TEST_F(CdTextRead, TitlesAndPerformersOfTheDiscAndItsTracks) {
    tools::DiscOptions options;
    options.dataTrackFrames = 300;
    options.title = "Album \"Live\"";
    options.performer = "Various";
    options.trackTitles = {"First", "", "Dritt\xC3\xA9"};
    options.trackPerformers = {"Blur", "Various", "Bj\xC3\xB6rk"};
    const std::optional<DiscMetadata>& text = Read(options);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->album, "Album 'Live'");
    EXPECT_EQ(text->artist, "Various");
    ASSERT_EQ(text->tracks.size(), 4u); // the data track's row too
    EXPECT_EQ(text->TrackCaption(0, "Track1"), "First");
    EXPECT_EQ(text->TrackCaption(1, "Track2"), "Track2");
    EXPECT_EQ(text->TrackCaption(2, "Track3"), QStringLiteral("Dritt\u00E9"));
    EXPECT_EQ(text->tracks[0].artist, "Blur");
    EXPECT_TRUE(text->tracks[1].artist.isEmpty()); // the disc's own performer
    EXPECT_EQ(text->TrackArtist(1), "Various");
    EXPECT_EQ(text->tracks[2].artist, QStringLiteral("Bj\u00F6rk"));
    EXPECT_FALSE(text->tracks[3].title.has_value());
    // CD-Text names no year or genre, and the session's metadata waits to be given it.
    EXPECT_TRUE(text->year.isEmpty());
    EXPECT_EQ(session->Metadata(), DiscMetadata{});
}

TEST_F(CdTextRead, ADiscWithoutItHasNone) {
    EXPECT_FALSE(Read({}).has_value());
}

TEST_F(CdTextRead, TrackTextsAloneAreEnough) {
    tools::DiscOptions options;
    options.trackTitles = {"", "Only"};
    const std::optional<DiscMetadata>& text = Read(options);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->album.isEmpty());
    EXPECT_EQ(text->TrackCaption(1, "x"), "Only");
}

TEST(CdTextLines, ReadOnlyWhatNamesATrackOfTheDisc) {
    // Two audio tracks at LBA 0 and 300, the lead-out at 600.
    TOC toc{};
    toc.firstTrack = 1;
    toc.lastTrack = 2;
    const int starts[] = {0, 300, 600};
    for (int i = 0; i < 3; ++i) {
        TOCTRACK& entry = toc.tracks[i];
        entry.adrControl = 0x10;
        entry.trackNumber = i < 2 ? static_cast<uint8_t>(i + 1) : kTocLeadOutTrack;
        entry.addr[2] = static_cast<uint8_t>(starts[i] >> 8);
        entry.addr[3] = static_cast<uint8_t>(starts[i] & 0xFF);
    }
    const Disc disc = Disc::FromToc(toc, TocAddressForm::Lba);
    ASSERT_FALSE(disc.Empty());
    const std::string lines = "0\tTITLE\tAlbum\n"
                              "2\tTITLE\tCaf\xE9\n"       // not UTF-8: ISO-8859-1
                              "7\tTITLE\tNo such track\n" // not on the disc
                              "1\tSONGWRITER\tSomeone\n"  // not a field of ours
                              "x\tTITLE\tBad number\n"
                              "1\tTITLE\n" // no text
                              "1 TITLE Spaces\n"
                              "1\tPERFORMER\t  \n" // blank
                              "1\tTITLE\t  One  "; // trimmed; no line end
    const std::optional<DiscMetadata> text = CdTextMetadata(lines, disc);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->album, "Album");
    ASSERT_EQ(text->tracks.size(), 2u);
    EXPECT_EQ(text->TrackCaption(0, "-"), "One");
    EXPECT_EQ(text->TrackCaption(1, "-"), QStringLiteral("Caf\u00E9"));
    EXPECT_TRUE(text->tracks[0].artist.isEmpty());

    EXPECT_FALSE(CdTextMetadata("", disc).has_value());
    EXPECT_FALSE(CdTextMetadata("9\tTITLE\tElsewhere\n", disc).has_value());
    EXPECT_FALSE(CdTextMetadata("0\tTITLE\tAlbum\n", Disc{}).has_value());
}

} // namespace
} // namespace korvala
