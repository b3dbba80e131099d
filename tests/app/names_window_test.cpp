// The window's names beyond a lookup: a disc's CD-Text naming the rows at once (a local entry
// wins), and the naming scheme's box, its example and the request it shapes.
#include "app/main_window.h"
#include "cddb/cddb_module.h"
#include "core/disc.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

// Opens no window of its own: a test first calls InsertDisc, then OpenWindow as often as it needs.
// Windows opened in one test share the same temporary home, which is how a database entry or an
// applied setting reaches the next one.
class NamesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCddbModule();
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    }

    void InsertDisc(const tools::DiscOptions& options) {
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {300, 325, 350},
                                      options);
    }

    // The local database box is set before the drive is chosen or refreshed, because the names are
    // settled when the disc is read. With physical drives present, the virtual one sits right
    // behind them and is activated by hand. Without any it is already the current one, so Refresh
    // is what makes the window read it again under the new setting.
    std::unique_ptr<TfrmMain> OpenWindow(bool useLocal) {
        auto window = std::make_unique<TfrmMain>(dialogs);
        Child<QCheckBox>(*window, "chbUseCDPlayerIni")->setChecked(useLocal);
        if (physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            box->setCurrentIndex(physical);
            emit box->activated(physical);
        } else {
            Child<QPushButton>(*window, "btnRefresh")->click();
        }
        return window;
    }

    template <typename T> static T* Child(const TfrmMain& window, const char* name) {
        T* widget = window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QStringList Captions(const TfrmMain& window) {
        QStringList captions;
        auto* list = Child<QTreeWidget>(window, "lvTrack");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }

    // The second track has neither title nor performer, to show how a gap is filled. Accented
    // letters are given as UTF-8 bytes; the hex escapes end properly because the letters after
    // them, s and r, are not hex digits.
    static tools::DiscOptions CdText() {
        tools::DiscOptions options;
        options.title = "Text Album";
        options.performer = "Various";
        options.trackTitles = {"Opening", "", "Cl\xC3\xB6sing"};
        options.trackPerformers = {"Blur", "", "Bj\xC3\xB6rk"};
        return options;
    }

    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    int physical = 0;
};

TEST_F(NamesWindowTest, CdTextNamesTheRowsAndTagsAtOnceUnlessTheLocalDatabaseKnowsTheDisc) {
    InsertDisc(CdText());
    {
        auto window = OpenWindow(true);
        // The empty second title falls back to the default "Track2" while its neighbours keep
        // their CD-Text names.
        EXPECT_EQ(Captions(*window),
                  QStringList({"Opening", "Track2", QStringLiteral("Cl\u00F6sing")}));
        EXPECT_EQ(Child<QLineEdit>(*window, "edtArtist")->text(), "Various");
        EXPECT_EQ(Child<QLineEdit>(*window, "edtAlbum")->text(), "Text Album");
        // Each track's performer reaches its file's tags.
        auto* list = Child<QTreeWidget>(*window, "lvTrack");
        // Only checked rows enter the request, so with rows 0 and 2 checked, request.tracks[1] is
        // the disc's third track.
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        const ExtractRequest request = window->ExtractRequestFromWindow();
        ASSERT_EQ(request.tracks.size(), 2u);
        EXPECT_EQ(request.tracks[0].tags.fields.Artist, "Blur");
        EXPECT_EQ(request.tracks[1].tags.fields.Artist, QStringLiteral("Bj\u00F6rk"));
        // The disc's performer goes to the album artist, apart from the track's own performer in
        // Artist.
        EXPECT_EQ(request.tracks[1].tags.albumArtist, "Various");
        EXPECT_EQ(request.tracks[1].tags.title, QStringLiteral("Cl\u00F6sing"));
        EXPECT_TRUE(dialogs.messages.empty());

        // The local database's entry for this disc.
        TOC toc{};
        // The section name is derived from the disc's own TOC, so the entry written below matches
        // exactly this disc. Reading and conversion must use the same address form.
        window->CDRip()->ReadToc(window->CurrentDrive, toc, TocAddressForm::Msf);
        const std::string section = Disc::FromToc(toc, TocAddressForm::Msf).LocalDiscSection();
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the next window opens. Binary mode keeps each \r\n as written. Track keys count
        // from 0.
        std::ofstream(LocalDatabasePath(), std::ios::binary)
            << "[" << section
            << "]\r\nEntryType=1\r\nartist=Local Artist\r\ntitle=Local Album\r\nnumtracks=3\r\n"
               "0=Here\r\n1=There\r\n2=Everywhere\r\n";
    }
    {
        auto window = OpenWindow(true);
        EXPECT_EQ(Captions(*window), QStringList({"Here", "There", "Everywhere"}));
        EXPECT_EQ(Child<QLineEdit>(*window, "edtArtist")->text(), "Local Artist");
    }
    {
        // Without the local database the disc's text names it again.
        auto window = OpenWindow(false);
        EXPECT_EQ(Captions(*window).first(), "Opening");
    }
}

