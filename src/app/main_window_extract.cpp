// The main window's side of extraction: the Extract button and the adapters that let the core
// job read the track list, the settings pages and the tag page while it runs.
#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "app/window_tag_writer.h"
#include "common/user_dialogs.h"
#include "jobs/exact_extract.h"
#include "ui_main_window.h"

namespace korvala {

namespace {

// Reads the window's controls at the moment the job asks.
class WindowExtractInput final : public ExtractInput {
public:
    WindowExtractInput(const TfrmMain& window, const Ui::TfrmMain& ui) : window_(window), ui_(ui) {}

    int RowCount() const override { return ui_.lvTrack->topLevelItemCount(); }
    bool RowTicked(int row) const override {
        const QTreeWidgetItem* item = ui_.lvTrack->topLevelItem(row);
        return item != nullptr && item->checkState(0) == Qt::Checked;
    }
    QString RowCaption(int row) const override {
        const QTreeWidgetItem* item = ui_.lvTrack->topLevelItem(row);
        return item != nullptr ? item->text(0) : QString();
    }
    std::optional<TTrackInfo> TrackRecord(int row) const override {
        if (window_.TrackTable == nullptr || row < 0 || row >= window_.TrackCount)
            return std::nullopt;
        return window_.TrackTable[row];
    }
    int Drive() const override { return window_.CurrentDrive; }
    OutputFormat Format() const override {
        return ui_.rbWave->isChecked() ? OutputFormat::Wav : OutputFormat::Mp3;
    }
    QString Mp3Folder() const override { return ui_.edtMp3Path->text(); }
    QString WavFolder() const override { return ui_.edtWavPath->text(); }
    bool UseID3v2() const override { return ui_.chbUseID3v2->isChecked(); }
    bool UseID3v1() const override { return ui_.chbUseID3v1->isChecked(); }

private:
    const TfrmMain& window_;
    const Ui::TfrmMain& ui_;
};

} // namespace

void TfrmMain::SetProgressDialog(TfrmConvert* dialog) {
    frmConvert_ = dialog;
}

void TfrmMain::btnExtractClick() {
    if (CountTicked() == 0) {
        dialogs_.information(QStringLiteral("No tracks selected,please seleced some then try"));
        return;
    }
    if (frmConvert_ == nullptr)
        return;
    frmConvert_->SetCaption(QStringLiteral("Extracting..."));
    frmConvert_->SetActivation([this] { return ExtractTracks(); });
    frmConvert_->ShowModal();
}

bool TfrmMain::ExtractTracks() {
    const WindowExtractInput input(*this, *ui_);
    WindowTagWriter tags([this] { return CommonTagFields(); });
    ExactRipOptions options;
    options.disc = engine_->Disc();
    options.accurateRipLookup = accurateRipLookup_;
    options.server = accurateRipServer_;
    options.discNames = [this] {
        const TTagFields fields = CommonTagFields();
        return std::pair{fields.Artist, fields.Album};
    };
    const JobResult result = ExtractTracksExactly(input, tags, *frmConvert_,
                                                  {*CDRip(), *CDControl(), *LameEnc()}, options);
    if (result.status == JobStatus::Succeeded)
        frmConvert_->SetSuccessMessage(result.message);
    return ReportJob(result);
}

bool TfrmMain::ReportJob(const JobResult& result) {
    switch (result.status) {
    case JobStatus::Succeeded:
        return true;
    case JobStatus::EncoderFailed:
        EncoderFailed();
    case JobStatus::Stopped:
    case JobStatus::Failed:
        break;
    }
    if (result.message.isEmpty())
        return false;
    // A file that cannot be created is a plain notice; other failures are errors.
    if (result.message.startsWith(QLatin1String(kCannotCreateMessage)))
        dialogs_.information(result.message);
    else
        dialogs_.error(result.message);
    return false;
}

} // namespace korvala
