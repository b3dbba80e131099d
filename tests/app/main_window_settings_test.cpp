// The two settings pages of the main window, offscreen: loading at start-up, Apply and Default
// across a restart, the method rules, the filtered boxes, the range check and the folder choosers.
#include "app/cover_controls.h"
#include "app/main_window.h"
#include "disc_image.h"
#include "encode/encoder_setup.h"
#include "encode/lame_enc.h"
#include "files/atomic_file.h"
#include "recording_dialogs.h"
#include "registry/registry_key.h"
#include "settings/exact_options.h"
#include "settings/open_dir_dialog.h"
#include "settings/read_offsets.h"
#include "settings/settings_store.h"
#include "temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::RecordingDialogs;

// Each test drives a real main window through its child widgets, found by object name, and
// compares what the boxes show, what the settings file holds and what a job's encoder would be
// given. gtest builds the fixture anew for each test, so each starts from its own temporary home
// and an empty list of recorded messages. A restart is played by letting one window go out of
// scope and opening a second over the same home, which is why those tests put the first window in
// an inner block. Apply, Default and start-up are checked for what they store as well as for what
// they show.
class SettingsPageTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmMain> OpenWindow() {
        auto window = std::make_unique<TfrmMain>(dialogs);
        // No drive is no concern of these tests.
        std::erase_if(dialogs.messages, [](const RecordingDialogs::Message& m) {
            // Matched by its exact text, so any other start-up message stays in the list and tests
            // can still count or forbid messages.
            return m.text == "Can't Find Any CDROM Device";
        });
        return window;
    }

    // The search goes through all descendants, so a widget is found on whichever tab it sits. A
    // missing name is recorded as a failure with EXPECT, because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    template <typename T> static T* Child(const TfrmMain& window, const char* name) {
        T* widget = window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QComboBox* Box(const TfrmMain& w, const char* name) { return Child<QComboBox>(w, name); }
    static QLineEdit* Edit(const TfrmMain& w, const char* name) {
        return Child<QLineEdit>(w, name);
    }
    static void Click(const TfrmMain& window, const char* name) {
        // click() does nothing on a disabled button, so a click that should work also relies on
        // the button being enabled.
        Child<QPushButton>(window, name)->click();
    }
    // As the user picks an item.
    static void Pick(const TfrmMain& window, const char* name, int index) {
        QComboBox* box = Box(window, name);
        box->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by
        // hand, after the index is set so that the slots see the new one.
        emit box->activated(index);
    }

    // The record a job's encoder encodes with: configured afresh from the window's requests,
    // which rip and convert alike.
    static BE_CONFIG JobRecord(const TfrmMain& window) {
        // The request carries the settings in force, not what the boxes show: a method picked
        // without Apply still gives a record with bEnableVBR 0.
        const EncoderSettings mp3 = window.ExtractRequestFromWindow().mp3;
        EXPECT_TRUE(window.ConvertRequestFromWindow().mp3 == mp3);
        TLameEnc encoder;
        EXPECT_TRUE(encoder.IsLoaded());
        ConfigureEncoder(mp3, encoder);
        return encoder.config();
    }

    // Opens the key anew on each call, so the answer comes from the settings file and not from the
    // window's memory. An absent value is nullopt and passes; only a failed read fails the test.
    std::optional<int32_t> StoredInt(const char* name) const {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        std::optional<int32_t> value;
        EXPECT_TRUE(key.ReadInteger(name, value)) << key.LastError();
        return value;
    }
    std::optional<std::string> StoredText(const char* name) const {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        std::optional<std::string> value;
        EXPECT_TRUE(key.ReadString(name, value)) << key.LastError();
        return value;
    }

    // The texts in the order they were shown; comparing the whole vector checks wording, order and
    // count at once.
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& m : dialogs.messages)
            texts.push_back(m.text);
        return texts;
    }

    // The windows are locals of the test bodies, so they are destroyed before the dialogs and the
    // home they were opened with.
    test::TempHome home;
    RecordingDialogs dialogs;
};

