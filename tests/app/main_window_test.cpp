// The main window driven offscreen over virtual drives: device box, track list, Select All,
// Eject/Push and the media notice.
#include "app/main_window.h"
#include "app/track_list.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::RecordingDialogs;

// Physical drives of the machine come first in every list; the tests only add virtual ones.
int PhysicalDriveCount() {
    // Counts by kind instead of by position. Since physical drives come first, the result doubles
    // as the device box index of the first virtual drive, and that is how the tests use it.
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// Fixture shared by the window tests. Each test normally lists its discs with ListDiscs before it
// opens a window, because the window fills its drive box and track list while it is being built.
// The window reports into `dialogs`, which is a member here while the window is a local of the
// test body, so the recorder outlives it. Expected drive positions are written as `physical` plus
// an offset, never as bare numbers, so they hold on machines with real drives too.
class MainWindowTest : public ::testing::Test {
protected:
    // Writes one image per entry of `discs` and lists them as virtual drives, in order.
    void ListDiscs(const std::vector<std::vector<int>>& discs,
                   const tools::DiscOptions& options = {}) {
        // Each inner vector holds track lengths in CD frames, 75 to the second, so {75, 150} is a
        // disc with a one-second and a two-second track. The files are named disc0.cue, disc1.cue
        // and so on, and the box shows that base name, as in "(disc0: Virtual CD)". The DiscImage
        // is kept because tests need its cue path to name a drive to the virtual tray functions.
        for (size_t i = 0; i < discs.size(); ++i) {
            const std::string cue =
                home.path().toStdString() + "/disc" + std::to_string(i) + ".cue";
            images.push_back(tools::AddVirtualDisc(cue, discs[i], options));
        }
    }

    std::unique_ptr<TfrmMain> OpenWindow() { return std::make_unique<TfrmMain>(dialogs); }

    // A window showing the first virtual drive: on a machine with physical drives they come
    // first, so the user's pick of the first virtual one is played out.
    std::unique_ptr<TfrmMain> OpenWindowOnFirstDisc() {
        auto window = OpenWindow();
        // Without physical drives the first virtual one is already selected when the window opens,
        // so there is nothing to pick.
        if (physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            box->setCurrentIndex(physical);
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
            // signal is raised by hand. The index is set first so that a handler reading the box
            // finds the new position.
            emit box->activated(physical);
        }
        return window;
    }

    // Looks a widget up by its object name, so the names in the tests must match those the window
    // gives its widgets. A wrong name or type is recorded as a failure, but the null pointer is
    // still returned: the ASSERT macros can't be used in a function that returns a value.
    template <typename T> static T* Child(const TfrmMain& window, const char* name) {
        T* widget = window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Returns the four cells in header order: caption, track number, time, size. The row must
    // exist, as topLevelItem gives null for an index out of range; tests that depend on a certain
    // number of rows assert Rows first.
    static QStringList Row(const TfrmMain& window, int row) {
        QTreeWidgetItem* item = Child<QTreeWidget>(window, "lvTrack")->topLevelItem(row);
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << item->text(c);
        return cells;
    }

    static int Rows(const TfrmMain& window) {
        return Child<QTreeWidget>(window, "lvTrack")->topLevelItemCount();
    }

    static void Click(const TfrmMain& window, const char* button) {
        Child<QPushButton>(window, button)->click();
    }

    // Media notices arrive as posted events, as they would from the system.
    static void DeliverNotices() { QApplication::processEvents(); }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // drives are therefore counted with the temporary home already in place.
    test::TempHome home;
    RecordingDialogs dialogs;
    std::vector<tools::DiscImage> images;
    // Taken once per test, when the fixture is constructed and before the body lists any disc. It
    // is the box index of the first virtual drive, and physical + 1 is that of the second.
    const int physical = PhysicalDriveCount();
};

// Uses OpenWindow rather than OpenWindowOnFirstDisc because the selection made at start-up is
// itself under test. What the box lists is checked on every machine; the checks after the skip
// need the virtual drive to be the one selected at first.
TEST_F(MainWindowTest, OneDriveShowsItsDiscInTheBoxAndTheList) {
    ListDiscs({{15385, 1, 18000}});
    auto window = OpenWindow();

    auto* box = Child<QComboBox>(*window, "cbDevice");
    ASSERT_EQ(box->count(), physical + 1);
    EXPECT_EQ(box->itemText(physical), "(disc0: Virtual CD)");
    EXPECT_TRUE(dialogs.messages.empty());
    if (physical > 0)
        GTEST_SKIP() << "a physical drive is selected first on this machine";
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(window->CurrentDrive, 0);
    ASSERT_EQ(window->TrackCount, 3);
    ASSERT_EQ(Rows(*window), 3);
    // Time is minutes:seconds:frames. 15385 frames are 205 seconds and 10 frames, hence 03:25:10.
    // Size is frames times 2352 bytes over 1048576: 15385 * 2352 = 36185520 bytes, or 34.51. The
    // one-frame track rounds down to 0.00 but still gets its row.
    EXPECT_EQ(Row(*window, 0), QStringList({"Track1", "1", "03:25:10", "34.51"}));
    EXPECT_EQ(Row(*window, 1), QStringList({"Track2", "2", "00:00:01", "0.00"}));
    EXPECT_EQ(Row(*window, 2), QStringList({"Track3", "3", "04:00:00", "40.37"}));
    // TrackTable counts from 0, so this is the third track. It starts after the 15385 + 1 frames
    // of the two before it.
    EXPECT_EQ(window->TrackTable[2].StartLBA, 15386);
    EXPECT_EQ(window->CountTicked(), 0);
    EXPECT_EQ(window->windowTitle(), "Korvala ");
    // The border is fixed, at the first width; the height is what the pages need, no less.
    EXPECT_EQ(window->width(), 544);
    EXPECT_GE(window->height(), 439);
    // Equal minimum and maximum sizes are what makes the window impossible to resize.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

// Picks the widgets that carry text or take input. Containers such as group boxes are left out,
// since they are meant to lie around other widgets. QAbstractButton covers push buttons, check
// boxes and radio buttons alike.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) != nullptr ||
           qobject_cast<const QLabel*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr;
}

// Shows each page of the window in turn and hands it to `check`.
template <typename Check> void ForEachShownPage(QWidget& window, Check check) {
    // Widgets on a tab page that isn't current report themselves as not visible, so each page must
    // be made current before `check` filters by visibility. The window has to be shown by the
    // caller beforehand for the same reason. A failed ASSERT here leaves this helper only, not the
    // test that called it.
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // Lets pending layout work run, so that `check` measures final geometry and not what the
        // page had before it was shown.
        QApplication::processEvents();
        SCOPED_TRACE(pages->tabText(page).toStdString());
        check(page, *pages->widget(page));
    }
}

// Every page's controls get the room they need, and no two of a group lie over each other: a
// control added to a page later must not squeeze or cover the ones there.
TEST_F(MainWindowTest, NoControlIsSqueezedOrCovered) {
    tools::AddVirtualDisc(home.path().toStdString() + "/disc0.cue", {75});
    auto window = OpenWindow();
    window->show();
    ForEachShownPage(*window, [](int, QWidget& shown) {
        const auto controls = shown.findChildren<QWidget*>();
        for (QWidget* control : controls) {
            // Combo boxes and spin boxes have inner widgets of their own, such as a line edit,
            // which they place themselves and which may be smaller than a free-standing control.
            // Those are skipped; the outer widget is what the page lays out.
            if (!IsControl(control) || !control->isVisible() ||
                control->parentWidget() == nullptr ||
                qobject_cast<QComboBox*>(control->parentWidget()) != nullptr ||
                qobject_cast<QAbstractSpinBox*>(control->parentWidget()) != nullptr)
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_GE(control->height(), control->minimumSizeHint().height());
            for (QWidget* other : controls) {
                // geometry() is relative to the parent, so rectangles can be compared only between
                // widgets that share one. Controls of two different group boxes could otherwise
                // seem to overlap while lying far apart.
                if (other != control && other->parentWidget() == control->parentWidget() &&
                    IsControl(other) && other->isVisible()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << "over " << other->objectName().toStdString();
                }
            }
        }
    });
}

// One good line and three bad ones, each bad for a different reason, must give one warning that
// names the line numbers and reasons together.
TEST_F(MainWindowTest, DriveListLinesThatGiveNoDriveAreReportedOnceInOneMessage) {
    const std::string dir = home.path().toStdString();
    const std::string name = "A rather long name for the image of a disc of mine";
    tools::AddVirtualDisc(dir + "/" + name + ".cue", {75});
    {
        std::ofstream list(drives::VirtualDrivesFile(), std::ios::app);
        // The test creates neither missing.cue nor notes.txt, yet notes.txt is expected to be
        // refused for its type and not for being absent. The last line names the good image again,
        // but with a flip value that isn't a number.
        list << dir << "/missing.cue\n"
             << dir << "/notes.txt\n"
             << dir << "/" << name << ".cue flip=lots\n";
    }
    auto window = OpenWindow();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Warning);
    const QString q = QString::fromStdString(dir);
    EXPECT_EQ(dialogs.messages[0].text,
              "Some lines of " + QString::fromStdString(drives::VirtualDrivesFile()) +
                  " give no drive:\n"
                  "\nLine 2: " +
                  q +
                  "/missing.cue\n    the image file does not exist"
                  "\nLine 3: " +
                  q +
                  "/notes.txt\n    not a disc image (a .cue, .toc or .nrg file)"
                  "\nLine 4: " +
                  q + "/" + QString::fromStdString(name) +
                  ".cue flip=lots\n    \"flip=lots\": flip= takes a percentage from 0 to 100");

    // The good image is a drive, its name shown once and whole.
    auto* box = Child<QComboBox>(*window, "cbDevice");
    ASSERT_EQ(box->count(), physical + 1);
    EXPECT_EQ(box->itemText(physical), "(" + QString::fromStdString(name) + ": Virtual CD)");
    // Refresh goes through the drives again while the bad lines are still in the file, so a report
    // tied to each reading would show up here as a second message.
    Click(*window, "btnRefresh");
    EXPECT_EQ(dialogs.messages.size(), 1u) << "reported at start-up only";
}

