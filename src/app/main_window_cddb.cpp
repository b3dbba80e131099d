// The main window's side of the CDDB lookup: the CDDB button, the session's lookup result shown
// in the track list and the common tag fields, and the local lookup after a fill.
#include "app/main_window.h"
#include "app/settings_pages.h"
#include "common/user_dialogs.h"
#include "core/disc_metadata.h"
#include "core/session.h"
#include "settings/settings_store.h"
#include "tags/id3_genres.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <chrono>

namespace korvala {

namespace {

// How long closing the window waits for a lookup. A lookup still inside an exchange after
// that is left to end on its own (within its network bounds) and delete itself.
constexpr std::chrono::milliseconds kLookupCloseWait{2000};

} // namespace

void TfrmMain::btnCDDBClick() {
    if (TrackCount == 0) {
        dialogs_.information(QCoreApplication::translate("Session", kInsertDiscMessage));
        return;
    }
    QString message;
    const auto settings = CddbLookupSettingsOf(LookupCddbSettingsOfPage(CddbPage()), message);
    if (!settings) {
        dialogs_.information(message);
        return;
    }
    // One lookup at a time: the button stays disabled until its result is shown.
    if (cddbLookup_)
        return;
    cddbLookup_ = session_->PrepareLookup(*settings, false, message);
    if (!cddbLookup_) {
        dialogs_.information(message);
        return;
    }
    ui_->btnCDDB->setEnabled(false);
    connect(cddbLookup_.get(), &LookupTask::Done, this, &TfrmMain::CddbLookupDone,
            Qt::QueuedConnection);
    cddbLookup_->start();
}

void TfrmMain::CddbLookupDone() {
    if (!cddbLookup_ || sender() != cddbLookup_.get() || cddbLookup_->Abandoned())
        return;
    const LookupResult& result = cddbLookup_->Result();
    if (result.found()) {
        session_->Apply(result);
        ApplyDiscMetadata(result.metadata);
        // A disc that cannot be kept locally would be looked up again next time.
        if (!result.storeProblem.isEmpty())
            dialogs_.information(result.storeProblem);
    } else if (result.status == LookupStatus::NoConnection) {
        dialogs_.warning(result.message);
    } else {
        dialogs_.information(result.message);
    }
    ui_->btnCDDB->setEnabled(true);
    ShowMatchesState();
    // The worker may still be returning from its signal.
    cddbLookup_.release()->deleteLater();
}

void TfrmMain::StopCddbLookup() {
    if (!cddbLookup_)
        return;
    cddbLookup_->Abandon();
    disconnect(cddbLookup_.get(), nullptr, this, nullptr);
    if (cddbLookup_->Wait(kLookupCloseWait)) {
        cddbLookup_.reset();
        return;
    }
    LookupTask* orphan = cddbLookup_.release();
    connect(orphan, &QThread::finished, orphan, &QObject::deleteLater);
    // It may have ended before the connection was made; then no deleteLater will come.
    if (orphan->isFinished()) {
        orphan->wait();
        std::unique_ptr<LookupTask>{orphan}.reset();
    }
}

void TfrmMain::ApplyDiscMetadata(const DiscMetadata& metadata) {
    const int rows = ui_->lvTrack->topLevelItemCount();
    ui_->edtArtist->setText(metadata.artist);
    ui_->edtAlbum->setText(metadata.album);
    ui_->edtYear->setText(metadata.year);
    ui_->cbGenre->setCurrentIndex(GenreListIndex(metadata.genre.text));
    for (int row = 0; row < rows && row < TrackCount; ++row) {
        const std::size_t index = MetadataIndex(TrackTable[row].Number);
        if (index < metadata.tracks.size())
            if (const auto& title = metadata.tracks[index].title)
                ui_->lvTrack->topLevelItem(row)->setText(0, *title);
    }
}

void TfrmMain::ApplyLocalDiscEntry() {
    const int rows = ui_->lvTrack->topLevelItemCount();
    if (const auto metadata = LocalDiscMetadata(engine_->Disc(), rows)) {
        session_->Metadata() = *metadata;
        ApplyDiscMetadata(*metadata);
    }
}

} // namespace korvala
