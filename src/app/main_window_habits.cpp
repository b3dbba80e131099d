// The desktop habits of the main window: eject when a rip is done, the automatic lookup of new
// discs, files dropped on the WAV list, the window's place across runs, the notification and
// the taskbar progress of long jobs, and each track's outcome in its row with the rip's log.
#include "app/convert_dialog.h"
#include "app/desktop_bus.h"
#include "app/main_window.h"
#include "app/track_outcome.h"
#include "common/user_dialogs.h"
#include "settings/desktop_settings.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace korvala {

namespace {

// The local files among dropped URLs; anything else (a web link) is not the list's to take.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// Takes drops of local files on a list's viewport and hands their paths over.
class FileDropFilter final : public QObject {
public:
    FileDropFilter(QObject* parent, std::function<void(const QStringList&)> take)
        : QObject(parent), take_(std::move(take)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (LocalFiles(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFiles(drop->mimeData());
            if (files.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            take_(files);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(const QStringList&)> take_;
};

QCheckBox* AddSwitch(QWidget* parent, QGridLayout* layout, const char* name, const QString& text,
                     bool on, int columns) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(text);
    box->setChecked(on);
    if (layout == nullptr)
        return box;
    // Above a closing spacer row, so the switch stays with the group's other switches.
    int row = layout->rowCount();
    QLayoutItem* last = layout->itemAtPosition(row - 1, 0);
    if (last != nullptr && last->spacerItem() != nullptr) {
        int index = layout->indexOf(last);
        int spacerRow = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(index, &spacerRow, &column, &rowSpan, &columnSpan);
        layout->takeAt(index);
        layout->addItem(last, spacerRow + 1, column, rowSpan, columnSpan);
        row = spacerRow;
    }
    layout->addWidget(box, row, 0, 1, columns);
    return box;
}

} // namespace

void TfrmMain::SetUpHabits() {
    desktopBus_ = std::make_unique<DesktopBus>();
    // A file that cannot be read leaves the habits off; LoadSettings reports the file itself.
    desktopSettings_ = std::make_unique<DesktopSettings>(LoadDesktopSettings());

    // In the Reading group's row of switches where it has one, else a row of its own.
    auto* switches = ui_->gbReading->findChild<QHBoxLayout*>(QStringLiteral("layReadingSwitches"));
    QCheckBox* eject = AddSwitch(
        ui_->gbReading,
        switches != nullptr ? nullptr : findChild<QGridLayout*>(QStringLiteral("layReading")),
        "chbEjectWhenDone", tr("Eject the disc when the rip is done"),
        desktopSettings_->ejectWhenDone, 3);
    if (switches != nullptr)
        switches->insertWidget(switches->count() - 1, eject);
    connect(eject, &QCheckBox::toggled, this, [this](bool on) {
        desktopSettings_->ejectWhenDone = on;
        if (const SettingsResult stored = StoreEjectWhenDone(on); !stored)
            dialogs_.error(stored.error);
    });
    QCheckBox* lookup =
        AddSwitch(ui_->gbCddb, findChild<QGridLayout*>(QStringLiteral("layCddb")), "chbAutoLookup",
                  tr("Look up new discs automatically"), desktopSettings_->autoLookup, 2);
    connect(lookup, &QCheckBox::toggled, this, [this](bool on) {
        desktopSettings_->autoLookup = on;
        if (const SettingsResult stored = StoreAutoLookup(on); !stored)
            dialogs_.error(stored.error);
    });

    auto* showLog = new QPushButton(tr("Show log"), this);
    showLog->setObjectName(QStringLiteral("btnShowLog"));
    showLog->setAccessibleName(tr("Show log"));
    showLog->setEnabled(false); // until a rip has written one
    if (auto* buttons = findChild<QHBoxLayout*>(QStringLiteral("layTrackButtons")))
        buttons->addWidget(showLog);
    connect(showLog, &QPushButton::clicked, this, [this] {
        if (!ripLog_.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(ripLog_));
    });

    ui_->lvWav->viewport()->setAcceptDrops(true);
    ui_->lvWav->viewport()->installEventFilter(
        new FileDropFilter(ui_->lvWav, [this](const QStringList& files) { AddWavPaths(files); }));

    if (!desktopSettings_->windowGeometry.isEmpty())
        restoreGeometry(desktopSettings_->windowGeometry);
    // Both ways out (Exit, and closing the last window) pass here while the window still stands.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            KeepWindowPlace();
    });
}

void TfrmMain::KeepWindowPlace() {
    const QByteArray geometry = saveGeometry();
    if (geometry == desktopSettings_->windowGeometry)
        return;
    // Quietly: the program is on its way out, and the place is only a convenience.
    if (StoreWindowGeometry(geometry))
        desktopSettings_->windowGeometry = geometry;
}

void TfrmMain::FollowJobProgress(TfrmConvert* dialog) {
    auto* total = dialog->findChild<QProgressBar*>(QStringLiteral("pbTotal"));
    if (total == nullptr)
        return;
    connect(total, &QProgressBar::valueChanged, this, [this, total](int value) {
        if (frmConvert_ == nullptr || !frmConvert_->JobRunning() || total->maximum() <= 0)
            return;
        desktopBus_->LauncherProgress(static_cast<double>(value - total->minimum()) /
                                          (total->maximum() - total->minimum()),
                                      true);
    });
}

void TfrmMain::JobStarting() {
    jobStart_ = std::chrono::steady_clock::now();
    desktopBus_->LauncherProgress(0.0, true);
}

void TfrmMain::JobEnded(bool rip, const JobResult& result) {
    desktopBus_->LauncherProgress(0.0, false);
    const bool wroteFiles =
        std::any_of(result.tracks.begin(), result.tracks.end(),
                    [](const TrackResult& t) { return t.outcome == TrackOutcome::Written; });
    if (rip) {
        ShowTrackOutcomes(result);
        if (!result.ripLog.isEmpty()) {
            ripLog_ = result.ripLog;
            if (auto* showLog = findChild<QPushButton*>(QStringLiteral("btnShowLog")))
                showLog->setEnabled(true);
        }
        if (wroteFiles && desktopSettings_->ejectWhenDone) {
            // The job has released the tray by now.
            CDControl()->EjectMedia();
            TrayOpen = true;
        }
    }
    // Told only when the user is elsewhere: in front of the window the dialog says it.
    const bool seen =
        windowSeen_ ? windowSeen_()
                    : isActiveWindow() || (frmConvert_ != nullptr && frmConvert_->isActiveWindow());
    if (std::chrono::steady_clock::now() - jobStart_ < notifyAfter_ || seen)
        return;
    QString summary;
    switch (result.status) {
    case JobStatus::Succeeded:
        summary = rip ? tr("The rip is done") : tr("The conversion is done");
        break;
    case JobStatus::Stopped:
        summary = rip ? tr("The rip was stopped") : tr("The conversion was stopped");
        break;
    case JobStatus::Failed:
    case JobStatus::EncoderFailed:
        summary = rip ? tr("The rip failed") : tr("The conversion failed");
        break;
    }
    // The first lines say the outcome; the rest (file names, the log's place) is in the window.
    QString body = result.message.section(QLatin1Char('\n'), 0, 1);
    if (body.isEmpty() && result.status == JobStatus::Succeeded)
        body = tr("Complete Success!");
    desktopBus_->Notify(summary, body);
}

void TfrmMain::ShowTrackOutcomes(const JobResult& result) {
    for (const TrackResult& track : result.tracks) {
        QTreeWidgetItem* item = ui_->lvTrack->topLevelItem(track.row);
        if (item == nullptr)
            continue;
        const RowOutcomeText outcome = DescribeRowOutcome(track);
        item->setIcon(0, RowOutcomeIcon(outcome.kind));
        for (int column = 0; column < ui_->lvTrack->columnCount(); ++column)
            item->setToolTip(column, outcome.text);
        // The name stays the cell's accessible name; the outcome is its description.
        item->setData(0, Qt::AccessibleDescriptionRole, outcome.text);
    }
}

void TfrmMain::DiscRead() {
    if (TrackCount == 0) {
        lookedUpDisc_ = 0; // the same disc put back is new again
        return;
    }
    if (!desktopSettings_ || !desktopSettings_->autoLookup)
        return;
    const uint32_t id = engine_->Disc().CddbId();
    if (id == lookedUpDisc_)
        return;
    lookedUpDisc_ = id;
    // After the fill has returned: a fill can run inside the constructor, before the window is up.
    QMetaObject::invokeMethod(this, &TfrmMain::btnCDDBClick, Qt::QueuedConnection);
}

} // namespace korvala