TEST_F(SettingsPageTest, FirstStartShowsTheDefaultsAndTheMusicFolder) {
    auto window = OpenWindow();
    EXPECT_FALSE(window->StartupFailed());
    EXPECT_TRUE(dialogs.messages.empty());
    // The first start gives both folders a closing slash, while the Default button later puts the
    // folder in without one.
    EXPECT_EQ(Edit(*window, "edtMp3Path")->text(), home.path() + "/");
    EXPECT_EQ(Edit(*window, "edtWavPath")->text(), home.path() + "/");
    EXPECT_EQ(Box(*window, "cbSample")->currentIndex(), 1);
    // The method starts at 0, which uses no VBR, so its maximum bitrate has no say.
    EXPECT_FALSE(Box(*window, "cbMaxBitrate")->isEnabled());
    EXPECT_EQ(Edit(*window, "edtServer")->text(), "gnudb.gnudb.org");
    EXPECT_EQ(Edit(*window, "edtEMail")->text(), "") << "the default is only stored";
    // The address is already in the file although its box is empty, so box and store differ here
    // on purpose.
    EXPECT_EQ(StoredText("EMail"), DefaultUserEmail().toStdString());
}

TEST_F(SettingsPageTest, AppliedPagesComeBackAfterARestart) {
    {
        auto window = OpenWindow();
        Pick(*window, "cbSample", 2);
        Pick(*window, "cbChannel", 3);
        Pick(*window, "cbBitrate", 10);
        Pick(*window, "cbEncodeMethod", 3);
        Pick(*window, "cbMaxBitrate", 11);
        Pick(*window, "cbVBRQuality", 6);
        Pick(*window, "cbPreset", 4);
        Child<QCheckBox>(*window, "chbPrivate")->setChecked(true);
        Child<QCheckBox>(*window, "chbStrictISO")->setChecked(true);
        Child<QRadioButton>(*window, "rbWave")->setChecked(true);
        Child<QCheckBox>(*window, "chbSecureReading")->setChecked(false);
        Child<QCheckBox>(*window, "chbAccurateRip")->setChecked(false);
        // One answer for each chooser in the order of the clicks: the first goes to the MP3
        // folder, the second to the WAV folder.
        dialogs.folderAnswers = {"/srv/out mp3", "/srv/out wav"};
        Click(*window, "btnSelectMp3Path");
        Click(*window, "btnSelectWavPath");
        // The store still holds what start-up wrote, although the box has the new folder by now.
        EXPECT_EQ(StoredText("Mp3Path"), home.path().toStdString() + "/")
            << "a chosen folder waits for Apply";
        EXPECT_TRUE(window->CDRip()->SecureReading()) << "the reading group waits for Apply";
        Click(*window, "btnOKSetting");
        EXPECT_FALSE(window->CDRip()->SecureReading());

        // The CDDB page has its own Apply button, so its values are typed and stored apart from
        // the encoding page's.
        Edit(*window, "edtServer")->setText("cddb.example.org");
        Edit(*window, "edtPort")->setText("8080");
        Edit(*window, "edtEMail")->setText("me@example.org");
        Child<QCheckBox>(*window, "chbUseID3v1")->setChecked(false);
        Click(*window, "btnCDDBApply");
        EXPECT_EQ(Texts(), (std::vector<QString>{"Encode Parameter Setup OK!",
                                                 "Set CDDB & ID3 Parameter OK!"}));
        // Neither chooser was given a starting folder, even though both boxes held a path.
        EXPECT_EQ(dialogs.folderStarts, (std::vector<QString>{"", ""}));
    }
    // Drops the two success messages, so the next check sees only what the second start has to
    // say.
    dialogs.messages.clear();
    auto again = OpenWindow();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Box(*again, "cbSample")->currentIndex(), 2);
    EXPECT_EQ(Box(*again, "cbChannel")->currentIndex(), 3);
    EXPECT_EQ(Box(*again, "cbBitrate")->currentIndex(), 10);
    EXPECT_EQ(Box(*again, "cbEncodeMethod")->currentIndex(), 3);
    EXPECT_EQ(Box(*again, "cbMaxBitrate")->currentIndex(), 11);
    EXPECT_EQ(Box(*again, "cbVBRQuality")->currentIndex(), 6);
    EXPECT_TRUE(Box(*again, "cbMaxBitrate")->isEnabled());
    EXPECT_FALSE(Edit(*again, "edtAverageBitrate")->isEnabled());
    EXPECT_EQ(Box(*again, "cbPreset")->currentIndex(), 4);
    EXPECT_TRUE(Child<QCheckBox>(*again, "chbPrivate")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*again, "chbStrictISO")->isChecked());
    // A box left alone comes back unticked, which shows that the ticked flags beside it were not
    // stored under the wrong name.
    EXPECT_FALSE(Child<QCheckBox>(*again, "chbCopyright")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(*again, "rbWave")->isChecked());
    EXPECT_EQ(Edit(*again, "edtMp3Path")->text(), "/srv/out mp3");
    EXPECT_EQ(Edit(*again, "edtWavPath")->text(), "/srv/out wav");
    EXPECT_EQ(Edit(*again, "edtServer")->text(), "cddb.example.org");
    EXPECT_EQ(Edit(*again, "edtPort")->text(), "8080");
    EXPECT_EQ(Edit(*again, "edtEMail")->text(), "me@example.org");
    EXPECT_FALSE(Child<QCheckBox>(*again, "chbUseID3v1")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*again, "chbSecureReading")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*again, "chbAccurateRip")->isChecked());
    EXPECT_FALSE(again->CDRip()->SecureReading());

    // No Apply is pressed in the second window, so this record comes from loading alone. The list
    // positions turn into encoder values: sample 2 is 48000, channel 3 is mono, bitrate 10 is 192,
    // maximum 11 is 224 and preset 4 is 4000.
    const BE_CONFIG config = JobRecord(*again);
    EXPECT_EQ(config.dwSampleRate, 48000u);
    EXPECT_EQ(config.nMode, BE_MODE_MONO);
    EXPECT_EQ(config.dwBitrate, 192u);
    EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_NEW);
    EXPECT_EQ(config.bEnableVBR, 1);
    EXPECT_EQ(config.dwMaxBitrate, 224u);
    EXPECT_EQ(config.nVBRQuality, 6);
    EXPECT_EQ(config.nPreset, 4000);
    EXPECT_EQ(config.bPrivate, 1);
    EXPECT_EQ(config.bStrictIso, 1);
}