// With neither CD-Text nor a local entry, the rows keep their numbered names and the artist stays
// empty, even though the local database is switched on.
TEST_F(NamesWindowTest, ADiscWithoutCdTextKeepsItsDefaultNames) {
    InsertDisc({});
    auto window = OpenWindow(true);
    EXPECT_EQ(Captions(*window), QStringList({"Track1", "Track2", "Track3"}));
    EXPECT_TRUE(Child<QLineEdit>(*window, "edtArtist")->text().isEmpty());
}

TEST_F(NamesWindowTest, TheSchemeShowsALiveExampleAndShapesTheRequest) {
    InsertDisc(CdText());
    auto window = OpenWindow(false);
    auto* scheme = Child<QLineEdit>(*window, "edtNamingScheme");
    auto* example = Child<QLabel>(*window, "lblNamingExample");
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->accessibleName(), "File Names");
    EXPECT_EQ(scheme->text(), "{title}");
    Child<QTreeWidget>(*window, "lvTrack")->topLevelItem(0)->setCheckState(0, Qt::Checked);

    // The default: the caption alone, in the output folder.
    ExtractRequest request = window->ExtractRequestFromWindow();
    ASSERT_EQ(request.tracks.size(), 1u);
    EXPECT_EQ(request.tracks[0].name, "Opening");
    EXPECT_TRUE(request.tracks[0].folder.isEmpty());

    // The CD-Text here carries no year, so one is typed in for {year} to show.
    Child<QLineEdit>(*window, "edtYear")->setText("2001");
    // Slashes in the scheme make folders: the part before the last one becomes the request's
    // folder, the rest the file name. {track:02} pads 1 to "01", and {artist} is the track's
    // performer, Blur, where {albumartist} is Various. The extension appears in the example only,
    // not in the request's name.
    scheme->setText("{albumartist}/{year} - {album}/{track:02} {artist} - {title}");
    EXPECT_EQ(example->text(), "Example: Various/2001 - Text Album/01 Blur - Opening.mp3");
    request = window->ExtractRequestFromWindow();
    ASSERT_EQ(request.tracks.size(), 1u);
    EXPECT_EQ(request.tracks[0].folder, "Various/2001 - Text Album");
    EXPECT_EQ(request.tracks[0].name, "01 Blur - Opening");
    // The scheme shapes the file name alone; the title tag stays the plain caption.
    EXPECT_EQ(request.tracks[0].tags.title, "Opening");

    // Applied, it is the scheme of the next start.
    Child<QPushButton>(*window, "btnOKSetting")->click();
    // The old window is destroyed first, since assigning directly would construct the new one
    // while the old still existed.
    window.reset();
    window = OpenWindow(false);
    EXPECT_EQ(Child<QLineEdit>(*window, "edtNamingScheme")->text(),
              "{albumartist}/{year} - {album}/{track:02} {artist} - {title}");
    // The default button brings the box back to "{title}" even after another scheme was applied.
    Child<QPushButton>(*window, "btnDefaultSetting")->click();
    EXPECT_EQ(Child<QLineEdit>(*window, "edtNamingScheme")->text(), "{title}");
}

} // namespace
} // namespace korvala
