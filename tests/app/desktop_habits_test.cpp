// The window's desktop habits, offscreen: eject when a rip is done, the notification and the
// taskbar progress on a private session bus, files dropped on the WAV list, the window's place
// across runs, and each track's outcome in its row.
#include "app/convert_dialog.h"
#include "app/desktop_bus.h"
#include "app/main_window.h"
#include "app/track_outcome.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "recording_dialogs.h"
#include "settings/desktop_settings.h"
#include "temp_home.h"
#include "wav_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::RecordingDialogs;

// Looks through the whole widget tree by object name. A name that is missing, or that belongs to a
// widget of another type, records a failure with the name printed and still returns null, because
// an EXPECT does not leave the function. The name is thus in the log before a caller dereferences
// the pointer.
template <typename T> T* Child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// OpenWindow uses this count as the position of the test's disc in the device box. That relies on
// physical drives being listed before virtual ones: with two physical drives at 0 and 1, the
// virtual one is at 2.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// A session bus of the test's own: dbus-daemon for the test's lifetime.
class PrivateBus {
public:
    // The daemon prints its address as its first line of output, and that line is all that is
    // read. --nofork keeps it the direct child of this process, so the destructor's kill reaches
    // it. If it does not start or stays silent for 5 seconds, the address stays empty and Up() is
    // false.
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromLatin1(daemon_.readLine().trimmed());
    }
    // Connections are closed before the daemon goes away. Waiting after the kill keeps the
    // QProcess from being destroyed while its process still runs.
    ~PrivateBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    // The name is Qt's process-wide key for the connection, not a name on the bus. It is
    // remembered here so that the destructor can close the connection, so each caller needs a name
    // of its own.
    QDBusConnection Connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }
    bool Up() const { return !address_.isEmpty(); }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// Stands in for the desktop: the notification service, and an ear for the launcher entry.
class DesktopListener final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    // In order of arrival; an entry's position plus one is the id that was returned for it.
    std::vector<Shown> notifications;
    std::vector<QVariantMap> launcher; // every Update's properties
    QString launcherUri;

public slots:
    // The parameter types make up the D-Bus signature under which the slot is exported, so the
    // unused ones must stay for the window's call to find it.
    uint Notify(const QString& app, uint /*replaces*/, const QString& icon, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& hints,
                int /*timeout*/) {
        notifications.push_back({app, icon, summary, body, hints});
        // The size is taken after the push, so the first id is 1. The notification protocol does
        // not allow 0 as an id.
        return static_cast<uint>(notifications.size());
    }
    // Each update is kept but only the last URI, so a test can compare the first and last state of
    // the progress bar.
    void Update(const QString& uri, const QVariantMap& properties) {
        launcherUri = uri;
        launcher.push_back(properties);
    }
};

// Takes the URLs the window hands the desktop.
class UrlCatcher final : public QObject {
    Q_OBJECT

public:
    QUrl url;

public slots:
    // Found by its name through QDesktopServices::setUrlHandler, so it has to remain a slot called
    // Open that takes one QUrl.
    void Open(const QUrl& opened) { url = opened; }
};

// The user working in another window: whichever window the program activates (the progress
// dialog as a job starts), `elsewhere` takes the activation back at once. A timer that did this
// lost the race to a job shorter than its period.
class ElsewhereWindow final : public QObject {
public:
    ElsewhereWindow() {
        window_.show();
        window_.activateWindow();
        qApp->installEventFilter(this);
    }
    // The filter goes before window_ is destroyed. Events sent while that member is being torn
    // down would otherwise still reach eventFilter, which uses it.
    ~ElsewhereWindow() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Leaving out window_ itself stops the filter from answering the activation it has just
        // caused. The widget check must come before the cast, and isWindow passes over child
        // widgets, which receive WindowActivate along with their window.
        if (event->type() == QEvent::WindowActivate && watched != &window_ &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            window_.activateWindow();
        // The event is only observed, so the program still handles its own activation before or
        // after losing it.
        return false;
    }

private:
    QWidget window_;
};

class DesktopHabitsTest : public ::testing::Test {
protected:
    void SetUp() override { cue = home.path().toStdString() + "/disc.cue"; }

