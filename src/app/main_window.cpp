#include "app/main_window.h"

#include "app/about_banner.h"
#include "app/convert_dialog.h"
#include "app/cover_controls.h"
#include "app/desktop_bus.h"
#include "app/help_page.h"
#include "app/output_format_controls.h"
#include "common/user_dialogs.h"
#include "drives/drives.h"
#include "media/media_monitor.h"
#include "settings/desktop_settings.h"
#include "tags/id3_genres.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>

namespace korvala {

namespace {
constexpr int kWindowWidth = 544;
constexpr int kWindowHeight = 439;
} // namespace

TfrmMain::TfrmMain(UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), session_(std::make_unique<Session>(dialogs)), engine_(&session_->engine()),
      CurrentDrive(engine_->CurrentDrive), TrackTable(engine_->TrackTable),
      TrackCount(engine_->TrackCount), ui_(std::make_unique<Ui::TfrmMain>()), dialogs_(dialogs) {
    ui_->setupUi(this);
    setFixedSize(kWindowWidth, kWindowHeight);
    ui_->lvTrack->setColumnWidth(0, 150);
    ui_->lvTrack->setColumnWidth(1, 60);
    ui_->lvTrack->setColumnWidth(2, 60);
    ui_->lvTrack->setColumnWidth(3, 90);
    int column = 0;
    for (const int width : {110, 55, 80, 45, 65, 160})
        ui_->lvWav->setColumnWidth(column++, width);
    ui_->cbGenre->addItems(GenreBoxItems());
    ui_->cbGenre->setMaxVisibleItems(16);
    ui_->imgBanner->setPixmap(MakeAboutBanner(500, 110));
    SetUpExactAudio(); // before the desktop's switch joins its row
    SetUpDesktop();
    AddOpusControls(*this);
    AddCoverControls(*this, dialogs_);
    SetUpOffsetSearch();

    connect(ui_->cbDevice, &QComboBox::activated, this, &TfrmMain::cbDeviceChange);
    connect(ui_->btnRefresh, &QPushButton::clicked, this, &TfrmMain::btnRefreshClick);
    connect(ui_->btnEject, &QPushButton::clicked, this, &TfrmMain::btnEjectClick);
    connect(ui_->btnSelectAll, &QPushButton::clicked, this, &TfrmMain::btnSelectAllClick);
    connect(ui_->btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(ui_->btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);
    connect(ui_->btnExtract, &QPushButton::clicked, this, &TfrmMain::btnExtractClick);
    connect(ui_->btnCDDB, &QPushButton::clicked, this, &TfrmMain::btnCDDBClick);
    // Only the caption ("Track Name") is the user's to edit.
    connect(ui_->lvTrack, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ui_->lvTrack->editItem(item, 0); });
    ConnectSettingsPages();
    ConnectWavPage();
    SetUpMetadataSources();
    SetUpNaming();
    // The border stays fixed; the height grows to what the pages hold, so no control is
    // squeezed over its neighbour (the Encode Setting page outgrew the first 439 pixels).
    setFixedSize(kWindowWidth, std::max(kWindowHeight, minimumSizeHint().height()));

    if (!LameEnc()->IsLoaded())
        EncoderFailed();
    if (!LoadSettings())
        return; // the program ends without showing the window
    FillDeviceBox();
    ReportDriveListProblems();
    CDControl()->SelectDrive(0);
    SelectAllState = false;
    TrayOpen = false;
    StartMediaWatch();
}

// Also runs after a constructor that stopped at the settings, when the listener id is still -1 and
// the notifier null. The two background searches are stopped first, while the engine and the
// widgets still exist.
TfrmMain::~TfrmMain() {
    StopOffsetSearch();
    StopCddbLookup();
    if (virtualMediaListener_ >= 0)
        drives::RemoveMediaListener(virtualMediaListener_);
    // The notifier goes before the monitor whose descriptor it watches. As the first member, the
    // session would otherwise be destroyed after the others.
    mediaNotifier_.reset();
    session_.reset();
}

void TfrmMain::EncoderFailed() {
    const EncoderFailure& failure = LameEnc()->LastFailure();
    dialogs_.error(failure.message);
    // exit does not unwind the stack, so the window's destructor does not run on this path.
    std::exit(failure.exitStatus);
}

void TfrmMain::FillDeviceBox() {
    int driveCount = 0;
    const std::vector<std::string>& ids = CDRip()->GetDriveList(driveCount);
    if (driveCount <= 0) {
        dialogs_.error(tr("Can't Find Any CDROM Device"));
        return;
    }
    const std::vector<std::string>* labels = nullptr;
    const int labelCount = CDControl()->GetDriveLabels(labels);
    // The reader and the controller list the same drives in the same order; an item is only
    // built where both know the drive.
    const int items = std::min(driveCount, labelCount);
    ui_->cbDevice->setMaxVisibleItems(std::max(items, 1));
    for (int i = 0; i < items; ++i) {
        ui_->cbDevice->addItem("(" + QString::fromStdString((*labels)[i]) +
                               QString::fromStdString(ids[i]) + ")");
    }
    ui_->cbDevice->setCurrentIndex(0);
    CurrentDrive = 0;
    ShowReadOffset();
    FillTrackList();
}

void TfrmMain::StartMediaWatch() {
    // Notices are posted, not handled inside the call that raised them, as a window message
    // would be.
    virtualMediaListener_ = drives::AddMediaListener(
        [this] { QMetaObject::invokeMethod(this, &TfrmMain::MediaChanged, Qt::QueuedConnection); });
    mediaMonitor_ = std::make_unique<MediaMonitor>();
    // Without a descriptor, only the listener above reports changes. The notifier already fires
    // from the event loop, so MediaChanged is called directly.
    if (mediaMonitor_->fd() >= 0) {
        mediaNotifier_ =
            std::make_unique<QSocketNotifier>(mediaMonitor_->fd(), QSocketNotifier::Read);
        connect(mediaNotifier_.get(), &QSocketNotifier::activated, this, [this] {
            if (mediaMonitor_->ReadEvent())
                MediaChanged();
        });
    }
}

void TfrmMain::cbDeviceChange(int index) {
    CurrentDrive = index;
    ShowReadOffset();
    FillTrackList();
    CDControl()->SelectDrive(CurrentDrive);
    SelectAllState = false;
    ui_->btnSelectAll->setText(QCoreApplication::translate("TfrmMain", "Select All"));
}

void TfrmMain::btnRefreshClick() {
    FillTrackList();
}

void TfrmMain::MediaChanged() {
    // The list stays as the job was asked while it runs; it is refilled when the job ends.
    if ((frmConvert_ != nullptr && frmConvert_->isVisible()) || offsetSearch_) {
        // Several notices during one job leave a single pending refill.
        mediaChangedDuringJob_ = true;
        return;
    }
    FillTrackList();
}

void TfrmMain::btnEjectClick() {
    // TrayOpen holds what the last press did, so presses alternate between ejecting and loading.
    if (TrayOpen) {
        CDControl()->LoadMedia();
        TrayOpen = false;
    } else {
        CDControl()->EjectMedia();
        TrayOpen = true;
    }
}

void TfrmMain::btnExitClick() {
    // Ends the event loop started in main with status 0; the window is then destroyed there, and
    // its destructor stops any search still running.
    QCoreApplication::exit(0);
}

} // namespace korvala
