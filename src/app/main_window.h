#pragma once

#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "encode/lame_enc.h"
#include "tags/track_tags.h"

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TfrmMain;
}
class QSocketNotifier;

namespace korvala {

class UserDialogs;
class MediaMonitor;
class TGetCDDB;

// The main window: owns the CD reader and the drive controller, fills the device box and the
// track list, and follows drive changes, Refresh and disc arrival/removal notices.
class TfrmMain : public QWidget {
    Q_OBJECT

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

    // Writes a disc entry (xmcd text, ISO-8859-1) into the track captions and the common tag
    // fields; tracks without a title keep their captions.
    void ApplyDiscRecord(const std::string& text);

    int CurrentDrive = 0;
    TTrackInfo* TrackTable = nullptr; // owned by CDRip
    int TrackCount = 0;
    bool SelectAllState = false;
    bool TrayOpen = false;

    // An encoder failure is fatal in the window: the failure's message in an "ERROR" box, then
    // the process ends with the failure's status.
    [[noreturn]] void EncoderFailed();

    TCDRip* CDRip() const { return cdRip_.get(); }
    TLameEnc* LameEnc() const { return lameEnc_.get(); }
    TCDControl* CDControl() const { return cdControl_.get(); }

private slots:
    void cbDeviceChange(int index);
    void btnRefreshClick();
    void btnEjectClick();
    void btnSelectAllClick();
    void btnHelpClick();
    void btnExitClick();
    void MediaChanged();
    void btnCDDBClick();

private:
    void FillDeviceBox();
    TTagFields CommonTagFields() const;
    void StartMediaWatch();
    // Names the rows from the local disc database; silent on every path.
    void ApplyLocalDiscEntry();
    // Takes back the lookup thread once it has given its last step.
    void ReleaseCddbLookup();
    // At close: drops the lookup's remaining steps and waits for it a bounded time.
    void StopCddbLookup();

    std::unique_ptr<Ui::TfrmMain> ui_;
    UserDialogs& dialogs_;
    std::unique_ptr<TCDRip> cdRip_;
    std::unique_ptr<TLameEnc> lameEnc_;
    std::unique_ptr<TCDControl> cdControl_;
    std::unique_ptr<MediaMonitor> mediaMonitor_;
    std::unique_ptr<QSocketNotifier> mediaNotifier_;
    int virtualMediaListener_ = -1;
    std::unique_ptr<TGetCDDB> cddbLookup_;
};

} // namespace korvala