    // Each entry of frames is the length of one track, so the default disc has three tracks.
    // Whatever is in faults follows the image's path on the same line of the virtual drives file.
    void OpenWindow(const std::vector<int>& frames = {40, 30, 20}, const char* faults = "") {
        tools::AddVirtualDisc(cue, frames);
        // The stream is a temporary, closed and flushed at the end of this statement, so the drive
        // entry is complete on disk before the window is built.
        std::ofstream(drives::VirtualDrivesFile()) << cue << " " << faults << "\n";
        window = std::make_unique<TfrmMain>(dialogs);
        // The dialog takes the window as a constructor argument, so the window comes first and is
        // handed the dialog afterwards.
        frmConvert = std::make_unique<TfrmConvert>(dialogs, window.get());
        window->SetProgressDialog(frmConvert.get());
        // Both address and port point at the loopback server, which keeps the disc check off the
        // network and lets Rip choose the answer.
        accuraterip::DatabaseServer server;
        server.host = "127.0.0.1";
        server.port = database.port();
        window->SetAccurateRipServer(server);
        if (const int physical = PhysicalDriveCount(); physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            // setCurrentIndex does not send activated, which Qt keeps for a choice made by the
            // user, so the signal is emitted by hand. With no physical drive the virtual one is
            // already at index 0 and nothing needs choosing.
            box->setCurrentIndex(physical);
            emit box->activated(physical);
        }
        out = home.path() + "/out";
        QDir().mkpath(out);
        Child<QLineEdit>(*window, "edtMp3Path")->setText(out);
        Child<QLineEdit>(*window, "edtWavPath")->setText(out);
        Child<QRadioButton>(*window, "rbWave")->setChecked(true);
        // Artist and album also decide the log's name, which a later test expects to be "Band -
        // Live.log".
        Child<QLineEdit>(*window, "edtArtist")->setText("Band");
        Child<QLineEdit>(*window, "edtAlbum")->setText("Live");
    }

    void Rip() {
        auto* list = Child<QTreeWidget>(*window, "lvTrack");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        // One answer is queued for each rip, before the click, since the click blocks until the
        // job is over. The 404 is what makes tracks read "Not in the AccurateRip database".
        database.Enqueue(test::LoopbackCddbServer::Http("", "404 Not Found"));
        Child<QPushButton>(*window, "btnExtract")->click(); // returns when the dialog has closed
    }

    // Members are destroyed in reverse order: the progress dialog before the window it was built
    // with, then the server and the recorded dialogs the window uses, and the home folder last.
    test::TempHome home;
    RecordingDialogs dialogs;
    test::LoopbackCddbServer database; // stands in for the AccurateRip server
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TfrmConvert> frmConvert;
    std::string cue;
    QString out;
};

TEST_F(DesktopHabitsTest, EjectWhenDoneOpensTheTrayAfterARipAndIsKept) {
    OpenWindow();
    auto* eject = Child<QCheckBox>(*window, "chbEjectWhenDone");
    EXPECT_FALSE(eject->isChecked()); // off unless asked
    Rip();
    EXPECT_FALSE(drives::VirtualTrayOpen(cue)) << "ejected with the switch off";

    eject->setChecked(true);
    // The first rip left its own messages, so they are dropped for the count below to speak of the
    // second rip alone. The output folder is emptied too, so that rip does not meet the first
    // one's files.
    dialogs.messages.clear();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    Rip();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Complete Success!"));
    EXPECT_TRUE(drives::VirtualTrayOpen(cue));
    EXPECT_TRUE(window->TrayOpen); // Eject/Push closes it next
    // Read back from the stored settings rather than from the checkbox, which shows that ticking
    // the box was enough to save it.
    EXPECT_TRUE(LoadDesktopSettings().ejectWhenDone);
    // The disc must be back in before the third rip. With the tray still open from the second, the
    // last check could not tell whether that rip had ejected.
    drives::VirtualLoad(cue);

    // A rip that wrote nothing leaves the disc in.
    Child<QLineEdit>(*window, "edtWavPath")->setText(out + "/missing");
    Rip();
    EXPECT_FALSE(drives::VirtualTrayOpen(cue));
}

