// The two settings pages of the main window: their rules, Default and Apply, the folder choosers
// and the loading of the stored settings at start-up.
#include "app/main_window.h"
#include "app/output_format_controls.h"
#include "app/settings_pages.h"
#include "common/user_dialogs.h"
#include "settings/open_dir_dialog.h"
#include "settings/read_offsets.h"
#include "settings/settings_store.h"
#include "ui_main_window.h"

#include <QEvent>
#include <QFocusEvent>
#include <QValidator>
#include <functional>

namespace korvala {

namespace {

// These are list positions, not bitrates or enum names: 0 and 4 are positions in cbEncodeMethod,
// 13 is one in cbMaxBitrate. Reordering either list in the designer means changing them here too.
constexpr int kMethodCbr = 0;
constexpr int kMethodAbr = 4;
constexpr int kMaxBitrate320 = 13;

// Digits only, in typed and in pasted text: other characters are dropped before they reach
// the box. Backspace, Tab and Enter are not text, so they pass.
class DigitsOnly final : public QValidator {
public:
    using QValidator::QValidator;
    // The cleaning happens by rewriting `input` in place, so the answer can be Acceptable for
    // whatever came in; refusing would throw away a whole paste over one stray character. Empty
    // text passes as well, so the readers of the box must handle it.
    State validate(QString& input, int& pos) const override {
        QString digits;
        int newPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            // isDigit() is also true for the decimal digits of other scripts; the limit of 128
            // leaves only 0 to 9.
            if (input[i].isDigit() && input[i].unicode() < 128) {
                digits += input[i];
                // The cursor moves back by the characters dropped before it: "1a2" with pos 2
                // becomes "12" with pos 1.
                if (i < pos)
                    ++newPos;
            }
        }
        input = digits;
        pos = newPos;
        return Acceptable;
    }
};

// Runs `onExit` when its widget loses the focus to another control of the window; switching
// to another window or a popup is not leaving the box.
class FocusExitFilter final : public QObject {
public:
    FocusExitFilter(QObject* parent, std::function<void()> onExit)
        : QObject(parent), onExit_(std::move(onExit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                onExit_();
        }
        // The event is passed on rather than consumed, because the widget must still see its own
        // focus-out. `onExit_` has therefore run before the widget handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onExit_;
};

// A stored index outside the list selects nothing.
void SelectIndex(QComboBox& box, int index) {
    box.setCurrentIndex(index >= 0 && index < box.count() ? index : -1);
}

// Only the text box changes here; the folder is stored when the page is applied. If the user
// cancels, the box keeps its text.
void ChooseOutputFolder(UserDialogs& dialogs, QObject* owner, QLineEdit& box) {
    TOpenDirDialog dialog(dialogs, owner);
    dialog.SetTitle(TfrmMain::tr("Please select a output path:"));
    if (dialog.Execute())
        box.setText(dialog.DirectoryName());
}

} // namespace

// Call it once per window: a second call would connect every button again, and one click would
// then run its slot twice.
void TfrmMain::ConnectSettingsPages() {
    // setValidator() does not take ownership, so the box is made the validator's parent and frees
    // it.
    for (QLineEdit* box : {ui_->edtAverageBitrate, ui_->edtPort})
        box->setValidator(new DigitsOnly(box));
    ui_->edtAverageBitrate->installEventFilter(
        new FocusExitFilter(ui_->edtAverageBitrate, [this] { edtAverageBitrateExit(); }));
    // `activated` comes only from the user's choice, not from setCurrentIndex(). With
    // currentIndexChanged, showing stored settings would run cbEncodeMethodChange and overwrite
    // the stored maximum bitrate.
    connect(ui_->cbEncodeMethod, &QComboBox::activated, this, &TfrmMain::cbEncodeMethodChange);
    connect(ui_->btnOKSetting, &QPushButton::clicked, this, &TfrmMain::btnOKSettingClick);
    connect(ui_->btnDefaultSetting, &QPushButton::clicked, this, &TfrmMain::btnDefaultSettingClick);
    connect(ui_->btnCDDBDefault, &QPushButton::clicked, this, &TfrmMain::btnCDDBDefaultClick);
    connect(ui_->btnCDDBApply, &QPushButton::clicked, this, &TfrmMain::btnCDDBApplyClick);
    connect(ui_->btnSelectMp3Path, &QPushButton::clicked, this, &TfrmMain::btnSelectMp3PathClick);
    connect(ui_->btnSelectWavPath, &QPushButton::clicked, this, &TfrmMain::btnSelectWavPathClick);
}

// Takes the controls as they stand, without checking them: a list with no selection gives -1, and
// the average bitrate stays text. AddOpusControls must have run on this window before, since the
// opus controls are used without a null test.
EncodePageState TfrmMain::EncodePage() const {
    EncodePageState page;
    page.sample = ui_->cbSample->currentIndex();
    page.channel = ui_->cbChannel->currentIndex();
    page.bitrate = ui_->cbBitrate->currentIndex();
    page.encodeMethod = ui_->cbEncodeMethod->currentIndex();
    page.maxBitrate = ui_->cbMaxBitrate->currentIndex();
    page.vbrQuality = ui_->cbVBRQuality->currentIndex();
    page.averageBitrate = ui_->edtAverageBitrate->text();
    page.preset = ui_->cbPreset->currentIndex();
    page.copyright = ui_->chbCopyright->isChecked();
    page.isPrivate = ui_->chbPrivate->isChecked();
    page.original = ui_->chbOriginal->isChecked();
    page.strictIso = ui_->chbStrictISO->isChecked();
    // These numbers must agree with the ones in ShowEncodePage and with the order
    // RipSettingsOfPage reads them in.
    page.outputFormat = ui_->rbMp3->isChecked()          ? 0
                        : ui_->rbWave->isChecked()       ? 1
                        : ui_->rbFlac->isChecked()       ? 2
                        : OpusButton(*this)->isChecked() ? 3
                                                         : -1;
    page.flacLevel = ui_->cbFlacLevel->currentIndex();
    page.opusBitrate = OpusBitrateBox(*this)->value();
    page.replayGain = ui_->chbReplayGain->isChecked();
    page.mp3Path = ui_->edtMp3Path->text();
    page.wavPath = ui_->edtWavPath->text();
    page.secureReading = ui_->chbSecureReading->isChecked();
    page.accurateRip = ui_->chbAccurateRip->isChecked();
    return page;
}

void TfrmMain::ShowEncodePage(const EncodePageState& page) {
    SelectIndex(*ui_->cbSample, page.sample);
    SelectIndex(*ui_->cbChannel, page.channel);
    SelectIndex(*ui_->cbBitrate, page.bitrate);
    SelectIndex(*ui_->cbEncodeMethod, page.encodeMethod);
    SelectIndex(*ui_->cbMaxBitrate, page.maxBitrate);
    SelectIndex(*ui_->cbVBRQuality, page.vbrQuality);
    // The box shows ABR's own value; for another method it keeps its text.
    if (page.encodeMethod == kMethodAbr)
        ui_->edtAverageBitrate->setText(page.averageBitrate);
    // Setting the method from code does not emit `activated`, so the boxes have to be enabled here
    // explicitly.
    EnableMethodBoxes(page.encodeMethod);
    SelectIndex(*ui_->cbPreset, page.preset);
    ui_->chbCopyright->setChecked(page.copyright);
    ui_->chbPrivate->setChecked(page.isPrivate);
    ui_->chbOriginal->setChecked(page.original);
    ui_->chbStrictISO->setChecked(page.strictIso);
    // An index outside the group chooses neither item.
    for (QRadioButton* item : {ui_->rbMp3, ui_->rbWave, ui_->rbFlac, OpusButton(*this)})
        item->setAutoExclusive(false);
    // Qt does not let the checked button of an exclusive group be unchecked. With exclusivity on,
    // -1 would leave the former format chosen, so it is off for all four buttons until each has
    // its new state.
    ui_->rbMp3->setChecked(page.outputFormat == 0);
    ui_->rbWave->setChecked(page.outputFormat == 1);
    ui_->rbFlac->setChecked(page.outputFormat == 2);
    OpusButton(*this)->setChecked(page.outputFormat == 3);
    for (QRadioButton* item : {ui_->rbMp3, ui_->rbWave, ui_->rbFlac, OpusButton(*this)})
        item->setAutoExclusive(true);
    SelectIndex(*ui_->cbFlacLevel, page.flacLevel);
    // The spin box limits the value to its range: a stored 300 is shown as 256, and the next Apply
    // reads 256 back.
    OpusBitrateBox(*this)->setValue(page.opusBitrate);
    ui_->chbReplayGain->setChecked(page.replayGain);
    ui_->edtMp3Path->setText(page.mp3Path);
    ui_->edtWavPath->setText(page.wavPath);
    ui_->chbSecureReading->setChecked(page.secureReading);
    ui_->chbAccurateRip->setChecked(page.accurateRip);
}

// The offset is looked up by the drive's model, so it belongs to CurrentDrive alone. When the
// lookup fails, the box and the reader both keep the offset they had.
void TfrmMain::ShowReadOffset() {
    const QString model = QString::fromStdString(CDRip()->DriveModel(CurrentDrive));
    QString error;
    const std::optional<int> offset = StoredReadOffset(model, &error);
    if (!offset) {
        dialogs_.error(error);
        return;
    }
    ui_->spnReadOffset->setValue(*offset);
    CDRip()->SetReadOffset(CurrentDrive, *offset);
}

// True means that Apply may go on, which includes having no drive. On false the user has already
// seen the message, so the caller shows none.
bool TfrmMain::ApplyReadOffset() {
    if (CurrentDrive < 0 || CurrentDrive >= CDRip()->DriveCount())
        return true; // no drive to keep it for
    const int offset = ui_->spnReadOffset->value();
    // The store goes first: if it fails, the reader keeps its old offset and does not run with one
    // that would be gone at the next start.
    const SettingsResult stored =
        StoreReadOffset(QString::fromStdString(CDRip()->DriveModel(CurrentDrive)), offset);
    if (!stored) {
        dialogs_.error(stored.error);
        return false;
    }
    CDRip()->SetReadOffset(CurrentDrive, offset);
    return true;
}

void TfrmMain::UseReadingSettings(const RipSettings& settings) {
    CDRip()->SetSecureReading(settings.secureReading);
    accurateRipLookup_ = settings.accurateRip;
}

CddbPageState TfrmMain::CddbPage() const {
    CddbPageState page;
    page.server = ui_->edtServer->text();
    page.cgi = ui_->edtCGI->text();
    page.port = ui_->edtPort->text();
    page.email = ui_->edtEMail->text();
    page.useCdPlayerIni = ui_->chbUseCDPlayerIni->isChecked();
    page.useId3v1 = ui_->chbUseID3v1->isChecked();
    page.useId3v2 = ui_->chbUseID3v2->isChecked();
    return page;
}

void TfrmMain::ShowCddbPage(const CddbPageState& page) {
    ui_->edtServer->setText(page.server);
    ui_->edtCGI->setText(page.cgi);
    ui_->edtPort->setText(page.port);
    ui_->edtEMail->setText(page.email);
    ui_->chbUseCDPlayerIni->setChecked(page.useCdPlayerIni);
    ui_->chbUseID3v1->setChecked(page.useId3v1);
    ui_->chbUseID3v2->setChecked(page.useId3v2);
}

// Fills both pages and the settings in use from the store. The pages are shown even after a
// failure, with the values read up to then and the controls' own for the rest.
bool TfrmMain::LoadSettings() {
    // What the controls hold stays for every value the store does not give.
    RipSettings rip = RipSettingsOfPage(EncodePage());
    // Kept beside the settings because PageOfCddbSettings needs the port text as it was shown,
    // which the number alone cannot give back.
    const CddbPageState cddbPage = CddbPage();
    CddbTagSettings cddb = LookupCddbSettingsOfPage(cddbPage);
    // The qualified name is needed: inside this method a plain LoadSettings would find the member,
    // not the function of the namespace.
    const SettingsResult result = ::korvala::LoadSettings(rip, cddb);
    encoderSettings_ = rip.mp3; // what was read, also when the store failed
    ShowEncodePage(PageOfRipSettings(rip));
    ShowCddbPage(PageOfCddbSettings(cddb, cddbPage));
    UseReadingSettings(rip);
    if (!result) {
        settingsError_ = result.error;
        dialogs_.error(result.error);
        return false;
    }
    if (!result.notice.isEmpty())
        dialogs_.warning(result.notice);
    return true;
}

// The page can end in three ways: an error, a notice (nothing was stored, but the settings are
// used) or a plain success. An unusable average bitrate returns before anything is stored or
// handed to the encoder.
bool TfrmMain::ApplyEncodeSettings() {
    QString pageError;
    const RipSettings rip = RipSettingsOfPage(EncodePage(), &pageError);
    if (!pageError.isEmpty()) {
        dialogs_.error(pageError);
        return false;
    }
    const SettingsResult result = StoreRipSettings(rip);
    // The encoder takes the page also when it cannot be stored: it encodes what is shown.
    encoderSettings_ = rip.mp3;
    if (!result)
        dialogs_.error(result.error);
    else if (!result.notice.isEmpty())
        dialogs_.warning(result.notice);
    else
        UseReadingSettings(rip); // stored last: a failure before them leaves them as they were
    if (result && !result.notice.isEmpty()) // nothing is stored: the offset is only used
        CDRip()->SetReadOffset(CurrentDrive, ui_->spnReadOffset->value());
    // The order of the tests matters: ApplyExactOptions runs only when the page and the read
    // offset went through. With a notice the offset is not stored, so ApplyReadOffset is passed
    // over and the result can still be true.
    return result && (!result.notice.isEmpty() || ApplyReadOffset()) && ApplyExactOptions();
}

// Method 0 disables all three boxes, 4 enables only the average bitrate, and 2, for example,
// enables the maximum bitrate and the quality.
void TfrmMain::EnableMethodBoxes(int method) {
    const bool vbr = method != kMethodCbr && method != kMethodAbr;
    ui_->cbMaxBitrate->setEnabled(vbr);
    ui_->cbVBRQuality->setEnabled(vbr);
    ui_->edtAverageBitrate->setEnabled(method == kMethodAbr);
}

// Runs for the user's choices only, and also when the same method is picked again; each variable
// method then puts the maximum bitrate back to position 13.
void TfrmMain::cbEncodeMethodChange(int index) {
    EnableMethodBoxes(index);
    if (index != kMethodCbr && index != kMethodAbr)
        ui_->cbMaxBitrate->setCurrentIndex(kMaxBitrate320);
}

void TfrmMain::edtAverageBitrateExit() {
    QLineEdit* box = ui_->edtAverageBitrate;
    // The box is still losing the focus while this runs, and the next control would take the focus
    // right back. The queued call waits until that change is over; with `box` as its context it is
    // dropped if the box is gone.
    const auto refocus = [box] {
        QMetaObject::invokeMethod(
            box, [box] { box->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    };
    if (box->text().isEmpty()) {
        dialogs_.information(tr("Enter a valid Average Bit Rate!"));
        refocus();
        return;
    }
    // A number too large for 32 bits is out of the range as well.
    const std::optional<int32_t> value = ParseInt32(box->text());
    // Both limits are allowed: 32000 and 320000 pass, 31999 is refused.
    if (value && *value >= 32000 && *value <= 320000)
        return;
    dialogs_.error(tr("Average Bit Rate must be between 32000kbps and 320000kbps"));
    refocus();
}

void TfrmMain::btnOKSettingClick() {
    if (ApplyEncodeSettings())
        dialogs_.information(tr("Encode Parameter Setup OK!"));
}

void TfrmMain::btnDefaultSettingClick() {
    // The encoder takes its defaults whatever the store does.
    encoderSettings_ = EncoderSettings{};
    // The page's values go in and the restored settings come back in `rip`, which is shown whether
    // or not the store succeeded.
    RipSettings rip = RipSettingsOfPage(EncodePage());
    const SettingsResult result = RestoreEncodeDefaults(rip);
    ShowEncodePage(PageOfRipSettings(rip));
    // The reading settings and the exact options follow only a successful store; the encoder's
    // defaults above do not wait for it.
    if (result)
        UseReadingSettings(rip);
    if (result)
        RestoreExactDefaults();
    if (result)
        dialogs_.information(tr("Set Default Encoding Parameters OK!"));
    else
        dialogs_.error(result.error);
}

void TfrmMain::btnCDDBDefaultClick() {
    // The lookup form is used because it accepts any port text: a port that is no number must not
    // keep the user from restoring the defaults.
    const CddbPageState page = CddbPage();
    CddbTagSettings cddb = LookupCddbSettingsOfPage(page);
    const SettingsResult result = WriteCddbDefaults(cddb);
    ShowCddbPage(PageOfCddbSettings(cddb, page));
    if (result)
        dialogs_.information(tr("Set CDDB & ID3 Default Parameter OK!"));
    else
        dialogs_.error(result.error);
}

void TfrmMain::btnCDDBApplyClick() {
    QString pageError;
    // Here the strict form is used: a port text that is no number stores nothing, and its message
    // takes the same way out as an error of the store.
    const std::optional<CddbTagSettings> cddb = CddbSettingsOfPage(CddbPage(), &pageError);
    const SettingsResult result =
        cddb ? StoreCddbSettings(*cddb) : SettingsResult{pageError, QString()};
    if (result)
        dialogs_.information(tr("Set CDDB & ID3 Parameter OK!"));
    else
        dialogs_.error(result.error);
}

void TfrmMain::btnSelectMp3PathClick() {
    ChooseOutputFolder(dialogs_, this, *ui_->edtMp3Path);
}

void TfrmMain::btnSelectWavPathClick() {
    ChooseOutputFolder(dialogs_, this, *ui_->edtWavPath);
}

} // namespace korvala