TEST_F(MainWindowTest, SizesUseTheUsersDecimalSeparator) {
    ListDiscs({{15385}});
    // The default locale is process-wide. It is German just while the window is built and the list
    // filled, since the text is made at that time, and it is set back before the check so that a
    // failure can't carry it into other tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto window = OpenWindowOnFirstDisc();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Row(*window, 0)[3], "34,51");
}

// Calls the formatter directly with a given locale, so neither a window nor the default locale
// plays a part.
TEST(TrackListSize, TwoDecimalsWithTheLocalesSeparatorAndNoGrouping) {
    struct Case {
        float sizeMB;
        QLocale locale;
        const char* text;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The two long sizes are there for the grouping: with it they would read 1,009.37 in English
    // and 1.009,37 in German. The 0.002 case shows that a tiny size keeps its two decimals and
    // doesn't come out as a bare 0.
    for (const Case& c :
         {Case{34.509201f, english, "34.51"}, Case{0.0022430420f, english, "0.00"},
          Case{40.374756f, german, "40,37"},
          // 100 minutes of audio
          Case{1009.3689f, english, "1009.37"}, Case{1009.3689f, german, "1009,37"}}) {
        EXPECT_EQ(FormatSizeMB(c.sizeMB, c.locale), c.text) << c.text;
    }
}

// No disc is listed here, so without a physical drive the drive list is empty and the window must
// still open.
TEST_F(MainWindowTest, NoDriveReportsOnceAndLeavesEverythingEmpty) {
    if (physical > 0)
        GTEST_SKIP() << "this machine has a physical drive";
    auto window = OpenWindow();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "Can't Find Any CDROM Device");
    EXPECT_EQ(Child<QComboBox>(*window, "cbDevice")->count(), 0);
    EXPECT_EQ(Rows(*window), 0);

    // Refresh, Select All and Eject/Push have nothing to act on and must not fail.
    Click(*window, "btnRefresh");
    // With no rows to tick, Select All must not flip its state: the caption is expected to be
    // unchanged below. The message count stays at 1 as well, so Refresh doesn't repeat the
    // start-up error.
    Click(*window, "btnSelectAll");
    Click(*window, "btnEject");
    EXPECT_EQ(Rows(*window), 0);
    EXPECT_EQ(Child<QPushButton>(*window, "btnSelectAll")->text(), "Select All");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The button follows SelectAllState, not the number of ticked rows. Both clicks are made with the
// rows in a mixed state, where a rule based on the ticks could go either way.
TEST_F(MainWindowTest, SelectAllTogglesFromItsOwnStateNotFromTheTicks) {
    ListDiscs({{75, 75, 75}});
    auto window = OpenWindowOnFirstDisc();
    auto* list = Child<QTreeWidget>(*window, "lvTrack");
    auto* button = Child<QPushButton>(*window, "btnSelectAll");

    list->topLevelItem(1)->setCheckState(0, Qt::Checked); // ticked by hand
    EXPECT_EQ(window->CountTicked(), 1);
    // One of three rows is ticked but the state is still false, so the click ticks the lot.
    Click(*window, "btnSelectAll");
    EXPECT_EQ(window->CountTicked(), 3);
    EXPECT_EQ(button->text(), "Deselect All");
    EXPECT_TRUE(window->SelectAllState);

    // Two of three rows stay ticked while the state is true. The click must clear those two
    // instead of ticking the third again.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Click(*window, "btnSelectAll");
    EXPECT_EQ(window->CountTicked(), 0);
    EXPECT_EQ(button->text(), "Select All");
    EXPECT_FALSE(window->SelectAllState);
}

TEST_F(MainWindowTest, RefreshKeepsSelectAllStateButADriveChangeResetsIt) {
    ListDiscs({{75, 150}, {300, 75, 75}});
    auto window = OpenWindow();
    auto* box = Child<QComboBox>(*window, "cbDevice");
    auto* button = Child<QPushButton>(*window, "btnSelectAll");
    // Reaches the first virtual drive by setting the field and the box and then refreshing,
    // without raising activated. The drive-change path, which resets the Select All state, is thus
    // first taken further down, where it is the thing tested.
    window->CurrentDrive = physical;
    box->setCurrentIndex(physical);
    Click(*window, "btnRefresh");
    ASSERT_EQ(Rows(*window), 2);

    Click(*window, "btnSelectAll");
    ASSERT_EQ(window->CountTicked(), 2);
    // Refresh rebuilds the rows, so the ticks are gone, but SelectAllState and the caption stay.
    // The two can therefore disagree: no row is ticked while the button reads Deselect All.
    Click(*window, "btnRefresh");
    EXPECT_EQ(Rows(*window), 2);
    EXPECT_EQ(window->CountTicked(), 0) << "a fill adds rows unticked";
    EXPECT_EQ(button->text(), "Deselect All");
    EXPECT_TRUE(window->SelectAllState);

    // The user picks the second virtual drive.
    box->setCurrentIndex(physical + 1);
    // This is the change of drive proper. It must move CurrentDrive and the CD control's own
    // selection together, reset the button and refill the list.
    emit box->activated(physical + 1);
    EXPECT_EQ(window->CurrentDrive, physical + 1);
    EXPECT_EQ(window->CDControl()->SelectedDrive(), physical + 1);
    EXPECT_EQ(button->text(), "Select All");
    EXPECT_FALSE(window->SelectAllState);
    ASSERT_EQ(Rows(*window), 3);
    // The second disc's first track: 300 frames are 4 seconds, and 300 * 2352 bytes come to 0.67.
    EXPECT_EQ(Row(*window, 0), QStringList({"Track1", "1", "00:04:00", "0.67"}));
}

// The button moves the tray at once, but the list follows later, when the posted media notice is
// handled. Flag and tray are therefore checked before DeliverNotices, and the rows after it.
TEST_F(MainWindowTest, EjectEmptiesTheListThroughTheMediaNoticeAndPushRefillsIt) {
    ListDiscs({{75, 150}});
    const std::string image = images[0].cue.string();
    auto window = OpenWindowOnFirstDisc();
    ASSERT_EQ(Rows(*window), 2);

    Click(*window, "btnEject");
    EXPECT_TRUE(window->TrayOpen);
    EXPECT_TRUE(drives::VirtualTrayOpen(image));
    DeliverNotices();
    EXPECT_EQ(Rows(*window), 0);
    EXPECT_EQ(window->TrackCount, 0);

    // The same button closes the tray when it is open; TrayOpen tells the two cases apart for the
    // user of the window.
    Click(*window, "btnEject");
    EXPECT_FALSE(window->TrayOpen);
    EXPECT_FALSE(drives::VirtualTrayOpen(image));
    DeliverNotices();
    EXPECT_EQ(Rows(*window), 2);
}

TEST_F(MainWindowTest, AnyTrayChangeRefillsTheSelectedDrivesList) {
    ListDiscs({{75, 150}, {75}});
    auto window = OpenWindowOnFirstDisc();
    auto* list = Child<QTreeWidget>(*window, "lvTrack");
    // Marks the row. Drive 0's disc has two tracks before and after, so the count alone couldn't
    // tell a refill from no refill; the caption going back to Track1 does.
    list->topLevelItem(0)->setText(0, "Renamed");

    // A tray change in the other drive still refills drive 0's list.
    drives::VirtualEject(images[1].cue.string());
    DeliverNotices();
    EXPECT_EQ(Rows(*window), 2);
    EXPECT_EQ(Row(*window, 0)[0], "Track1");
    drives::VirtualLoad(images[1].cue.string());
}

TEST_F(MainWindowTest, RowsAreUntickedCheckableAndOnlyTheCaptionIsEditable) {
    tools::DiscOptions withData;
    // Adds a data track after the two audio tracks, which makes three rows.
    withData.dataTrackFrames = 300;
    ListDiscs({{75, 150}}, withData);
    auto window = OpenWindowOnFirstDisc();
    ASSERT_EQ(Rows(*window), 3) << "a data track gets a row like an audio track";
    QTreeWidgetItem* row = Child<QTreeWidget>(*window, "lvTrack")->topLevelItem(0);
    EXPECT_TRUE(row->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(row->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    // The item flags allow editing, but the view starts no editor by itself on a double click or
    // key press. Both settings matter: without the flag, an editor opened from code would be
    // refused too.
    EXPECT_EQ(Child<QTreeWidget>(*window, "lvTrack")->editTriggers(),
              QAbstractItemView::NoEditTriggers)
        << "editing goes through the caption column only";
}

// An enhanced CD: the data track in the second session, after the gap. The last audio row
// is as long as the image's audio, not up to the data track.
TEST_F(MainWindowTest, AnEnhancedCdsLastAudioRowEndsBeforeTheSessionGap) {
    // dataSession moves the data track into a second session, so its start no longer follows
    // directly on the last audio frame.
    tools::DiscOptions extra;
    extra.dataTrackFrames = 300;
    extra.dataSession = true;
    ListDiscs({{75, 150}}, extra);
    auto window = OpenWindowOnFirstDisc();
    ASSERT_EQ(Rows(*window), 3);
    EXPECT_EQ(Row(*window, 1), QStringList({"Track2", "2", "00:02:00", "0.34"}));
    // The audio ends at 75 + 150 = 225, while the data track starts kSessionGapFrames later.
    // Taking the length as the distance to the next start would add the whole gap to the 150
    // frames, and the time and size shown would grow with it.
    EXPECT_EQ(window->TrackTable[1].Frames, 150);
    EXPECT_EQ(window->TrackTable[2].StartLBA, 225 + kSessionGapFrames);
}

// Opens the window without listing a disc, since captions, defaults and enabled states don't
// depend on a drive. The expected values are the start-up state, before any setting is touched.
TEST_F(MainWindowTest, PagesHoldTheirControlsWithTheirCaptionsAndStates) {
    auto window = OpenWindow();
    auto* pages = Child<QTabWidget>(*window, "pcMain");
    ASSERT_EQ(pages->count(), 5);
    const QStringList titles = {"Extract Tracks", "Wav to Mp3", "Encode Setting", "CDDB && ID3 Tag",
                                "About"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pages->tabText(i), titles[i]);
    EXPECT_EQ(pages->currentIndex(), 0);

    struct Caption {
        const char* name;
        const char* text;
    };
    for (const Caption& c : std::initializer_list<Caption>{{"btnEject", "Eject/Push"},
                                                           {"btnRefresh", "Refresh"},
                                                           {"btnSelectAll", "Select All"},
                                                           {"btnCDDB", "CDDB"},
                                                           {"btnExtract", "Extract"},
                                                           {"btnHelp", "Help"},
                                                           {"btnExit", "Exit"},
                                                           {"btnAddWav", "ADD"},
                                                           {"btnDeleteWav", "Delete"},
                                                           {"btnDeleteAllWav", "Delete All"},
                                                           {"btnConvertWav", "Convert"},
                                                           {"btnDefaultSetting", "Default"},
                                                           {"btnOKSetting", "Apply"},
                                                           {"btnSelectMp3Path", "Select..."},
                                                           {"btnSelectWavPath", "Select..."},
                                                           {"btnCDDBDefault", "Default"},
                                                           {"btnCDDBApply", "Apply"}}) {
        EXPECT_EQ(Child<QPushButton>(*window, c.name)->text(), c.text) << c.name;
    }

    // `current` counts from 0, so 13 of 14 in cbMaxBitrate is the last entry and 0 the first.
    struct Combo {
        const char* name;
        int count;
        int current;
        bool enabled;
    };
    for (const Combo& c : std::initializer_list<Combo>{{"cbSample", 3, 1, true},
                                                       {"cbBitrate", 14, 8, true},
                                                       {"cbChannel", 4, 0, true},
                                                       {"cbEncodeMethod", 5, 0, true},
                                                       {"cbMaxBitrate", 14, 13, false},
                                                       {"cbVBRQuality", 10, 0, false},
                                                       {"cbPreset", 11, 0, true},
                                                       {"cbGenre", 127, 0, true}}) {
        auto* combo = Child<QComboBox>(*window, c.name);
        EXPECT_EQ(combo->count(), c.count) << c.name;
        EXPECT_EQ(combo->currentIndex(), c.current) << c.name;
        EXPECT_EQ(combo->isEnabled(), c.enabled) << c.name;
    }
    // The genre box starts with a blank entry, so a position in it can't be read as a genre
    // number. TagsAreWrittenFromThePageAsItReadsAtTheCall relies on the two being different
    // things.
    EXPECT_EQ(Child<QComboBox>(*window, "cbGenre")->itemText(0), "");
    EXPECT_EQ(Child<QComboBox>(*window, "cbVBRQuality")->itemText(9), "9(low)");
    EXPECT_EQ(Child<QLineEdit>(*window, "edtAverageBitrate")->text(), "176000");
    EXPECT_FALSE(Child<QLineEdit>(*window, "edtAverageBitrate")->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(*window, "edtMp3Path")->isReadOnly());
    EXPECT_EQ(Child<QLineEdit>(*window, "edtCGI")->text(), "/~cddb/cddb.cgi");
    EXPECT_EQ(Child<QLineEdit>(*window, "edtPort")->text(), "80");
    for (const char* ticked : {"chbUseCDPlayerIni", "chbUseID3v1", "chbUseID3v2"})
        EXPECT_TRUE(Child<QAbstractButton>(*window, ticked)->isChecked()) << ticked;
    for (const char* clear : {"chbCopyright", "chbPrivate", "chbOriginal", "chbStrictISO"})
        EXPECT_FALSE(Child<QAbstractButton>(*window, clear)->isChecked()) << clear;
    EXPECT_TRUE(Child<QAbstractButton>(*window, "rbMp3")->isChecked());
    EXPECT_EQ(Child<QGroupBox>(*window, "rgOutputFormat")->title(), "Output Format");

    auto* tracks = Child<QTreeWidget>(*window, "lvTrack");
    // Same order as the cells that Row returns; moving a column means changing both.
    const QStringList trackHeaders = {"Track Name", "Track No.", "Time", "Size(MB)"};
    const QList<int> widths = {150, 60, 60, 90};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(tracks->headerItem()->text(c), trackHeaders[c]);
        EXPECT_EQ(tracks->columnWidth(c), widths[c]);
    }
    auto* wavs = Child<QTreeWidget>(*window, "lvWav");
    EXPECT_EQ(wavs->columnCount(), 6);
    EXPECT_EQ(wavs->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Every caption must show whole in the fixed-size window, whatever page it is on.
TEST_F(MainWindowTest, EveryTextFitsItsControl) {
    auto window = OpenWindow();
    // Nothing counts as visible until the window is shown, and hidden widgets are skipped below,
    // so without this call the page checks would pass without testing anything.
    window->show();
    ForEachShownPage(*window, [](int page, QWidget& shown) {
        for (QWidget* widget : shown.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            const bool hasText = qobject_cast<QLabel*>(widget) ||
                                 qobject_cast<QAbstractButton*>(widget) ||
                                 qobject_cast<QComboBox*>(widget);
            auto* label = qobject_cast<QLabel*>(widget);
            // A label that wraps can be narrower than its text, and a label with a picture has no
            // caption to cut, so neither is measured.
            if (!hasText || (label && label->wordWrap()) || (label && !label->pixmap().isNull()))
                continue;
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                << widget->objectName().toStdString() << " on page " << page;
        }
        // A group box doesn't count as a text widget above, so its title is measured with the
        // box's own font. It must be strictly narrower than the box, because the frame needs some
        // room beside it.
        for (QGroupBox* group : shown.findChildren<QGroupBox*>()) {
            const int titleWidth = group->fontMetrics().horizontalAdvance(group->title());
            EXPECT_LT(titleWidth, group->width()) << group->objectName().toStdString();
        }
    });
    auto* pages = Child<QTabWidget>(*window, "pcMain");
    EXPECT_TRUE(pages->tabBar()->isVisible());
    // Each tab must end inside the window's width; tabs that ran past it would be out of sight or
    // need scrolling.
    QTabBar* bar = pages->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_LE(bar->tabRect(i).right(), window->width()) << "tab " << i;
}

} // namespace
} // namespace korvala

namespace korvala {
namespace {

// A file that can't be opened gives an empty array, the same as an empty file. Two missing files
// would thus compare equal, so callers must check the size as well.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each control must land in its own tag field: distinct values make any swap show.
TEST_F(MainWindowTest, TagsAreWrittenFromThePageAsItReadsAtTheCall) {
    auto window = OpenWindow();
    // Reference values for the comparison: they are typed into the page and also passed straight
    // to the tag writers, and both files must come out byte for byte the same. The artist is
    // Cyrillic so that text outside Latin-1 goes through both ways too.
    TTagFields expected;
    expected.Artist = QString::fromUtf8("Кино");
    expected.Album = "Album";
    expected.Year = "1988";
    expected.Comment = "Comment";
    expected.Composer = "Composer";
    expected.OrigArtist = "Original";
    expected.Copyright = "(c) Someone";
    expected.URL = "http://example.org/";
    expected.EncodedBy = "Encoder";
    auto* genre = Child<QComboBox>(*window, "cbGenre");
    const int rock = genre->findText("Rock");
    // findText gives -1 when there is no such entry, and position 0 is the blank one, so a usable
    // result is above 0.
    ASSERT_GT(rock, 0);
    // 17 is Rock in the ID3v1 genre list. The box is set by its position, `rock`, so equal files
    // show that the window converts one into the other.
    expected.Genre = 17; // the box's position turns into the genre's number

    Child<QLineEdit>(*window, "edtArtist")->setText(expected.Artist);
    Child<QLineEdit>(*window, "edtAlbum")->setText(expected.Album);
    Child<QLineEdit>(*window, "edtYear")->setText(expected.Year);
    Child<QLineEdit>(*window, "edtComment")->setText(expected.Comment);
    Child<QLineEdit>(*window, "edtComposer")->setText(expected.Composer);
    Child<QLineEdit>(*window, "edtOrigArtist")->setText(expected.OrigArtist);
    Child<QLineEdit>(*window, "edtCopyright")->setText(expected.Copyright);
    Child<QLineEdit>(*window, "edtURL")->setText(expected.URL);
    Child<QLineEdit>(*window, "edtEncodeBy")->setText(expected.EncodedBy);
    genre->setCurrentIndex(rock);

    // Both files have the same name in different folders, so anything a writer takes from the file
    // name is equal on both sides.
    const QString fromWindow = home.path() + "/window/Intro.mp3";
    const QString fromFields = home.path() + "/fields/Intro.mp3";
    QDir(home.path()).mkpath("window");
    QDir(home.path()).mkpath("fields");
    // The window's methods take no fields, so the values must come from the controls. Version 2 is
    // written before version 1 for both files, with the same last argument, because a different
    // order or number could change the bytes.
    window->WriteID3v2Tag(fromWindow, 4);
    window->WriteID3v1Tag(fromWindow, 4);
    ASSERT_TRUE(WriteID3v2Tag(fromFields, expected, 4));
    ASSERT_TRUE(WriteID3v1Tag(fromFields, expected, 4));
    // An ID3v1 tag is 128 bytes and an ID3v2 header 10, so a larger file holds both tags with some
    // content. This also rules out that the comparison below passes on two empty results.
    EXPECT_GT(FileBytes(fromWindow).size(), 128 + 10);
    EXPECT_EQ(FileBytes(fromWindow), FileBytes(fromFields));
}

} // namespace
} // namespace korvala