TEST_F(DesktopHabitsTest, EachRowShowsItsOutcomeAndShowLogOpensTheLog) {
    // Frame 52 never reads: track 2 holds one unconfirmed frame, the others are clean.
    OpenWindow({40, 31, 25}, "fail=52 flip=10");
    auto* showLog = Child<QPushButton>(*window, "btnShowLog");
    EXPECT_FALSE(showLog->isEnabled());
    Rip();
    auto* list = Child<QTreeWidget>(*window, "lvTrack");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QString clean = "Not in the AccurateRip database";
    const QString doubtful =
        "1 unconfirmed frame (the drive's best guess); Not in the AccurateRip database";
    const QString expected[] = {clean, doubtful, clean};
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->tableInterface(), nullptr);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QTreeWidgetItem* item = list->topLevelItem(row);
        EXPECT_EQ(item->toolTip(0), expected[row]);
        EXPECT_EQ(item->toolTip(3), expected[row]);
        EXPECT_FALSE(item->icon(0).isNull());
        // What a screen reader gets: the name stays, the outcome is the description.
        QAccessibleInterface* cell = tree->tableInterface()->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), item->text(0));
        EXPECT_EQ(cell->text(QAccessible::Description), expected[row]);
    }
    // Cache keys differ when icons do, so this tells the doubtful row's icon from the clean one's
    // without comparing pixels.
    EXPECT_NE(list->topLevelItem(1)->icon(0).cacheKey(), list->topLevelItem(0)->icon(0).cacheKey());

    ASSERT_TRUE(showLog->isEnabled());
    UrlCatcher opener;
    // The handler takes file URLs in place of the desktop, so no program is opened. It is removed
    // right after the click because it refers to a local object.
    QDesktopServices::setUrlHandler("file", &opener, "Open");
    showLog->click();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opener.url.toLocalFile(), out + "/Band - Live.log")
        << opener.url.toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(opener.url.toLocalFile()));
}

TEST_F(DesktopHabitsTest, ALongJobEndingUnseenIsNotifiedAndShownOnTheTaskbar) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
    // The connections come from bus, which is declared first and therefore outlives the listener
    // and everything registered below.
    QDBusConnection listenerBus = bus.Connect("listener");
    DesktopListener listener;
    ASSERT_TRUE(listenerBus.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(listenerBus.registerObject("/org/freedesktop/Notifications", &listener,
                                           QDBusConnection::ExportAllSlots));
    // Empty service and path match any sender and any object, so only the interface and the
    // signal's name select what is heard.
    ASSERT_TRUE(listenerBus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry",
                                    "Update", &listener, SLOT(Update(QString, QVariantMap))));

    OpenWindow();
    // Must come before the first rip, as the progress updates of that rip are checked too.
    window->Desktop().UseConnection(bus.Connect("window"));
    // Shorter than the 30 s threshold: nothing is said.
    Rip();
    // Bus messages are delivered by the event loop, which has to run for a while before "no
    // notification" means anything.
    QTest::qWait(300);
    EXPECT_TRUE(listener.notifications.empty());
    ASSERT_FALSE(listener.launcher.empty()) << "no progress on the taskbar";
    EXPECT_EQ(listener.launcherUri, "application://org.korvala.Korvala.desktop");
    EXPECT_TRUE(listener.launcher.front().value("progress-visible").toBool());
    EXPECT_FALSE(listener.launcher.back().value("progress-visible").toBool());
    // One update beyond the half is enough, since exact steps depend on the job. An update without
    // a progress value counts as 0.
    bool sawProgress = false;
    for (const QVariantMap& update : listener.launcher)
        sawProgress |= update.value("progress").toDouble() > 0.5;
    EXPECT_TRUE(sawProgress);

    // The user has gone to another window while the job runs.
    ElsewhereWindow elsewhere;
    // A threshold of zero makes even this short rip count as a long job.
    window->SetNotifyAfter(std::chrono::milliseconds(0));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    Rip();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listener.notifications.empty(); }, 5000));
    ASSERT_EQ(listener.notifications.size(), 1u);
    const auto& shown = listener.notifications[0];
    EXPECT_EQ(shown.app, "Korvala");
    EXPECT_EQ(shown.icon, "org.korvala.Korvala");
    EXPECT_EQ(shown.summary, "The rip is done");
    EXPECT_EQ(shown.body, "Complete Success!\nAccurateRip: the disc is not in the database");
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "org.korvala.Korvala");

    // A failed conversion says so. It fails at once, while its dialog may still be the active
    // window whatever the timer does, so the user's absence is told rather than raced for.
    window->SetWindowSeen([] { return false; });
    Child<QLineEdit>(*window, "edtMp3Path")->setText(out);
    const QString wav = home.path() + "/a.wav";
    test::WriteBytes(wav.toStdString(), test::PcmWav(2, 44100, std::vector<int16_t>(4410, 0)));
    // The answer to the file chooser is queued before the click that asks for it. The file is
    // added while the output folder is still valid; only then is the path changed to one that does
    // not exist, so that the conversion is what fails.
    dialogs.wavFileAnswers.push_back({wav});
    Child<QPushButton>(*window, "btnAddWav")->click();
    Child<QLineEdit>(*window, "edtMp3Path")->setText(out + "/missing");
    Child<QPushButton>(*window, "btnConvertWav")->click();
    // The rip's notification is still in the list, so the failed conversion brings the count to 2
    // and is found at index 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.notifications.size() == 2; }, 5000));
    ASSERT_EQ(listener.notifications.size(), 2u);
    EXPECT_EQ(listener.notifications[1].summary, "The conversion failed");
    EXPECT_FALSE(listener.notifications[1].body.isEmpty());
}

