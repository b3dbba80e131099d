// The main window's names: the rows named from the disc's CD-Text, and the naming scheme of
// ripped files on the "Encode Setting" page with a live example from the current disc.
#include "app/main_window.h"
#include "common/user_dialogs.h"
#include "jobs/file_naming.h"
#include "jobs/output_file.h"
#include "settings/naming_settings.h"
#include "ui_main_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace korvala {

void TfrmMain::ApplyCdText() {
    // A name from the local database (or a lookup) wins over the disc's own text.
    const std::optional<DiscMetadata>& cdText = session_->CdText();
    // The session's metadata must equal a default-made DiscMetadata, so a single field already
    // filled in is enough to keep the CD-Text out.
    if (!cdText || !(session_->Metadata() == DiscMetadata{}))
        return;
    // Stored in the session as well as shown, because the extract request and the naming example
    // read the session's metadata, not the CD-Text.
    session_->Metadata() = *cdText;
    ApplyDiscMetadata(*cdText);
}

// Adds the scheme's edit box and its example line below the path rows. Without the grid nothing is
// built, and NamingScheme then answers with the default scheme.
void TfrmMain::SetUpNaming() {
    auto* grid = ui_->gbOutputPath->findChild<QGridLayout*>(QStringLiteral("layPaths"));
    if (grid == nullptr)
        return;
    auto* label = new QLabel(tr("File Names:"), ui_->gbOutputPath);
    label->setObjectName(QStringLiteral("lblNamingScheme"));
    edtNamingScheme_ = new QLineEdit(ui_->gbOutputPath);
    edtNamingScheme_->setObjectName(QStringLiteral("edtNamingScheme"));
    edtNamingScheme_->setAccessibleName(tr("File Names"));
    edtNamingScheme_->setToolTip(
        tr("Fields: {albumartist} {artist} {album} {year} {genre} {disc} {track} "
           "{track:02} {title}. A / makes a folder."));
    label->setBuddy(edtNamingScheme_);
    lblNamingExample_ = new QLabel(ui_->gbOutputPath);
    lblNamingExample_->setObjectName(QStringLiteral("lblNamingExample"));
    lblNamingExample_->setAccessibleName(tr("File Name Example"));
    lblNamingExample_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Taken before the new widgets go in, as they raise the count. The scheme uses this row and
    // the example the one below it, under the edit box.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(edtNamingScheme_, row, 1, 1, 2);
    grid->addWidget(lblNamingExample_, row + 1, 1, 1, 2);

    QString error;
    // Set before textChanged is connected, so loading the scheme does not redraw the example; the
    // call at the end of this method draws it once.
    edtNamingScheme_->setText(StoredNamingScheme(QString::fromLatin1(kDefaultNamingScheme), &error)
                                  .value_or(QString::fromLatin1(kDefaultNamingScheme)));
    connect(edtNamingScheme_, &QLineEdit::textChanged, this, &TfrmMain::ShowNamingExample);
    // The example also depends on the disc, the tags and the output format, which can change
    // without a keystroke in the scheme, so turning to another tab redraws it.
    connect(ui_->pcMain, &QTabWidget::currentChanged, this, &TfrmMain::ShowNamingExample);
    // After the page's own handlers, so its message comes first.
    connect(ui_->btnOKSetting, &QPushButton::clicked, this, [this] {
        const SettingsResult result = StoreNamingScheme(edtNamingScheme_->text());
        if (!result)
            dialogs_.error(result.error);
    });
    connect(ui_->btnDefaultSetting, &QPushButton::clicked, this, [this] {
        // Changing the text redraws the example through textChanged. The default is stored right
        // away, without waiting for OK.
        edtNamingScheme_->setText(QString::fromLatin1(kDefaultNamingScheme));
        const SettingsResult result = StoreNamingScheme(edtNamingScheme_->text());
        if (!result)
            dialogs_.error(result.error);
    });
    ShowNamingExample();
}

// Gives the text being edited, stored or not, so the example and the next rip follow the same
// scheme.
QString TfrmMain::NamingScheme() const {
    return edtNamingScheme_ != nullptr ? edtNamingScheme_->text()
                                       : QString::fromLatin1(kDefaultNamingScheme);
}

void TfrmMain::ShowNamingExample() {
    if (lblNamingExample_ == nullptr)
        return;
    // Anything other than WAV or FLAC shows the MP3 extension, the same fallback the extract
    // request uses.
    const QString extension = OutputExtension(ui_->rbWave->isChecked()   ? OutputFormat::Wav
                                              : ui_->rbFlac->isChecked() ? OutputFormat::Flac
                                                                         : OutputFormat::Mp3);
    // The first row of the disc in the drive, else a made-up track.
    const int row = ui_->lvTrack->topLevelItemCount() > 0 && TrackTable != nullptr ? 0 : -1;
    NamingFields fields;
    if (row >= 0) {
        // Built from the same tags, row text and session metadata that a rip takes, so the example
        // follows the user's edits.
        fields = NamingFieldsOf(CommonTagFields(), ui_->lvTrack->topLevelItem(0)->text(0), 0,
                                TrackTable[0].Number, session_->Metadata());
    } else {
        // Filled by position, so the values must keep the order of the members in NamingFields;
        // the two numbers are disc 1 and track 1.
        fields = {tr("Artist"), tr("Artist"), tr("Album"), QStringLiteral("2001"), tr("Rock"), 1, 1,
                  tr("Title")};
    }
    const NamedPath path =
        NameTrack(NamingScheme(), fields, extension, FileNameMax(ui_->edtMp3Path->text()));
    // A scheme can come out empty, for instance when the box is cleared; the example then shows
    // Track1 in place of a bare extension.
    const QString name = path.name.isEmpty() ? QStringLiteral("Track1") : path.name;
    // The slash is added only when there is a folder. With the made-up track, "{album}/{track:02}
    // {title}" shows as Album/01 Title plus the extension, and "{title}" as Title plus the
    // extension.
    lblNamingExample_->setText(
        tr("Example: %1")
            .arg((path.folder.isEmpty() ? QString() : path.folder + QLatin1Char('/')) + name +
                 extension));
}

} // namespace korvala