TEST_F(SettingsPageTest, DefaultButtonsResetThePagesAndSaySo) {
    auto window = OpenWindow();
    // Method 4 is the one that uses the average bitrate, so the 64000 typed next is accepted and
    // stored by Apply.
    Pick(*window, "cbEncodeMethod", 4);
    Edit(*window, "edtAverageBitrate")->setText("64000");
    Pick(*window, "cbBitrate", 2);
    Child<QCheckBox>(*window, "chbCopyright")->setChecked(true);
    Child<QCheckBox>(*window, "chbSecureReading")->setChecked(false);
    Click(*window, "btnOKSetting");
    // Secure reading must really be off at this point, or finding it on after Default would prove
    // nothing.
    ASSERT_FALSE(window->CDRip()->SecureReading());
    // These two edits are never applied; Default has to replace what is in the boxes, not only
    // what is stored.
    Edit(*window, "edtServer")->setText("x");
    Child<QCheckBox>(*window, "chbUseCDPlayerIni")->setChecked(false);
    dialogs.messages.clear();

    Click(*window, "btnDefaultSetting");
    Click(*window, "btnCDDBDefault");
    EXPECT_EQ(Texts(), (std::vector<QString>{"Set Default Encoding Parameters OK!",
                                             "Set CDDB & ID3 Default Parameter OK!"}));
    EXPECT_EQ(Box(*window, "cbBitrate")->currentIndex(), 8);
    EXPECT_EQ(Box(*window, "cbEncodeMethod")->currentIndex(), 0);
    EXPECT_FALSE(Edit(*window, "edtAverageBitrate")->isEnabled());
    // Default leaves the average bitrate alone, in the box and in the store. It turns the method
    // back to 0, so the 64000 is kept but unused.
    EXPECT_EQ(Edit(*window, "edtAverageBitrate")->text(), "64000");
    EXPECT_FALSE(Child<QCheckBox>(*window, "chbCopyright")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*window, "chbSecureReading")->isChecked());
    EXPECT_TRUE(window->CDRip()->SecureReading());
    EXPECT_EQ(Edit(*window, "edtMp3Path")->text(), home.path());
    EXPECT_EQ(StoredText("Mp3Path"), home.path().toStdString());
    EXPECT_EQ(StoredInt("ABRBitrate"), 64000);
    EXPECT_EQ(Edit(*window, "edtServer")->text(), "gnudb.gnudb.org");
    // Unlike the first start, Default does put the address into its box.
    EXPECT_EQ(Edit(*window, "edtEMail")->text(), DefaultUserEmail());
    EXPECT_TRUE(Child<QCheckBox>(*window, "chbUseCDPlayerIni")->isChecked());
    EXPECT_EQ(JobRecord(*window).bEnableVBR, 0);
    // Bitrate position 8 is 128 for the encoder, and the record shows that Default takes effect
    // without Apply.
    EXPECT_EQ(JobRecord(*window).dwBitrate, 128u);
}