TEST_F(DesktopHabitsTest, DroppedFilesAreAddedAsByAdd) {
    OpenWindow();
    const QString dir = home.path();
    const std::string pcm = test::PcmWav(2, 44100, std::vector<int16_t>(44100, 100));
    test::WriteBytes((dir + "/one.wav").toStdString(), pcm);
    test::WriteBytes((dir + "/two.WAV").toStdString(), pcm);
    test::WriteBytes((dir + "/notes.txt").toStdString(), "not audio");
    auto* list = Child<QTreeWidget>(*window, "lvWav");
    // Item views receive drag and drop events on their viewport, so the events are sent there and
    // not to the list.
    QWidget* target = list->viewport();

    QMimeData mime;
    // Four URLs, of which two are to be added: a WAV file, one with its extension in capitals, a
    // text file and a web link.
    mime.setUrls({QUrl::fromLocalFile(dir + "/one.wav"), QUrl::fromLocalFile(dir + "/two.WAV"),
                  QUrl::fromLocalFile(dir + "/notes.txt"), QUrl("https://example.org/x.wav")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());

    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "one");
    // The row shows the bare name, while the full path is kept under UserRole with the extension's
    // case unchanged.
    EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toString(), dir + "/two.WAV");
    // The same check as ADD: the text file is named with its reason, the link is not a file.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "These files cannot be converted and were not added:\n" + dir + "/notes.txt: "));

    // Nothing local: refused at the door.
    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.wav")});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(DesktopHabitsTest, TheWindowKeepsItsPlaceAndTheSwitchesAcrossRuns) {
    OpenWindow();
    window->move(123, 77);
    Child<QCheckBox>(*window, "chbAutoLookup")->setChecked(true);
    // The place is stored explicitly because this window is replaced without being closed.
    window->KeepWindowPlace();
    // The dialog holds on to the old window, so it goes first.
    frmConvert.reset();
    // The new window is built before the assignment destroys the old one. What it restores must
    // therefore have been saved already, not written by the old window's destructor.
    window = std::make_unique<TfrmMain>(dialogs);
    EXPECT_EQ(window->pos(), QPoint(123, 77));
    EXPECT_TRUE(Child<QCheckBox>(*window, "chbAutoLookup")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*window, "chbEjectWhenDone")->isChecked());
}

