// Extraction from the window, offscreen: the Extract button, the progress dialog and its
// Skip, Stop and timer.
#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::RecordingDialogs;

int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

template <typename T> T* Child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class ExtractWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {40, 30, 20});
        window = std::make_unique<TfrmMain>(dialogs);
        frmConvert = std::make_unique<TfrmConvert>(dialogs, window.get());
        window->SetProgressDialog(frmConvert.get());
        accuraterip::DatabaseServer server;
        server.host = "127.0.0.1";
        server.port = database.port();
        window->SetAccurateRipServer(server);
        if (const int physical = PhysicalDriveCount(); physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            box->setCurrentIndex(physical);
            emit box->activated(physical);
        }
        out = home.path() + "/out";
        QDir().mkpath(out);
        Child<QLineEdit>(*window, "edtMp3Path")->setText(out);
        Child<QLineEdit>(*window, "edtWavPath")->setText(out);
    }

    void TickAll() {
        auto* list = Child<QTreeWidget>(*window, "lvTrack");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& m : dialogs.messages)
            texts.push_back(m.text);
        return texts;
    }

    test::TempHome home;
    RecordingDialogs dialogs;
    test::LoopbackCddbServer database; // stands in for the AccurateRip server
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TfrmConvert> frmConvert;
    QString out;
};

TEST_F(ExtractWindowTest, NothingTickedShowsTheNoticeAndNoDialog) {
    bool shown = false;
    frmConvert->SetActivation([&] { return shown = true; });
    Child<QPushButton>(*window, "btnExtract")->click();
    EXPECT_EQ(Texts(), std::vector<QString>{"No tracks selected,please seleced some then try"});
    EXPECT_FALSE(shown);
}

TEST_F(ExtractWindowTest, ExtractsTheTickedTracksThroughTheDialog) {
    TickAll();
    Child<QRadioButton>(*window, "rbWave")->setChecked(true);
    Child<QLineEdit>(*window, "edtArtist")->setText("Band");
    Child<QLineEdit>(*window, "edtAlbum")->setText("Live");
    database.Enqueue(test::LoopbackCddbServer::Http("", "404 Not Found"));
    QElapsedTimer clock;
    clock.start();
    Child<QPushButton>(*window, "btnExtract")->click(); // returns when the dialog has closed
    EXPECT_EQ(Texts(), std::vector<QString>{"Complete Success!\n"
                                            "AccurateRip: the disc is not in the database\n"
                                            "Rip log: " +
                                            out + "/Band - Live.log"});
    EXPECT_FALSE(frmConvert->isVisible());
    EXPECT_GE(clock.elapsed(), 100); // closed by the timer
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"Band - Live.log", "Track1.wav", "Track2.wav", "Track3.wav"}));
    EXPECT_EQ(QFileInfo(out + "/Track1.wav").size(), 40 * 2352 + 44);

    // The dialog keeps the last job's labels and bars.
    EXPECT_EQ(Child<QGroupBox>(*frmConvert, "suiGroupBox1")->title(), "Extracting...");
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblTotal")->text(), "3/3");
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblCurrent")->text(), out + "/Track3.wav      ");
    EXPECT_EQ(Child<QProgressBar>(*frmConvert, "pbTotal")->value(), 99); // 33 + 66
    EXPECT_EQ(Child<QProgressBar>(*frmConvert, "pbCurrent")->value(), 20);
    EXPECT_EQ(frmConvert->windowTitle(), "Please wait a while!");
    EXPECT_EQ(frmConvert->size(), QSize(386, 260));

    // The tray is free again.
    EXPECT_TRUE(window->CDControl()->EjectMedia());
    window->CDControl()->LoadMedia();
}

TEST_F(ExtractWindowTest, TheReadingGroupTakesEffectWithApply) {
    TickAll();
    Child<QRadioButton>(*window, "rbWave")->setChecked(true);
    Child<QCheckBox>(*window, "chbSecureReading")->setChecked(false);
    Child<QCheckBox>(*window, "chbAccurateRip")->setChecked(false);
    Child<QPushButton>(*window, "btnOKSetting")->click();
    dialogs.messages.clear();
    Child<QPushButton>(*window, "btnExtract")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QStringList lines = dialogs.messages[0].text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "AccurateRip: not asked (lookups are off)");
    EXPECT_EQ(database.ConnectionCount(), 0);
    QFile log(lines[2].mid(QStringLiteral("Rip log: ").size()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << lines[2].toStdString();
    EXPECT_TRUE(log.readAll().contains("\nRead mode: single (each frame read once)\n"));
}

TEST_F(ExtractWindowTest, AFailedJobIsNotASuccess) {
    TickAll();
    Child<QLineEdit>(*window, "edtMp3Path")->setText(out + "/missing");
    Child<QPushButton>(*window, "btnExtract")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "Access File Raise Error!Maybe the directory doesn't exist\n"));
    EXPECT_FALSE(frmConvert->isVisible());
}

TEST_F(ExtractWindowTest, StopEndsTheJobWithoutSuccessAndIsNeverLost) {
    TickAll();
    int steps = 0;
    bool stillStopped = false;
    // A job that presses Stop, then keeps pumping well past the timer's interval before it
    // looks at the flag: the request must still be there.
    frmConvert->SetActivation([&] {
        frmConvert->btnStopClick();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300) {
            frmConvert->Pump();
            ++steps;
        }
        stillStopped = frmConvert->StopRequested();
        return true;
    });
    frmConvert->SetCaption("Extracting...");
    frmConvert->ShowModal();
    EXPECT_TRUE(stillStopped);
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(frmConvert->StopRequested()); // cleared by the timer after the job
    EXPECT_FALSE(frmConvert->isVisible());
}

TEST_F(ExtractWindowTest, EachShowingRunsItsJobOnceAndTheCloseButtonDoesNothing) {
    int runs = 0;
    frmConvert->SetActivation([&] {
        ++runs;
        frmConvert->close(); // the title bar's close button
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(frmConvert.get(), &activate);
        frmConvert->Pump();
        EXPECT_TRUE(frmConvert->isVisible());
        EXPECT_FALSE(frmConvert->SkipRequested());
        EXPECT_FALSE(frmConvert->StopRequested());
        return true;
    });
    frmConvert->ShowModal();
    frmConvert->ShowModal();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Texts(), (std::vector<QString>{"Complete Success!", "Complete Success!"}));
}

} // namespace
} // namespace korvala
