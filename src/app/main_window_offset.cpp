// The read offset search of the "Reading" group: the button beside the offset box runs the
// search `korvala-cli offset find` runs, on a thread of its own, and fills the box with the best
// offset. OK on the page then keeps it for the drive's model, as a typed offset.

#include "app/main_window.h"
#include "common/user_dialogs.h"
#include "common/user_text_qt.h"
#include "core/offset_find.h"
#include "ui_main_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <mutex>
#include <thread>

namespace korvala {

// Shared by the window and its search thread. The thread touches the reader only while
// `reading`; a window closing outside that leaves the thread to end on its own, so a slow
// database never holds the close.
struct OffsetSearchTask {
    std::mutex mutex;
    bool abandoned = false; // guarded by mutex
    bool reading = false;   // guarded by mutex
    // The outcome, guarded by mutex: it crosses to the window under the lock, not inside Qt's
    // queued call, where a thread checker cannot see Qt's own locks.
    accuraterip::Lookup lookup;
    OffsetFindResult found;
    std::atomic<bool> stop{false};
    std::thread thread;
};

namespace {

QString Signed(int samples) {
    return (samples > 0 ? QStringLiteral("+") : QString()) + QString::number(samples);
}

// The widgets that would use the reader or change its offset while the search reads.
QList<QWidget*> ReaderControls(const Ui::TfrmMain& ui) {
    return {ui.cbDevice,   ui.btnRefresh,   ui.btnEject,
            ui.btnExtract, ui.btnOKSetting, ui.btnDefaultSetting};
}

} // namespace

void TfrmMain::SetUpOffsetSearch() {
    auto* layout = ui_->gbReading->findChild<QGridLayout*>(QStringLiteral("layReading"));
    if (layout == nullptr)
        return;
    findOffsetButton_ = new QPushButton(tr("Find offset"), ui_->gbReading);
    findOffsetButton_->setObjectName(QStringLiteral("btnFindOffset"));
    findOffsetButton_->setAccessibleName(tr("Find offset"));
    findOffsetButton_->setToolTip(
        tr("Find this drive's read offset: reads the first tracks of a disc the "
           "AccurateRip database knows and compares them at every offset."));
    layout->addWidget(findOffsetButton_, 1, 2);
    connect(findOffsetButton_, &QPushButton::clicked, this, &TfrmMain::btnFindOffsetClick);
}

void TfrmMain::btnFindOffsetClick() {
    if (offsetSearch_)
        return;
    const Disc disc = engine_->Disc();
    if (disc.AccurateRipIds().audioTracks == 0) {
        dialogs_.error(tr("The offset search needs an audio CD in the drive."));
        return;
    }
    auto task = std::make_shared<OffsetSearchTask>();
    offsetSearch_ = task;
    findOffsetButton_->setEnabled(false);
    for (QWidget* control : ReaderControls(*ui_))
        control->setEnabled(false);
    TCDRip& reader = *CDRip();
    const int drive = CurrentDrive;
    const accuraterip::DatabaseServer server = accurateRipServer_;
    task->thread = std::thread([task, &reader, drive, disc, server, window = this] {
        const accuraterip::Lookup lookup = accuraterip::FetchResults(disc.AccurateRipIds(), server);
        {
            const std::lock_guard lock(task->mutex);
            if (task->abandoned)
                return;
            task->reading = lookup.status == accuraterip::LookupStatus::Found;
        }
        OffsetFindResult found;
        if (task->reading)
            found = FindReadOffset(reader, drive, disc, lookup, &task->stop);
        const std::lock_guard lock(task->mutex);
        task->reading = false;
        if (task->abandoned)
            return;
        task->lookup = lookup;
        task->found = std::move(found);
        // Posted while the window cannot be going: a close takes the lock first. By name, so
        // Qt alone makes and frees the call.
        QMetaObject::invokeMethod(window, "FinishOffsetSearch", Qt::QueuedConnection);
    });
}

void TfrmMain::FinishOffsetSearch() {
    if (!offsetSearch_)
        return;
    accuraterip::Lookup lookup;
    OffsetFindResult found;
    {
        const std::lock_guard lock(offsetSearch_->mutex);
        lookup = offsetSearch_->lookup;
        found = offsetSearch_->found;
    }
    OffsetSearchDone(lookup, found);
}

void TfrmMain::OffsetSearchDone(const accuraterip::Lookup& lookup, const OffsetFindResult& found) {
    if (offsetSearch_ && offsetSearch_->thread.joinable())
        offsetSearch_->thread.join();
    offsetSearch_.reset();
    for (QWidget* control : ReaderControls(*ui_))
        control->setEnabled(true);
    findOffsetButton_->setEnabled(true);
    if (mediaChangedDuringJob_) {
        mediaChangedDuringJob_ = false;
        FillTrackList();
    }
    if (lookup.status != accuraterip::LookupStatus::Found) {
        const QString why =
            lookup.status == accuraterip::LookupStatus::NotInDatabase
                ? tr("The AccurateRip database does not know this disc, so it cannot "
                     "tell the drive's offset. Try another disc.")
                : tr("The AccurateRip database could not be asked: %1")
                      .arg(Translated(lookup.why, lookup.detail));
        dialogs_.warning(why);
        return;
    }
    if (found.status != OffsetFindResult::Status::Found) {
        dialogs_.warning(QString::fromStdString(found.message));
        return;
    }
    const int best = found.matches.front().offset;
    ui_->spnReadOffset->setValue(best);
    QString text = tr("Read offset found: %1 samples.\n\n").arg(Signed(best));
    for (const OffsetCandidate& match : found.matches)
        text += (found.compared == 1 ? tr("%1: %2 of %3 track match (confidence %4)\n")
                                     : tr("%1: %2 of %3 tracks match (confidence %4)\n"))
                    .arg(Signed(match.offset))
                    .arg(match.tracks)
                    .arg(found.compared)
                    .arg(match.confidence);
    text += tr("\nOK on this page keeps it for %1.")
                .arg(QString::fromStdString(CDRip()->DriveModel(CurrentDrive)));
    dialogs_.information(text);
}

void TfrmMain::StopOffsetSearch() {
    if (!offsetSearch_)
        return;
    std::shared_ptr<OffsetSearchTask> task = std::move(offsetSearch_);
    bool reading = false;
    {
        const std::lock_guard lock(task->mutex);
        task->abandoned = true;
        task->stop = true;
        reading = task->reading;
    }
    // Reading stops within one block of frames; before it, the thread never reaches the reader.
    if (reading)
        task->thread.join();
    else
        task->thread.detach();
}

} // namespace korvala