// flac is stored as a third value beside mp3 (0) and wave (1), its level with it; Default
// brings back mp3 and level 5.
TEST_F(SettingsPageTest, FlacAndItsLevelAreStoredAndComeBack) {
    {
        auto window = OpenWindow();
        EXPECT_EQ(Box(*window, "cbFlacLevel")->currentIndex(), 5);
        Child<QRadioButton>(*window, "rbFlac")->setChecked(true);
        Pick(*window, "cbFlacLevel", 8);
        Click(*window, "btnOKSetting");
        EXPECT_EQ(StoredInt("OutputFormat"), 2);
        EXPECT_EQ(StoredInt("FlacLevel"), 8);
    }
    auto again = OpenWindow();
    EXPECT_TRUE(Child<QRadioButton>(*again, "rbFlac")->isChecked());
    // The format buttons exclude each other, so the stored 2 must also clear the mp3 button that
    // is the default.
    EXPECT_FALSE(Child<QRadioButton>(*again, "rbMp3")->isChecked());
    EXPECT_EQ(Box(*again, "cbFlacLevel")->currentIndex(), 8);
    Click(*again, "btnDefaultSetting");
    EXPECT_TRUE(Child<QRadioButton>(*again, "rbMp3")->isChecked());
    EXPECT_EQ(Box(*again, "cbFlacLevel")->currentIndex(), 5);
    // Default writes to the store itself; no Apply follows it.
    EXPECT_EQ(StoredInt("OutputFormat"), 0);
    EXPECT_EQ(StoredInt("FlacLevel"), 5);
}

// The cover picture typed on the CDDB page is stored and comes back; the rip takes it first, then
// a cover file beside the disc image, then the fetched one, and a damaged one is named in a
// warning and left out.
TEST_F(SettingsPageTest, TheCoverPictureIsStoredAndChosenInOrder) {
    const QString folder = QDir::tempPath() + QStringLiteral("/korvala-cover-test");
    QDir().mkpath(folder);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder + "/mine.png"));
    // One picture saved in two formats gives two different byte strings, so the bytes returned
    // tell which file was taken.
    ASSERT_TRUE(picture.save(folder + "/cover.jpg"));
    QFile bad(folder + "/bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Starts with the two bytes that open a JPEG but holds no image after them, so a look at the
    // beginning alone would accept it.
    bad.write("\xff\xd8 no more");
    bad.close();
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        auto window = OpenWindow();
        QLineEdit* path = Edit(*window, "edtCoverPath");
        path->setText(folder + "/mine.png");
        // setText does not send editingFinished, so it is sent by hand. No Apply is clicked in
        // this block, so this signal is what gets the path stored.
        emit path->editingFinished();
    }
    auto window = OpenWindow();
    EXPECT_EQ(Edit(*window, "edtCoverPath")->text(), folder + "/mine.png");
    const QString image = folder + "/disc.cue";
    // The text "fetched" is no picture, yet no warning may come of it: the typed file wins before
    // the fetched cover matters.
    EXPECT_EQ(WindowCover(*window, image, "fetched", dialogs), bytes(folder + "/mine.png"));
    Edit(*window, "edtCoverPath")->clear();
    EXPECT_EQ(WindowCover(*window, image, "fetched", dialogs), bytes(folder + "/cover.jpg"));
    const QByteArray fetched = bytes(folder + "/mine.png");
    // With no disc image there is no folder to look in, so cover.jpg is passed over and the
    // fetched bytes come back unchanged.
    EXPECT_EQ(WindowCover(*window, QString(), fetched, dialogs), fetched);
    EXPECT_TRUE(dialogs.messages.empty());
    Edit(*window, "edtCoverPath")->setText(folder + "/bad.jpg");
    // A damaged typed picture gives no cover at all: neither cover.jpg beside the image nor the
    // fetched bytes step in, though both are there.
    EXPECT_TRUE(WindowCover(*window, image, fetched, dialogs).isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The cover picture " + folder +
                  "/bad.jpg is left out: the picture is not a whole JPEG or PNG image");
    QDir(folder).removeRecursively();
}

