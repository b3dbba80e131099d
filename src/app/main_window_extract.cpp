// The main window's side of extraction: the Extract button, the request it takes from the track
// list, the settings pages and the tag page, and what the window makes of the job's report.
#include "app/convert_dialog.h"
#include "app/cover_controls.h"
#include "app/main_window.h"
#include "app/output_format_controls.h"
#include "app/settings_pages.h"
#include "common/user_dialogs.h"
#include "drives/drives.h"
#include "jobs/file_naming.h"
#include "jobs/output_file.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <algorithm>

namespace korvala {

// The dialog is kept in frmConvert_ before any job can run: the Extract button does nothing
// without it, and the progress handler set up by FollowJobProgress reads it at each change of the
// bar.
void TfrmMain::SetProgressDialog(TfrmConvert* dialog) {
    frmConvert_ = dialog;
    FollowJobProgress(dialog);
    // A disc change seen while a job ran refills the list once the dialog has closed.
    connect(dialog, &QDialog::finished, this, [this] {
        // The flag is cleared before the refill, so one disc change gives one refill. The offset
        // search consumes the same flag when it ends.
        if (mediaChangedDuringJob_) {
            mediaChangedDuringJob_ = false;
            FillTrackList();
        }
    });
}

// Gathers what a rip needs into one value, so the job works from a snapshot taken at the click.
// Format, folders and bitrates come from the page's widgets, while the MP3 encoder settings and
// the exact-copy options come from the window's own members.
ExtractRequest TfrmMain::ExtractRequestFromWindow() const {
    ExtractRequest request;
    request.drive = CurrentDrive;
    request.disc = engine_->Disc();
    // The page as it reads now, applied or not.
    const RipSettings settings = RipSettingsOfPage(EncodePage());
    // With no format chosen on the page, the rip falls back to MP3.
    request.format = settings.format.value_or(OutputFormat::Mp3);
    request.mp3 = encoderSettings_;
    request.flacLevel = settings.flacLevel;
    request.opusBitrate = settings.opusBitrate;
    request.replayGain = settings.replayGain;
    request.mp3Folder = settings.mp3Folder;
    request.wavFolder = settings.wavFolder;
    request.useID3v2 = ui_->chbUseID3v2->isChecked();
    request.useID3v1 = ui_->chbUseID3v1->isChecked();
    std::vector<ChosenTrack> chosen;
    // Row numbers double as indexes into TrackTable, so the list and the table must keep the same
    // order. The row also travels with the chosen track, and ShowTrackOutcomes uses a row number
    // to find the line to mark.
    for (int row = 0; row < ui_->lvTrack->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = ui_->lvTrack->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked || TrackTable == nullptr || row >= TrackCount)
            continue;
        const TTrackInfo& record = TrackTable[row];
        // The title is the row's text as it stands, so a name the user typed there is the one that
        // counts.
        chosen.push_back({row, record.Number, record.StartLBA, record.Frames, item->text(0)});
    }
    const TTagFields fields = CommonTagFields();
    // NamingScheme gives the text in the edit box, so a scheme not yet stored already applies to
    // this rip.
    AddChosenTracks(request, chosen, fields, NamingScheme(), session_->Metadata());
    request.accurateRipLookup = accurateRipLookup_;
    request.testAndCopy = exactOptions_.testAndCopy;
    request.deEmphasis = exactOptions_.deEmphasis;
    request.server = accurateRipServer_;
    QString imagePath;
    const std::vector<drives::DriveInfo> drives = drives::ListDrives();
    // CurrentDrive is an index into the drive list. The list is read afresh here, so the index is
    // checked against its size, and only a virtual drive yields an image path; for others the path
    // stays empty.
    if (CurrentDrive >= 0 && static_cast<std::size_t>(CurrentDrive) < drives.size() &&
        drives[static_cast<std::size_t>(CurrentDrive)].kind == drives::DriveKind::Virtual)
        imagePath = QString::fromStdString(drives[static_cast<std::size_t>(CurrentDrive)].path);
    request.cover = WindowCover(*this, imagePath, session_->Metadata().frontCover, dialogs_);
    return request;
}

void TfrmMain::btnExtractClick() {
    if (CountTicked() == 0) {
        const auto& tracks = engine_->Disc().Tracks();
        // std::all_of is true for an empty range, so the check for no tracks comes first;
        // otherwise an empty drive would be reported as a data disc. Two data tracks give true,
        // ten audio tracks and one data track give false.
        const bool dataOnly =
            !tracks.empty() &&
            std::all_of(tracks.begin(), tracks.end(), [](const auto& t) { return t.data(); });
        dialogs_.information(dataOnly ? tr("The disc holds no audio tracks, only data.")
                                      : tr("No tracks selected,please seleced some then try"));
        return;
    }
    if (frmConvert_ == nullptr)
        return;
    ExtractJob job(ExtractRequestFromWindow(), {*CDRip(), *CDControl(), *LameEnc()});
    frmConvert_->SetCaption(tr("Extracting..."));
    // Stamps the start time that JobEnded measures against when it decides on a notification, so
    // it must come before RunJob.
    JobStarting();
    frmConvert_->RunJob(job, [this](const JobResult& result) {
        // JobEnded marks the rows, keeps the log and may eject before ReportJob opens a message
        // box, so none of that waits for the user to answer.
        JobEnded(true, result);
        if (result.status == JobStatus::Succeeded)
            frmConvert_->SetSuccessMessage(result.message);
        return ReportJob(result);
    });
}

// Returns true for a success alone. A stopped or failed job shows its message if it has one, and
// an empty message ends quietly with false.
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
    if (result.message.startsWith(QCoreApplication::translate("Pipeline", kCannotCreateMessage)))
        dialogs_.information(result.message);
    else
        dialogs_.error(result.message);
    return false;
}

} // namespace korvala
