// Extraction from the window, offscreen: the Extract button, the progress dialog and its
// Skip, Stop and timer.
#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "jobs/job.h"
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
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace korvala {
namespace {

using test::RecordingDialogs;

// Builds a real main window and progress dialog over a virtual disc and a loopback server, then
// drives extraction by clicking widgets and by handing jobs straight to the dialog. Dialog
// messages are recorded instead of shown, so a test can let a click or RunJob run to its end and
// compare the texts afterwards. Both calls return only when the progress dialog has closed, so
// whatever must happen during a job is scheduled on timers beforehand. Fixture setup has to
// register the disc before the window is made and link the dialog to the window before extracting.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// The search covers all descendants, not just direct children. A missing name is recorded as a
// failure but does not end the test, and null is returned to the caller.
template <typename T> T* Child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class ExtractWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three short audio tracks of 40, 30 and 20 frames; later checks on file size and progress
        // derive from these lengths.
        tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {40, 30, 20});
        window = std::make_unique<TfrmMain>(dialogs);
        frmConvert = std::make_unique<TfrmConvert>(dialogs, window.get());
        window->SetProgressDialog(frmConvert.get());
        accuraterip::DatabaseServer server;
        server.host = "127.0.0.1";
        server.port = database.port();
        window->SetAccurateRipServer(server);
        // Virtual drives follow the physical ones in the box, so with 2 physical drives the disc
        // sits at index 2. With none, it is already at index 0 and nothing needs choosing.
        if (const int physical = PhysicalDriveCount(); physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            box->setCurrentIndex(physical);
            // Changing the index from code does not emit activated, which Qt keeps for the user's
            // own choice, so it is sent by hand.
            emit box->activated(physical);
        }
        out = home.path() + "/out";
        QDir().mkpath(out);
        // Both formats write to the same existing folder, so a test may extract in either without
        // making one.
        Child<QLineEdit>(*window, "edtMp3Path")->setText(out);
        Child<QLineEdit>(*window, "edtWavPath")->setText(out);
    }

    void TickAll() {
        auto* list = Child<QTreeWidget>(*window, "lvTrack");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    // Gives the texts in the order they were raised, so comparing the whole list also catches an
    // extra or missing message.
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
    // Declared after the window so that it is destroyed first: the dialog was built with a pointer
    // to that window.
    std::unique_ptr<TfrmConvert> frmConvert;
    QString out;
};

// A job that runs until it is stopped, then takes `tail` more before it ends, as a read under
// way would; its runs are counted.
class WaitingJob final : public Job {
public:
    explicit WaitingJob(std::chrono::milliseconds tail, bool stopOnItsOwn = false)
        : tail_(tail), stopOnItsOwn_(stopOnItsOwn) {}
    // The thread must end while this class's members still exist, because Run reads them to its
    // last line; joining in a base destructor would be too late.
    ~WaitingJob() override { Join(); }
    std::atomic<int> runs{0};

protected:
    JobResult Run(JobControl& control, JobObserver& observer) override {
        ++runs;
        observer.FileStarted(0, 1, QStringLiteral("/nowhere/Track1.wav"));
        // With stopOnItsOwn_ set the loop is skipped and the job succeeds after its tail;
        // otherwise a stop request is noticed within about 5 ms.
        while (!stopOnItsOwn_ && !control.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(tail_);
        JobResult result;
        result.status = stopOnItsOwn_ ? JobStatus::Succeeded : JobStatus::Stopped;
        return result;
    }

private:
    std::chrono::milliseconds tail_;
    bool stopOnItsOwn_;
};

TEST_F(ExtractWindowTest, NothingTickedShowsTheNoticeAndNoDialog) {
    Child<QPushButton>(*window, "btnExtract")->click();
    EXPECT_EQ(Texts(), std::vector<QString>{"No tracks selected,please seleced some then try"});
    EXPECT_FALSE(frmConvert->isVisible());
}

TEST_F(ExtractWindowTest, ADiscOfDataAloneSaysItHoldsNoAudio) {
    const std::string folder = home.path().toStdString();
    std::ofstream(folder + "/data.bin", std::ios::binary) << std::string(300 * 2352, '\0');
    std::ofstream(folder + "/data.cue") << "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                                           "    INDEX 01 00:00:00\n";
    // Opening the list truncates it, leaving the data disc as its sole entry. Each temporary
    // stream closes at the end of its statement, so the files are complete before the new window
    // reads them.
    std::ofstream(drives::VirtualDrivesFile()) << folder << "/data.cue\n";
    // The dialog goes before the window it was built on is replaced.
    frmConvert.reset();
    window = std::make_unique<TfrmMain>(dialogs);
    frmConvert = std::make_unique<TfrmConvert>(dialogs, window.get());
    window->SetProgressDialog(frmConvert.get());
    if (const int physical = PhysicalDriveCount(); physical > 0) {
        auto* box = Child<QComboBox>(*window, "cbDevice");
        box->setCurrentIndex(physical);
        emit box->activated(physical);
    }
    // Drops anything raised while the window opened, so only the click's message is compared.
    dialogs.messages.clear();
    Child<QPushButton>(*window, "btnExtract")->click();
    EXPECT_EQ(Texts(), std::vector<QString>{"The disc holds no audio tracks, only data."});
    EXPECT_FALSE(frmConvert->isVisible());
}

TEST_F(ExtractWindowTest, ExtractsTheTickedTracksThroughTheDialog) {
    TickAll();
    Child<QRadioButton>(*window, "rbWave")->setChecked(true);
    Child<QLineEdit>(*window, "edtArtist")->setText("Band");
    Child<QLineEdit>(*window, "edtAlbum")->setText("Live");
    // The answer must be queued before the click, since the lookup happens inside it; the 404
    // becomes the "not in the database" line below.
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
              (QStringList{"Band - Live.cue", "Band - Live.log", "Band - Live.m3u", "Track1.wav",
                           "Track2.wav", "Track3.wav"}));
    // A frame is 2352 bytes and the WAV header 44, so 40 frames make 94124 bytes.
    EXPECT_EQ(QFileInfo(out + "/Track1.wav").size(), 40 * 2352 + 44);

