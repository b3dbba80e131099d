// Entries written for generated discs are found by a lookup of the TOC the reader reports.
#include "cd/cd_rip.h"
#include "cddb/cddb_module.h"
#include "cddb/local_disc_db.h"
#include "core/disc.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "local_disc_entry.h"
#include "profile/profile_file.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace korvala::tools {
namespace {

// The test takes this count as the index of its virtual drive, so physical drives must come first
// in the numbering.
int PhysicalDriveCount() {
    const auto list = drives::ListDrives();
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& d) {
        return d.kind == drives::DriveKind::Physical;
    }));
}

std::string EntryText(const TCddbMatch& match) {
    // The reply must end in a zero byte, because the return statement builds the string from a
    // bare pointer.
    std::vector<char> buffer(kCddbReplySize);
    EXPECT_EQ(ReadLocalEntry(&match, buffer.data(), buffer.size()), kCddbSuccess);
    return buffer.data();
}

TEST(LocalDiscEntry, LookupOfTheReadersTocFindsTheEntry) {
    for (const int dataTrackFrames : {0, 40}) {
        SCOPED_TRACE(dataTrackFrames);
        test::TempHome home;
        ResetCddbModule();
        const std::string ini = LocalDatabasePath();
        profile::ProfileFile other;
        // An unrelated entry goes in first, to show that writing the disc's own entry keeps it.
        other.Set("1234", "numtracks", "1");
        ASSERT_TRUE(other.Save(ini));

        DiscOptions options;
        options.dataTrackFrames = dataTrackFrames;
        const DiscImage image =
            AddVirtualDisc(home.path().toStdString() + "/d.cue", {300, 4512, 201}, options);
        LocalDiscEntry entry;
        entry.artist = "Korvala";
        entry.album = "D\xC3\xA9mo \xE2\x82\xAC"; // "Démo €": é is Latin-1, the euro sign is not
        entry.year = "2024";
        // Two titles for three audio tracks: the third must come out as "Track 3".
        entry.titles = {"One", "Two"};
        WriteLocalDiscEntry(ini, image, entry);

        test::RecordingDialogs dialogs;
        TCDRip rip(dialogs);
        TOC read{};
        ASSERT_EQ(rip.ReadToc(PhysicalDriveCount(), read, TocAddressForm::Msf),
                  static_cast<int>(kCdReadOk));
        const TOC made = MsfToc(image);
        // Compares the whole structure, so unused parts must match too. The zeroing at the
        // declaration gives a known value to whatever ReadToc leaves alone.
        EXPECT_EQ(std::memcmp(&read, &made, sizeof(TOC)), 0);

        TCddbMatchList list;
        ASSERT_EQ(FindLocalDisc(Disc::FromToc(read, TocAddressForm::Msf).CddbInfo(), &list),
                  kCddbSuccess);
        const std::string text = EntryText(list.Matches[0]);
        // The two UTF-8 bytes of é become the single byte E9, and the euro sign becomes one
        // question mark.
        EXPECT_NE(text.find("DTITLE=Korvala / D\xE9mo ?\r\nDYEAR=2024\r\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("TTITLE0=One\r\nTTITLE1=Two\r\nTTITLE2=Track 3\r\n"), std::string::npos)
            << text;
        EXPECT_EQ(text.find("TTITLE3"), std::string::npos) << "the data track has no title";
        // The key was saved in lower case, so this also relies on a lookup that ignores case.
        EXPECT_EQ(profile::ProfileFile::Load(ini).GetInt("1234", "NUMTRACKS", 0), 1);
    }
}

} // namespace
} // namespace korvala::tools