// opus is the fourth stored value, its bitrate kept beside it; Default brings back mp3 and 160.
TEST_F(SettingsPageTest, OpusAndItsBitrateAreStoredAndComeBack) {
    {
        auto window = OpenWindow();
        auto* bitrate = Child<QSpinBox>(*window, "sbOpusBitrate");
        EXPECT_EQ(bitrate->value(), 160);
        EXPECT_EQ(bitrate->minimum(), 64);
        EXPECT_EQ(bitrate->maximum(), 256);
        EXPECT_EQ(Child<QLabel>(*window, "lblOpusBitrate")->buddy(), bitrate);
        Child<QRadioButton>(*window, "rbOpus")->setChecked(true);
        EXPECT_FALSE(Child<QRadioButton>(*window, "rbMp3")->isChecked());
        // 96 lies inside the 64 to 256 range; a spin box would pull a value outside it to the
        // nearest end, and the stored number would then differ.
        bitrate->setValue(96);
        Click(*window, "btnOKSetting");
        EXPECT_EQ(StoredInt("OutputFormat"), 3);
        EXPECT_EQ(StoredInt("OpusBitrate"), 96);
    }
    auto again = OpenWindow();
    EXPECT_TRUE(Child<QRadioButton>(*again, "rbOpus")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(*again, "rbFlac")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(*again, "sbOpusBitrate")->value(), 96);
    Click(*again, "btnDefaultSetting");
    EXPECT_TRUE(Child<QRadioButton>(*again, "rbMp3")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(*again, "rbOpus")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(*again, "sbOpusBitrate")->value(), 160);
    EXPECT_EQ(StoredInt("OpusBitrate"), 160);
}

// Test and copy and de-emphasis sit in the Reading group, are kept apart from the page's values
// when Apply is pressed, come back after a restart, and Default turns them off.
TEST_F(SettingsPageTest, TestAndCopyAndDeEmphasisAreStoredAndComeBack) {
    {
        auto window = OpenWindow();
        for (const char* name : {"chbTestAndCopy", "chbDeEmphasis"}) {
            QCheckBox* box = Child<QCheckBox>(*window, name);
            // Child has already reported a missing box; this ASSERT ends the test before the
            // pointer is used.
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isChecked()) << name;
            EXPECT_EQ(box->parentWidget()->objectName(), "gbReading");
            EXPECT_FALSE(box->accessibleName().isEmpty());
        }
        Child<QCheckBox>(*window, "chbTestAndCopy")->setChecked(true);
        EXPECT_FALSE(StoredExactOptions()->testAndCopy); // not before Apply
        Click(*window, "btnOKSetting");
        // The first member is test and copy, the second de-emphasis, so {true, false} is the one
        // box ticked above.
        EXPECT_EQ(StoredExactOptions(), (ExactOptions{true, false}));
    }
    auto again = OpenWindow();
    EXPECT_TRUE(Child<QCheckBox>(*again, "chbTestAndCopy")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*again, "chbDeEmphasis")->isChecked());
    // The loaded option reaches the rip request without another Apply.
    EXPECT_TRUE(again->ExtractRequestFromWindow().testAndCopy);
    Child<QCheckBox>(*again, "chbDeEmphasis")->setChecked(true);
    Click(*again, "btnOKSetting");
    // Applying the second option keeps the first, which was ticked by loading and not by hand.
    EXPECT_EQ(StoredExactOptions(), (ExactOptions{true, true}));
    EXPECT_TRUE(again->ExtractRequestFromWindow().deEmphasis);
    Click(*again, "btnDefaultSetting");
    EXPECT_FALSE(Child<QCheckBox>(*again, "chbTestAndCopy")->isChecked());
    EXPECT_EQ(StoredExactOptions(), ExactOptions{});
    EXPECT_FALSE(again->ExtractRequestFromWindow().testAndCopy);
}