TEST_F(DesktopHabitsTest, ANewDiscIsLookedUpOnceWhenTheSwitchIsOn) {
    test::LoopbackCddbServer cddb;
    // Three answers for one expected lookup: a surplus lookup would be answered and counted
    // instead of being left waiting.
    for (int i = 0; i < 3; ++i)
        cddb.Enqueue(test::LoopbackCddbServer::Http("202 No match for disc ID\r\n"));
    OpenWindow();
    Child<QLineEdit>(*window, "edtServer")->setText("127.0.0.1");
    Child<QLineEdit>(*window, "edtPort")->setText(QString::number(cddb.port()));
    Child<QLineEdit>(*window, "edtEMail")->setText("user@example.org");
    auto* button = Child<QPushButton>(*window, "btnCDDB");
    QTest::qWait(200);
    EXPECT_EQ(cddb.ConnectionCount(), 0) << "looked up with the switch off";

    Child<QCheckBox>(*window, "chbAutoLookup")->setChecked(true);
    EXPECT_TRUE(LoadDesktopSettings().autoLookup);
    drives::VirtualEject(cue);
    drives::VirtualLoad(cue); // the disc comes back: read anew, and new to the window
    EXPECT_TRUE(QTest::qWaitFor([&] { return cddb.ConnectionCount() == 1; }, 10000));
    // The button is enabled again once the lookup has ended. Refreshing earlier could hide a
    // second lookup behind the first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000));
    // Refresh reads the same disc again: no second lookup.
    Child<QPushButton>(*window, "btnRefresh")->click();
    QTest::qWait(200);
    EXPECT_EQ(cddb.ConnectionCount(), 1);
}

TEST(RowOutcomeTest, WordsAndKindsOfEachOutcome) {
    using accuraterip::Verdict;
    // The fields up to reason are copied into a TrackResult; kind and text are what
    // DescribeRowOutcome must make of it.
    struct Case {
        TrackOutcome outcome;
        int unreadable, unconfirmed;
        QString accurateRip;
        Verdict verdict;
        QString reason;
        RowOutcome kind;
        QString text;
    };
    // The parts of a text are joined with "; " in a fixed order: unreadable frames, unconfirmed
    // frames, then the AccurateRip sentence. With 2 and 3 frames both counts appear in the plural,
    // with 1 in the singular. A written track with none of the three reads "Ripped", and a stopped
    // one shares the kind of a skipped one but keeps its own word.
    const Case cases[] = {
        {TrackOutcome::Written, 0, 0, "", Verdict::Unavailable, "", RowOutcome::Written, "Ripped"},
        {TrackOutcome::Written, 0, 0, "Accurately ripped (confidence 3 of 4, v2)", Verdict::Match,
         "", RowOutcome::Confirmed, "Accurately ripped (confidence 3 of 4, v2)"},
        {TrackOutcome::Written, 0, 0, "Not accurately ripped: x", Verdict::Mismatch, "",
         RowOutcome::Doubtful, "Not accurately ripped: x"},
        {TrackOutcome::Written, 2, 3, "", Verdict::Unavailable, "", RowOutcome::Doubtful,
         "2 unreadable frames (written short); 3 unconfirmed frames (the drive's best guess)"},
        // A match does not hide frames the drive could not confirm.
        {TrackOutcome::Written, 0, 1, "Accurately ripped (confidence 1 of 1, v1)", Verdict::Match,
         "", RowOutcome::Doubtful,
         "1 unconfirmed frame (the drive's best guess); Accurately ripped (confidence 1 of 1, v1)"},
        {TrackOutcome::Failed, 0, 0, "", Verdict::Unavailable, "The disk is full",
         RowOutcome::Failed, "Failed: The disk is full"},
        {TrackOutcome::Skipped, 0, 0, "", Verdict::Unavailable, "", RowOutcome::Skipped, "Skipped"},
        {TrackOutcome::Stopped, 0, 0, "", Verdict::Unavailable, "", RowOutcome::Skipped, "Stopped"},
    };
    for (const Case& c : cases) {
        TrackResult result;
        result.outcome = c.outcome;
        result.unreadableFrames = c.unreadable;
        result.unconfirmedFrames = c.unconfirmed;
        result.accurateRip = c.accurateRip;
        result.accurateRipVerdict = c.verdict;
        result.reason = c.reason;
        const RowOutcomeText got = DescribeRowOutcome(result);
        EXPECT_EQ(got.text, c.text);
        // The expected text is added to the message because a bare kind would not tell which row
        // of the table failed.
        EXPECT_EQ(got.kind, c.kind) << c.text.toStdString();
    }
}

} // namespace
} // namespace korvala

#include "desktop_habits_test.moc"
