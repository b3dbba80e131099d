// The main window's side of the CDDB lookup: the CDDB button, applying a disc entry to the
// track list and the common tag fields, the local lookup after a fill, and the lookup's end.
#include "app/main_window.h"
#include "cddb/cddb_reply.h"
#include "cddb/get_cddb.h"
#include "cddb/local_disc_db.h"
#include "common/user_dialogs.h"
#include "core/disc_metadata.h"
#include "tags/id3_genres.h"
#include "ui_main_window.h"

#include <chrono>
#include <vector>

namespace korvala {

namespace {

// How long closing the window waits for a lookup. A lookup still inside an exchange after
// that is left to end on its own (within its network bounds) and delete itself.
constexpr std::chrono::milliseconds kLookupCloseWait{2000};

std::string ToLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

} // namespace

void TfrmMain::btnCDDBClick() {
    if (TrackCount == 0) {
        dialogs_.information("Insert a Audio CD,Then Try Again!");
        return;
    }
    const std::optional<int> port = ParseServerPort(ui_->edtPort->text().toStdString());
    if (!port) {
        dialogs_.information("The HTTP port is not valid. Enter a number from 1 to 65535.");
        return;
    }
    // A server refuses a hello without a usable address, and would only say it failed.
    if (!IsUsableHelloEmail(ui_->edtEMail->text().toStdString())) {
        dialogs_.information("Your e-mail address is not valid. CDDB servers need one of the "
                             "form name@example.org, without spaces.");
        return;
    }
    // One lookup at a time; one that has given its last step is only returning.
    if (cddbLookup_) {
        if (!ui_->btnCDDB->isEnabled())
            return;
        ReleaseCddbLookup();
    }

    ui_->btnCDDB->setEnabled(false);
    TCddbLookupRequest request;
    request.Disc = engine_->Disc().CddbInfo();
    request.ServerHost = ToLatin1(ui_->edtServer->text());
    request.CgiPath = ToLatin1(ui_->edtCGI->text());
    request.HelloEmail = ToLatin1(ui_->edtEMail->text());
    request.ServerPort = *port;
    request.UseLocalDatabase = ui_->chbUseCDPlayerIni->isChecked();

    TCddbLookupSteps steps;
    steps.Failed = [this](int result) {
        if (result == kCddbNoConnection)
            dialogs_.warning("Don't have a internet connection currently!");
        else
            dialogs_.information("Can't get current CD's infomation from CDDB");
    };
    steps.Apply = [this](const std::string& entry) { ApplyDiscRecord(entry); };
    steps.Done = [this] {
        ui_->btnCDDB->setEnabled(true);
        QMetaObject::invokeMethod(this, &TfrmMain::ReleaseCddbLookup, Qt::QueuedConnection);
    };
    cddbLookup_ = std::make_unique<TGetCDDB>(std::move(request), std::move(steps));
}

// The button is enabled by the lookup's last step, so while it is disabled the lookup may
// still hand steps over, and waiting here would hold both threads.
void TfrmMain::ReleaseCddbLookup() {
    if (!cddbLookup_ || !ui_->btnCDDB->isEnabled())
        return;
    cddbLookup_->wait();
    cddbLookup_.reset();
}

void TfrmMain::StopCddbLookup() {
    if (!cddbLookup_)
        return;
    cddbLookup_->Abandon();
    if (cddbLookup_->WaitFor(kLookupCloseWait)) {
        cddbLookup_.reset();
        return;
    }
    TGetCDDB* orphan = cddbLookup_.release();
    connect(orphan, &QThread::finished, orphan, &QObject::deleteLater);
    // It may have ended before the connection was made; then no deleteLater will come.
    if (orphan->isFinished()) {
        orphan->wait();
        std::unique_ptr<TGetCDDB>{orphan}.reset();
    }
}

void TfrmMain::ApplyDiscRecord(const std::string& text) {
    const int rows = ui_->lvTrack->topLevelItemCount();
    const DiscMetadata metadata = DiscMetadata::FromDiscRecord(ParseDiscEntry(text, rows));
    ui_->edtArtist->setText(metadata.artist);
    ui_->edtAlbum->setText(metadata.album);
    ui_->edtYear->setText(metadata.year);
    ui_->cbGenre->setCurrentIndex(GenreListIndex(metadata.genre.text));
    for (int i = 0; i < rows && i < static_cast<int>(metadata.tracks.size()); ++i) {
        if (const auto& title = metadata.tracks[static_cast<std::size_t>(i)].title)
            ui_->lvTrack->topLevelItem(i)->setText(0, *title);
    }
}

void TfrmMain::ApplyLocalDiscEntry() {
    TCddbMatchList list{1, {TCddbMatch{}}};
    if (engine_->Disc().Empty() || FindLocalDisc(engine_->Disc().CddbInfo(), &list) != kCddbSuccess)
        return;
    std::vector<char> entry(kCddbReplySize);
    if (ReadLocalEntry(&list.Matches[0], entry.data(), entry.size()) == kCddbSuccess)
        ApplyDiscRecord(entry.data());
}

} // namespace korvala