    // The dialog keeps the last job's labels and bars.
    EXPECT_EQ(Child<QGroupBox>(*frmConvert, "suiGroupBox1")->title(), "Extracting...");
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblTotal")->text(), "3/3");
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblCurrent")->text(), out + "/Track3.wav      ");
    EXPECT_EQ(Child<QProgressBar>(*frmConvert, "pbTotal")->value(), 99); // 33 + 66
    // Equals the 20 frames of the third track, the last one read.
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
    // The check boxes count only once applied; messages from applying are then cleared so that the
    // extraction's report stands alone.
    Child<QPushButton>(*window, "btnOKSetting")->click();
    dialogs.messages.clear();
    Child<QPushButton>(*window, "btnExtract")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QStringList lines = dialogs.messages[0].text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "AccurateRip: not asked (lookups are off)");
    EXPECT_EQ(database.ConnectionCount(), 0);
    // The log's path is whatever follows the prefix on the third line of the report.
    QFile log(lines[2].mid(QStringLiteral("Rip log: ").size()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << lines[2].toStdString();
    EXPECT_TRUE(log.readAll().contains("\nRead mode: single (each frame read once)\n"));
}

TEST_F(ExtractWindowTest, AFailedJobIsNotASuccess) {
    TickAll();
    // The WAV folder still exists, so the failure has to come from the MP3 one.
    Child<QLineEdit>(*window, "edtMp3Path")->setText(out + "/missing");
    Child<QPushButton>(*window, "btnExtract")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "Access File Raise Error!Maybe the directory doesn't exist\n"));
    EXPECT_FALSE(frmConvert->isVisible());
}

TEST_F(ExtractWindowTest, StopEndsTheJobWithoutSuccessAndTheWindowKeepsRunning) {
    // The job takes 300 ms to end after Stop, well past the timer's interval: the dialog stays
    // until it has ended, and the window's events flow all the while.
    WaitingJob job(std::chrono::milliseconds(300));
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(10);
    // Set before RunJob, which blocks here; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(50, frmConvert.get(), [&] {
        EXPECT_TRUE(frmConvert->JobRunning());
        frmConvert->btnStopClick();
    });
    bool reported = false;
    QElapsedTimer clock;
    clock.start();
    frmConvert->SetCaption("Extracting...");
    frmConvert->RunJob(job, [&](const JobResult& result) {
        reported = true;
        EXPECT_EQ(result.status, JobStatus::Stopped);
        // Returning false withholds the success message, which is why no message is expected
        // below.
        return false;
    });
    // 50 ms before Stop plus the 300 ms tail.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_TRUE(reported);
    EXPECT_EQ(job.runs, 1);
    // A 10 ms beat over 350 ms gives about 35 ticks; a window frozen during the tail would reach
    // only about 5.
    EXPECT_GT(ticks, 15) << "the window's events stalled while the job ran";
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(frmConvert->JobRunning());
    EXPECT_FALSE(frmConvert->isVisible());
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblCurrent")->text(), "/nowhere/Track1.wav      ");
}

TEST_F(ExtractWindowTest, ADiscChangeDuringAJobRefillsTheListOnlyWhenItHasEnded) {
    TickAll();
    auto* list = Child<QTreeWidget>(*window, "lvTrack");
    const std::string cue = home.path().toStdString() + "/disc.cue";
    WaitingJob job(std::chrono::milliseconds(0));
    // Starts at a count no list can have, so the check also proves that the timer ran.
    int rowsDuringJob = -1;
    QTimer::singleShot(30, frmConvert.get(), [&] { drives::VirtualEject(cue); });
    // The 90 ms after the eject give the window time to notice the change while the job still
    // runs.
    QTimer::singleShot(120, frmConvert.get(), [&] {
        rowsDuringJob = list->topLevelItemCount();
        frmConvert->btnStopClick();
    });
    frmConvert->RunJob(job, [](const JobResult&) { return false; });
    EXPECT_EQ(rowsDuringJob, 3) << "the list was refilled while the job ran";
    // The dialog has closed: the list shows the drive as it is now, without a disc.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    drives::VirtualLoad(cue);
}

TEST_F(ExtractWindowTest, EachShowingRunsItsJobOnceAndTheCloseButtonDoesNothing) {
    // The second pass reuses the same dialog, showing that it starts a new job after an earlier
    // one has finished.
    for (int showing = 0; showing < 2; ++showing) {
        WaitingJob job(std::chrono::milliseconds(0), true);
        frmConvert->RunJob(job, [&](const JobResult&) {
            frmConvert->close(); // the title bar's close button
            // A repeated activation must not start the job again; events are then processed so
            // that any such effect would show in the run count.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(frmConvert.get(), &activate);
            QCoreApplication::processEvents();
            EXPECT_TRUE(frmConvert->isVisible());
            return true;
        });
        EXPECT_EQ(job.runs, 1);
    }
    EXPECT_EQ(Texts(), (std::vector<QString>{"Complete Success!", "Complete Success!"}));
}

} // namespace
} // namespace korvala