// Methods 1 and 2 open the maximum bitrate and quality lists, 4 opens only the average bitrate
// box, and 0 closes all three.
TEST_F(SettingsPageTest, PickingAMethodSetsTheEnableRules) {
    auto window = OpenWindow();
    QComboBox* max = Box(*window, "cbMaxBitrate");
    QComboBox* quality = Box(*window, "cbVBRQuality");
    QLineEdit* abr = Edit(*window, "edtAverageBitrate");
    Pick(*window, "cbEncodeMethod", 1);
    EXPECT_TRUE(max->isEnabled() && quality->isEnabled());
    EXPECT_FALSE(abr->isEnabled());
    // Set without the activated signal and away from 13, so the next pick has something to put
    // back.
    max->setCurrentIndex(3);
    Pick(*window, "cbEncodeMethod", 2);
    EXPECT_EQ(max->currentIndex(), 13) << "every VBR pick goes back to 320kbps";
    quality->setCurrentIndex(5);
    Pick(*window, "cbEncodeMethod", 4);
    EXPECT_FALSE(max->isEnabled() || quality->isEnabled());
    EXPECT_TRUE(abr->isEnabled());
    Pick(*window, "cbEncodeMethod", 0);
    EXPECT_FALSE(max->isEnabled() || quality->isEnabled() || abr->isEnabled());
    EXPECT_EQ(quality->currentIndex(), 5) << "disabled lists keep their selection";
    EXPECT_EQ(JobRecord(*window).bEnableVBR, 0) << "nothing reaches the encoder";
}

TEST_F(SettingsPageTest, OnlyDigitsGetIntoTheTwoNumberBoxes) {
    auto window = OpenWindow();
    for (const char* name : {"edtAverageBitrate", "edtPort"}) {
        QLineEdit* box = Edit(*window, name);
        // The average bitrate box starts disabled under method 0 and would take no keys.
        box->setEnabled(true);
        box->setText("12");
        box->setCursorPosition(2);
        // Of the five keys only the 3 gets in, after the 12 already there.
        QTest::keyClicks(box, "a-3 x");
        EXPECT_EQ(box->text(), "123") << name;
        // The filter must still let editing keys through, not digits alone.
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "12") << name;
        QApplication::clipboard()->setText("4,5x6");
        // A paste is filtered and not refused whole: "4,5x6" leaves 456, which joins 12 to make
        // 12456.
        box->paste();
        EXPECT_EQ(box->text(), "12456") << name;
        QTest::keyClick(box, Qt::Key_Z);
        EXPECT_EQ(box->text(), "12456") << name;
    }
}

TEST_F(SettingsPageTest, LeavingTheAverageBitrateBoxChecksItsRange) {
    auto window = OpenWindow();
    // Focus moves for real only in a shown, active window, and the range check hangs on the focus
    // leaving the box.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A widget on a hidden tab cannot take the focus, so the page with the box is brought up
    // first.
    Child<QTabWidget>(*window, "pcMain")->setCurrentIndex(2);
    // Enables the average bitrate box; a disabled one would refuse the focus.
    Pick(*window, "cbEncodeMethod", 4);
    QLineEdit* abr = Edit(*window, "edtAverageBitrate");
    QComboBox* other = Box(*window, "cbPreset");

    struct Case {
        const char* text;
        const char* message; // empty: passes
        bool error;
    };
    const char* range = "Average Bit Rate must be between 32000kbps and 320000kbps";
    // Both limits pass and one step beyond either fails. An empty box gets a milder message, and a
    // number too long for 32 bits gets the same range message as 31999.
    for (const Case& c :
         {Case{"32000", "", false}, Case{"320000", "", false}, Case{"31999", range, true},
          Case{"320001", range, true}, Case{"", "Enter a valid Average Bit Rate!", false},
          Case{"123456789012", range, true}, Case{"0", range, true}}) {
        SCOPED_TRACE(c.text);
        dialogs.messages.clear();
        abr->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(abr->hasFocus());
        abr->setText(c.text);
        other->setFocus(Qt::TabFocusReason);
        // Runs what the focus change has posted, so that a message or a return of the focus is
        // seen before the checks.
        QApplication::processEvents();
        if (*c.message == '\0') {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_TRUE(other->hasFocus());
            continue;
        }
        // Exactly one message: sending the focus back must not set off the check again.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].kind,
                  c.error ? RecordingDialogs::Kind::Error : RecordingDialogs::Kind::Information);
        EXPECT_TRUE(abr->hasFocus()) << "the focus goes back into the box";
    }
    EXPECT_EQ(JobRecord(*window).dwVbrAbr_bps, 0u) << "the check applies nothing";
    // The average bitrate has no stored default, so it is absent until an Apply writes it.
    EXPECT_EQ(StoredInt("ABRBitrate"), std::nullopt);
}

