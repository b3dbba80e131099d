// The "Wav to Mp3" page: the WAV list, its buttons, and the request Convert takes from it.
#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "app/track_list.h"
#include "common/user_dialogs.h"
#include "jobs/wav_list_entry.h"
#include "ui_main_window.h"

namespace korvala {

namespace {

enum WavColumn { kName, kChannel, kSampleRate, kTime, kSize, kPath };

} // namespace

void TfrmMain::ConnectWavPage() {
    connect(ui_->btnAddWav, &QPushButton::clicked, this, &TfrmMain::btnAddWavClick);
    connect(ui_->btnDeleteWav, &QPushButton::clicked, this, &TfrmMain::btnDeleteWavClick);
    connect(ui_->btnDeleteAllWav, &QPushButton::clicked, this, &TfrmMain::btnDeleteAllWavClick);
    connect(ui_->btnConvertWav, &QPushButton::clicked, this, &TfrmMain::btnConvertWavClick);
}

void TfrmMain::btnAddWavClick() {
    AddWavFiles();
}

void TfrmMain::AddWavFiles() {
    AddWavPaths(dialogs_.chooseWavFiles());
}

void TfrmMain::AddWavPaths(const QStringList& chosen) {
    QString refused;
    const QLocale locale;
    for (const QString& path : chosen) {
        QString reason;
        const std::optional<WavListEntry> entry = InspectWavFile(path, reason);
        if (!entry) {
            refused += QStringLiteral("\n%1: %2").arg(path, reason);
            continue;
        }
        auto row = std::make_unique<QTreeWidgetItem>(QStringList{
            entry->name, QString::number(entry->format.channels),
            QString::number(entry->format.sampleRate), WavTimeText(entry->format),
            FormatSizeMB(static_cast<float>(static_cast<double>(entry->fileSize) / 1048576.0),
                         locale),
            entry->folder});
        // The name cells cannot always give the file back (a ".WAV" ending), so the row keeps it.
        row->setData(kName, Qt::UserRole, entry->path);
        ui_->lvWav->addTopLevelItem(row.release()); // the list owns its rows
    }
    if (!refused.isEmpty())
        dialogs_.error(tr("These files cannot be converted and were not added:") + refused);
}

void TfrmMain::btnDeleteWavClick() {
    // The list owns its rows: deleting an item takes it out.
    for (QTreeWidgetItem* item : ui_->lvWav->selectedItems())
        delete item;
}

void TfrmMain::btnDeleteAllWavClick() {
    ui_->lvWav->clear();
}

void TfrmMain::btnConvertWavClick() {
    if (ui_->lvWav->topLevelItemCount() == 0) {
        dialogs_.information(tr("Please add some wav file then to try again!"));
        return;
    }
    if (frmConvert_ == nullptr)
        return;
    // The window shows one file at a time: one worker, on the window's encoder.
    ConvertJob job(ConvertRequestFromWindow(), {LameEnc()});
    frmConvert_->SetCaption(tr("Converting..."));
    JobStarting();
    frmConvert_->RunJob(job, [this](const JobResult& result) {
        JobEnded(false, result);
        return ReportJob(result);
    });
}

ConvertRequest TfrmMain::ConvertRequestFromWindow() const {
    ConvertRequest request;
    for (int row = 0; row < ui_->lvWav->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = ui_->lvWav->topLevelItem(row);
        request.files.push_back({item->data(kName, Qt::UserRole).toString(), item->text(kName)});
    }
    request.folder = ui_->edtMp3Path->text();
    request.mp3 = encoderSettings_;
    request.useID3v2 = ui_->chbUseID3v2->isChecked();
    request.useID3v1 = ui_->chbUseID3v1->isChecked();
    request.fields = CommonTagFields();
    return request;
}

} // namespace korvala
