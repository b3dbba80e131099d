#pragma once

#include "accuraterip/database_client.h"
#include "core/engine.h"
#include "core/session.h"
#include "jobs/convert_job.h"
#include "jobs/extract_job.h"
#include "settings/exact_options.h"
#include "tags/track_tags.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TfrmMain;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSocketNotifier;

namespace korvala {

class UserDialogs;
class MediaMonitor;
struct EncodePageState;
struct CddbPageState;
struct RipSettings;
class TfrmConvert;
struct JobResult;
class HelpViewer;
class DesktopBus;
struct DesktopSettings;
struct OffsetSearchTask;
struct OffsetFindResult;

// The main window: holds the engine (reader, encoder binding, drive controller) and shows it;
// fills the device box and the track list, and follows drive changes, Refresh and disc
// arrival/removal notices.
class TfrmMain : public QWidget {
    Q_OBJECT

    // Declared first: the views below refer into it.
    std::unique_ptr<Session> session_;
    Engine* engine_; // the session's

public:
    explicit TfrmMain(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Refills the track list for CurrentDrive; runs the local disc lookup afterwards when
    // "use CDPlayer.ini" is ticked.
    void FillTrackList();
    // Number of ticked rows of the track list.
    int CountTicked() const;

    // Tag one MP3 file from the "CDDB && ID3 Tag" page as it reads at the moment of the call.
    void WriteID3v1Tag(const QString& fileName, int trackIndex);
    void WriteID3v2Tag(const QString& fileName, int trackIndex);

    // Writes a disc's metadata into the track captions and the common tag fields; tracks
    // without a title keep their captions.
    void ApplyDiscMetadata(const DiscMetadata& metadata);

    // Views of the engine's state.
    int& CurrentDrive;
    TTrackInfo*& TrackTable; // owned by the engine
    int& TrackCount;
    bool SelectAllState = false;
    bool TrayOpen = false;

    // An encoder failure is fatal in the window: the failure's message in an "ERROR" box, then
    // the process ends with the failure's status.
    [[noreturn]] void EncoderFailed();

    // Brings the stored settings into both settings pages and the encoder settings. A failure is
    // shown and kept in StartupError(); the window then stays unfilled and the program must end.
    bool LoadSettings();
    // Apply on the "Encode Setting" page, without its closing message; false when it failed.
    bool ApplyEncodeSettings();
    bool StartupFailed() const { return !settingsError_.isEmpty(); }
    const QString& StartupError() const { return settingsError_; }

    TCDRip* CDRip() const { return &engine_->CDRip(); }
    TLameEnc* LameEnc() const { return &engine_->LameEnc(); }
    TCDControl* CDControl() const { return &engine_->CDControl(); }
    Engine& engine() const { return *engine_; }
    Session& session() const { return *session_; }
    // The progress dialog every job runs under (created after the window).
    void SetProgressDialog(TfrmConvert* dialog);
    // What Extract asks of the extraction job: the ticked rows and the settings as they are now.
    ExtractRequest ExtractRequestFromWindow() const;
    // Where extractions look their discs up (the public AccurateRip server unless changed).
    void SetAccurateRipServer(const accuraterip::DatabaseServer& server) {
        accurateRipServer_ = server;
    }
    // The WAV list: appends the files the chooser gives; a file that cannot be converted is
    // named in one message with its reason, the others are listed.
    void AddWavFiles();
    // What Convert asks of the conversion job: the WAV list and the settings as they are now.
    ConvertRequest ConvertRequestFromWindow() const;

    // Desktop habits (main_window_habits.cpp): the bus the notifications and the taskbar
    // progress go to; how long a job must run before its end is notified; the window's place,
    // stored for the next run.
    DesktopBus& Desktop() const { return *desktopBus_; }
    void SetNotifyAfter(std::chrono::milliseconds after) { notifyAfter_ = after; }
    // Whether the user is in front of the window when a job ends; by default, whether it or the
    // progress dialog is the active window. Tests replace it, as activation is asynchronous.
    void SetWindowSeen(std::function<bool()> seen) { windowSeen_ = std::move(seen); }
    void KeepWindowPlace();

private slots:
    void cbDeviceChange(int index);
    void btnRefreshClick();
    void btnEjectClick();
    void btnSelectAllClick();
    void btnHelpClick();
    void btnExitClick();
    void MediaChanged();
    void cbEncodeMethodChange(int index);
    void edtAverageBitrateExit();
    void btnOKSettingClick();
    void btnDefaultSettingClick();
    void btnCDDBDefaultClick();
    void btnCDDBApplyClick();
    void btnSelectMp3PathClick();
    void btnSelectWavPathClick();
    void btnExtractClick();
    void btnCDDBClick();
    void btnAddWavClick();
    void btnDeleteWavClick();
    void btnDeleteAllWavClick();
    void btnConvertWavClick();

private:
    // Shows a job's failure (an encoder failure ends the program); true for a success.
    bool ReportJob(const JobResult& result);
    void FillDeviceBox();
    void ReportDriveListProblems(); // main_window_drives.cpp
    TTagFields CommonTagFields() const;
    void StartMediaWatch();
    // Window icon, the rename key and the help viewer (main_window_desktop.cpp).
    void SetUpDesktop();
    // Test and copy and de-emphasis in the "Reading" group (main_window_exact.cpp).
    void SetUpExactAudio();
    ExactOptions ExactOptionsShown() const;
    bool ApplyExactOptions(); // false after the message
    void RestoreExactDefaults();
    void ConnectSettingsPages();
    void ConnectWavPage(); // main_window_convert.cpp
    EncodePageState EncodePage() const;
    void ShowEncodePage(const EncodePageState& page);
    // The reading group as stored: secure reading for the reader, lookups for the next rip.
    void UseReadingSettings(const RipSettings& settings);
    // The window's rule: the maximum bitrate and VBR quality for VBR, the average for ABR.
    void EnableMethodBoxes(int method);
    // The read offset stored for the current drive's model: shown, and given to the reader.
    void ShowReadOffset();
    // Stores the shown read offset for the current drive's model; false after the message.
    bool ApplyReadOffset();
    CddbPageState CddbPage() const;
    void ShowCddbPage(const CddbPageState& page);
    // Names the rows from the local disc database; silent on every path.
    void ApplyLocalDiscEntry();
    // Names the rows from the disc's CD-Text when nothing else has named them
    // (main_window_names.cpp).
    void ApplyCdText();
    // The naming scheme's box and its example on the "Encode Setting" page.
    void SetUpNaming();
    void ShowNamingExample();
    QString NamingScheme() const;
    // The lookup's result, on this thread: its messages first, then the button returns.
    void CddbLookupDone();
    // At close: drops the lookup's result and waits for it a bounded time.
    void StopCddbLookup();

    // Desktop habits (main_window_habits.cpp).
    void SetUpHabits();
    void FollowJobProgress(TfrmConvert* dialog);
    void JobStarting();
    // A job's end as the desktop sees it: the rows' outcomes and the eject after a rip, the
    // notification and the taskbar for both kinds.
    void JobEnded(bool rip, const JobResult& result);
    void ShowTrackOutcomes(const JobResult& result);
    // After each fill of the track list: a new disc is looked up when the user asked for that.
    void DiscRead();
    void AddWavPaths(const QStringList& paths);

    std::unique_ptr<Ui::TfrmMain> ui_;
    UserDialogs& dialogs_;
    std::unique_ptr<MediaMonitor> mediaMonitor_;
    std::unique_ptr<QSocketNotifier> mediaNotifier_;
    int virtualMediaListener_ = -1;
    QString settingsError_;
    TfrmConvert* frmConvert_ = nullptr;
    std::unique_ptr<HelpViewer> helpViewer_;
    std::unique_ptr<LookupTask> cddbLookup_;
    // The lookup through the sources and the choice among matches (main_window_matches.cpp).
    void SetUpMetadataSources();
    void btnLookUpClick();
    void btnOtherMatchesClick();
    void ShowMatchesState();
    QPushButton* lookUpButton_ = nullptr;
    QPushButton* otherMatchesButton_ = nullptr;
    QComboBox* lookupOrderBox_ = nullptr;
    QLineEdit* musicBrainzServerEdit_ = nullptr;
    bool accurateRipLookup_ = true;
    bool mediaChangedDuringJob_ = false; // the list is refilled once the job has ended
    accuraterip::DatabaseServer accurateRipServer_;
    std::unique_ptr<DesktopBus> desktopBus_;
    std::unique_ptr<DesktopSettings> desktopSettings_;
    std::chrono::milliseconds notifyAfter_{30000};
    std::function<bool()> windowSeen_;
    std::chrono::steady_clock::time_point jobStart_{};
    QString ripLog_;                       // the last rip's log, for Show log
    uint32_t lookedUpDisc_ = 0;            // the CDDB id the last automatic lookup was for
    QLineEdit* edtNamingScheme_ = nullptr; // owned by the page
    QLabel* lblNamingExample_ = nullptr;
    QCheckBox* testAndCopyBox_ = nullptr;
    QCheckBox* deEmphasisBox_ = nullptr;
    ExactOptions exactOptions_; // as stored: what a rip uses
    // As last loaded, applied or reset to defaults, not as the page reads: what MP3s encode with.
    EncoderSettings encoderSettings_;
    // The read offset search beside the offset box (main_window_offset.cpp).
    void SetUpOffsetSearch();
    void btnFindOffsetClick();
    void OffsetSearchDone(const accuraterip::Lookup& lookup, const OffsetFindResult& found);
    // The search's worker has left its outcome in the task.
    Q_INVOKABLE void FinishOffsetSearch();
    // At close: a search that is reading stops and is waited for; one still asking the
    // database is left to end by itself.
    void StopOffsetSearch();
    QPushButton* findOffsetButton_ = nullptr;
    std::shared_ptr<OffsetSearchTask> offsetSearch_; // while a search runs
};

} // namespace korvala