TEST_F(SettingsPageTest, AFolderChooserCancelledLeavesTheBox) {
    auto window = OpenWindow();
    QLineEdit* mp3 = Edit(*window, "edtMp3Path");
    const QString before = mp3->text();
    // No folder answer is queued, which counts as the user cancelling.
    Click(*window, "btnSelectMp3Path");
    EXPECT_EQ(mp3->text(), before);
    dialogs.folderAnswers = {"/"};
    Click(*window, "btnSelectWavPath");
    // The root folder stays a single slash.
    EXPECT_EQ(Edit(*window, "edtWavPath")->text(), "/");
    EXPECT_TRUE(window->findChildren<TOpenDirDialog*>().isEmpty())
        << "the chooser lives for one click";
}

// An average bitrate Apply cannot use is refused before anything is stored or reaches the
// encoder; one outside its range would stop the next start, so it is refused too.
TEST_F(SettingsPageTest, AnAverageBitrateApplyCannotUseStoresNothing) {
    auto window = OpenWindow();
    // Taken before the edits, so the later comparison holds whatever value start-up stored.
    const std::optional<int32_t> storedBitrate = StoredInt("Bitrate");
    Pick(*window, "cbEncodeMethod", 4);
    // A second, valid change on the same page: had Apply stored values before checking the average
    // bitrate, this one would show up in the file.
    Pick(*window, "cbBitrate", 2);
    const char* range = "Average Bit Rate must be between 32000kbps and 320000kbps";
    // Text that makes no 32-bit number gets a conversion message; 31999 and 320001 convert and
    // then fail the range. Leaving the box words the first two differently.
    for (const auto& [text, message] :
         {std::pair{"123456789012", "'123456789012' is out of range for a 32-bit integer"},
          std::pair{"", "'' is not a valid integer value"}, std::pair{"31999", range},
          std::pair{"320001", range}}) {
        SCOPED_TRACE(text);
        dialogs.messages.clear();
        Edit(*window, "edtAverageBitrate")->setText(text);
        Click(*window, "btnOKSetting");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
        EXPECT_EQ(dialogs.messages[0].text, message);
        EXPECT_EQ(StoredInt("EncodeMethod"), 0);
        EXPECT_EQ(StoredInt("Bitrate"), storedBitrate);
        EXPECT_EQ(StoredInt("ABRBitrate"), std::nullopt);
        EXPECT_EQ(JobRecord(*window).bEnableVBR, 0);
        EXPECT_EQ(JobRecord(*window).dwVbrAbr_bps, 0u);
    }
    dialogs.messages.clear();
    // After four refusals the same window still accepts a good value.
    Edit(*window, "edtAverageBitrate")->setText("96000");
    Click(*window, "btnOKSetting");
    EXPECT_EQ(Texts(), (std::vector<QString>{"Encode Parameter Setup OK!"}));
    EXPECT_EQ(StoredInt("ABRBitrate"), 96000);
    EXPECT_EQ(JobRecord(*window).dwVbrAbr_bps, 96000u);
    EXPECT_EQ(JobRecord(*window).nVbrMethod, BE_VBR_METHOD_ABR);
}

TEST_F(SettingsPageTest, AnEmptyPortIsRefusedBeforeTheCddbPageIsStored) {
    auto window = OpenWindow();
    // The server is valid and would be stored if the port were checked too late.
    Edit(*window, "edtServer")->setText("cddb.example.org");
    Edit(*window, "edtPort")->setText("");
    dialogs.messages.clear();
    Click(*window, "btnCDDBApply");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "'' is not a valid integer value");
    EXPECT_EQ(StoredText("Server"), "gnudb.gnudb.org");
    EXPECT_EQ(StoredInt("Port"), 80);
}

