// The main window's side of the lookup through the sources: the "Look Up" button that asks them
// in the stored order, "Other matches…" that applies another release or entry, and the order
// and MusicBrainz server on the CDDB page. The CDDB button stays CDDB's alone.
#include "app/main_window.h"
#include "app/settings_pages.h"
#include "common/user_dialogs.h"
#include "core/metadata_sources.h"
#include "core/session.h"
#include "settings/metadata_source_settings.h"
#include "settings/settings_store.h"
#include "ui_main_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvala {

namespace {

// The orders the page offers, as stored.
const std::pair<const char*, const char*> kOrders[] = {
    {"musicbrainz,cddb", "MusicBrainz, CDDB"},
    {"cddb,musicbrainz", "CDDB, MusicBrainz"},
    {"musicbrainz", "MusicBrainz"},
    {"cddb", "CDDB"},
};

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text,
                       const QString& accessible) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    return button;
}

// Trims the blanks and all trailing slashes, so that a path can be appended with a single slash: "
// host/ws// " becomes "host/ws". Blank input, or nothing but slashes, gives an empty string.
std::string BaseUrl(const QString& url) {
    std::string text = url.trimmed().toStdString();
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

// Builds the lookup buttons and the two source fields in code, fills the fields from the store,
// and hooks onto the CDDB page's existing Apply and Default buttons. Those two handlers store the
// sources next to whatever else the buttons do.
void TfrmMain::SetUpMetadataSources() {
    lookUpButton_ = NewButton(this, "btnLookUp", tr("Look Up"), tr("Look up in the sources"));
    otherMatchesButton_ =
        NewButton(this, "btnOtherMatches", tr("Other matches…"), tr("Other matches"));
    // Stays off until ShowMatchesState sees more than one match, since with a single match there
    // is nothing else to choose.
    otherMatchesButton_->setEnabled(false);
    // A row of their own under the track list, right-aligned: the row of the tray and CDDB
    // buttons has no room left.
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName("layLookupButtons");
    buttons->addStretch(1);
    buttons->addWidget(lookUpButton_);
    buttons->addWidget(otherMatchesButton_);
    // Inserting at the index of the tray and CDDB row pushes that row down, so the new one lands
    // between it and the track list.
    ui_->layExtract->insertLayout(ui_->layExtract->indexOf(ui_->layTrackButtons), buttons);
    connect(lookUpButton_, &QPushButton::clicked, this, &TfrmMain::btnLookUpClick);
    connect(otherMatchesButton_, &QPushButton::clicked, this, &TfrmMain::btnOtherMatchesClick);

    lookupOrderBox_ = new QComboBox(ui_->gbCddb);
    lookupOrderBox_->setObjectName("cbLookupOrder");
    lookupOrderBox_->setAccessibleName(tr("Lookup order"));
    // The stored form travels as item data, so saving and finding an order never depend on the
    // label shown.
    for (const auto& [stored, shown] : kOrders)
        lookupOrderBox_->addItem(shown, QString(stored));
    musicBrainzServerEdit_ = new QLineEdit(ui_->gbCddb);
    musicBrainzServerEdit_->setObjectName("edtMusicBrainzServer");
    musicBrainzServerEdit_->setAccessibleName(tr("MusicBrainz server"));
    auto* orderLabel = new QLabel(tr("Sources:"), ui_->gbCddb);
    orderLabel->setBuddy(lookupOrderBox_);
    auto* serverLabel = new QLabel("MusicBrainz:", ui_->gbCddb);
    serverLabel->setBuddy(musicBrainzServerEdit_);
    // Read once, before anything is added, because adding a row changes the count. With 5 rows
    // there already, the order goes into row 5 and the server into row 6.
    const int row = ui_->layCddb->rowCount();
    // Across both columns: the box's longest order needs more than the field column has.
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(lookupOrderBox_, 1);
    ui_->layCddb->addLayout(orderRow, row, 0, 1, 2);
    ui_->layCddb->addWidget(serverLabel, row + 1, 0);
    ui_->layCddb->addWidget(musicBrainzServerEdit_, row + 1, 1);

    const auto show = [this](const MetadataSourceState& state) {
        // findData gives -1 for an order that is not among the four offered, and the box then
        // shows the first one, MusicBrainz before CDDB.
        const int index = lookupOrderBox_->findData(state.order);
        lookupOrderBox_->setCurrentIndex(index >= 0 ? index : 0);
        musicBrainzServerEdit_->setText(state.musicBrainzServer);
    };
    MetadataSourceState state;
    (void)LoadMetadataSources(state); // a store that cannot be read was said at start-up
    show(state);
    // The page's own Apply and Default also store these.
    connect(ui_->btnCDDBApply, &QPushButton::clicked, this, [this] {
        // Loaded first and then changed in two places, so the certificate file and the cover art
        // server, which have no field here, keep their stored values.
        MetadataSourceState stored;
        (void)LoadMetadataSources(stored);
        stored.order = lookupOrderBox_->currentData().toString();
        stored.musicBrainzServer = musicBrainzServerEdit_->text().trimmed();
        if (const SettingsResult result = ApplyMetadataSources(stored); !result)
            dialogs_.error(result.error);
    });
    connect(ui_->btnCDDBDefault, &QPushButton::clicked, this, [this, show] {
        // Only the order and the MusicBrainz server go back to their defaults. The certificate
        // file and the cover art server are copied over from the store, or Default would wipe
        // settings this page does not show.
        MetadataSourceState defaults;
        MetadataSourceState stored;
        (void)LoadMetadataSources(stored);
        defaults.caFile = stored.caFile;
        defaults.coverArtServer = stored.coverArtServer;
        show(defaults);
        if (const SettingsResult result = ApplyMetadataSources(defaults); !result)
            dialogs_.error(result.error);
    });
}

// Starts a lookup through the sources in the order the box shows, applied or not. Each check that
// fails leaves before the buttons are disabled, so an early return never leaves them stuck.
void TfrmMain::btnLookUpClick() {
    if (TrackCount == 0) {
        dialogs_.information(QCoreApplication::translate("Session", kInsertDiscMessage));
        return;
    }
    QString message;
    // The CDDB settings must be valid even when the chosen order is MusicBrainz alone, because
    // they are part of every request.
    const auto cddb = CddbLookupSettingsOf(LookupCddbSettingsOfPage(CddbPage()), message);
    if (!cddb) {
        dialogs_.information(message);
        return;
    }
    // A task still held here means a lookup is under way; a second click is ignored rather than
    // replacing it.
    if (cddbLookup_)
        return;
    // Needed for the cover art server and the certificate file alone; the order and the
    // MusicBrainz server come from the widgets.
    MetadataSourceState stored;
    (void)LoadMetadataSources(stored);
    SourceLookupSettings settings;
    settings.order = ParseSourceOrder(lookupOrderBox_->currentData().toString().toStdString())
                         .value_or(kDefaultSourceOrder);
    settings.cddb = *cddb;
    settings.musicBrainz.baseUrl = BaseUrl(musicBrainzServerEdit_->text());
    settings.musicBrainz.coverArtUrl = BaseUrl(stored.coverArtServer);
    settings.musicBrainz.caFile = stored.caFile.toStdString();
    settings.fetchCover = true;
    // A null task means the lookup could not be prepared, and the message then says why. The
    // member stays empty, so the next click can try again.
    cddbLookup_ = session_->PrepareSourcesLookup(settings, message);
    if (!cddbLookup_) {
        dialogs_.information(message);
        return;
    }
    ui_->btnCDDB->setEnabled(false);
    lookUpButton_->setEnabled(false);
    // Connected before the start, so that even an immediate finish is heard. The queued connection
    // runs CddbLookupDone from the window's event loop, not inside the emit.
    connect(cddbLookup_.get(), &LookupTask::Done, this, &TfrmMain::CddbLookupDone,
            Qt::QueuedConnection);
    cddbLookup_->start();
}

// Brings the buttons in line with the session: looking up is possible again, and other matches are
// offered from two upwards. The buttons are tested first, so a call before SetUpMetadataSources
// has made them does no harm.
void TfrmMain::ShowMatchesState() {
    if (lookUpButton_)
        lookUpButton_->setEnabled(true);
    if (otherMatchesButton_)
        otherMatchesButton_->setEnabled(session_->Matches().size() > 1);
}

void TfrmMain::btnOtherMatchesClick() {
    const std::vector<MetadataMatch>& matches = session_->Matches();
    // The matches may have changed since the button was enabled, so the count is checked again and
    // the button corrected.
    if (matches.size() < 2) {
        otherMatchesButton_->setEnabled(false);
        return;
    }
    QStringList items;
    // One line for each match in the session's order, so the position the user picks is also the
    // index ChooseMatch takes.
    for (const MetadataMatch& match : matches)
        items << MatchText(match);
    const int chosen = dialogs_.chooseItem(tr("Other matches"), tr("Name the disc after:"), items);
    // A negative answer means nothing was picked, and the disc keeps its names.
    if (chosen < 0)
        return;
    QString message;
    const auto cddb = CddbLookupSettingsOf(LookupCddbSettingsOfPage(CddbPage()), message);
    // The order of the tests matters: the settings are dereferenced only once they are known to
    // exist. Either failure leaves its reason in the same message.
    if (!cddb || !session_->ChooseMatch(static_cast<std::size_t>(chosen), *cddb, message)) {
        dialogs_.information(message);
        return;
    }
    // Read after ChooseMatch, so the rows and tags get the chosen release and not the earlier one.
    ApplyDiscMetadata(session_->Metadata());
}

} // namespace korvala