// A stored index outside its list is not quietly replaced: start-up stops and names the value,
// and the file stays as it was.
TEST_F(SettingsPageTest, AStoredIndexOutsideItsListEndsTheStartUpNamingIt) {
    // Hex 63 is 99, beyond the end of the bitrate list. The output format 3 is a valid value, so
    // the error has just one thing to name.
    ASSERT_TRUE(files::WriteFileAtomically(
        SettingsFilePath(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n"
                            "\"Bitrate\"=dword:00000063\n\"OutputFormat\"=dword:00000003\n"));
    auto window = OpenWindow();
    ASSERT_TRUE(window->StartupFailed());
    EXPECT_TRUE(window->StartupError().contains("\"Bitrate\" is 99"))
        << window->StartupError().toStdString();
    // A normal start fills in defaults for absent values; a refused one must not write even those.
    EXPECT_EQ(StoredInt("Samples"), std::nullopt) << "nothing written";
}

TEST_F(SettingsPageTest, AStoreThatCannotBeReadEndsTheStartUpWithItsError) {
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n"
                             "\"Samples\"=dword:00000002\n\"Channel\"=\"stereo\"\n";
    ASSERT_TRUE(files::WriteFileAtomically(SettingsFilePath(), text));
    auto window = OpenWindow();
    ASSERT_TRUE(window->StartupFailed());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    // The message shown and the error kept by the window are the same text, and it is shown once.
    EXPECT_EQ(dialogs.messages[0].text, window->StartupError());
    EXPECT_TRUE(window->StartupError().contains(QString::fromStdString(SettingsFilePath())));
    EXPECT_TRUE(window->StartupError().contains("line 5"));
    EXPECT_TRUE(window->StartupError().contains("\"Channel\""));
    EXPECT_EQ(Box(*window, "cbDevice")->count(), 0) << "start-up stops there";
    // Samples comes before the bad line and its 2 means 48000, so what was read up to the failure
    // has already been taken over.
    EXPECT_EQ(JobRecord(*window).dwSampleRate, 48000u);
    EXPECT_EQ(StoredInt("Bitrate"), std::nullopt);
}

// The read offset belongs to the drive's model: Apply keeps it for that model and gives it to
// the reader, and the next start shows it again for the same drive.
TEST_F(SettingsPageTest, ReadOffsetIsKeptForTheDrivesModel) {
    // The drive has to exist before the window opens, since start-up picks the current drive.
    tools::AddVirtualDisc(home.path().toStdString() + "/drive.cue", {75});
    // Declared outside the block because the second window is asked about the same drive number.
    int drive = -1;
    {
        auto window = OpenWindow();
        drive = window->CurrentDrive;
        ASSERT_GE(drive, 0);
        QSpinBox* box = Child<QSpinBox>(*window, "spnReadOffset");
        EXPECT_EQ(box->value(), 0);
        EXPECT_EQ(box->minimum(), -2940);
        EXPECT_EQ(box->maximum(), 2940);
        box->setValue(667);
        EXPECT_EQ(window->CDRip()->ReadOffset(drive), 0) << "the offset waits for Apply";
        Click(*window, "btnOKSetting");
        EXPECT_EQ(window->CDRip()->ReadOffset(drive), 667);
        EXPECT_EQ(StoredReadOffset(QString::fromStdString(window->CDRip()->DriveModel(drive))),
                  667);
    }
    EXPECT_EQ(StoredReadOffset("Virtual CD drive.cue"), 667);
    // A virtual drive's model carries its file name, so other.cue counts as a different model;
    // with nothing stored for it the offset is 0.
    EXPECT_EQ(StoredReadOffset("Virtual CD other.cue"), 0) << "another model keeps its own";
    auto again = OpenWindow();
    EXPECT_EQ(Child<QSpinBox>(*again, "spnReadOffset")->value(), 667);
    // The reader gets the offset at start-up, not only the box, so a rip is corrected without
    // another Apply.
    EXPECT_EQ(again->CDRip()->ReadOffset(drive), 667);
}

} // namespace
} // namespace korvala
