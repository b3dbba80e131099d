// The track list of the main window: filling it from the reader's track table, Select All and
// the count of ticked rows.
#include "app/track_list.h"

#include "app/main_window.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <QLocale>

namespace korvala {

QString FormatSizeMB(float sizeMB, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(sizeMB), 'f', 2);
}

void TfrmMain::FillTrackList() {
    // With no drive at all there is nothing to read; the list just empties.
    session_->ReadDisc();
    ui_->lvTrack->clear();
    DiscRead();
    if (TrackCount == 0)
        return;
    const QLocale locale;
    for (int i = 0; i < TrackCount; ++i) {
        const TTrackInfo& track = TrackTable[i];
        auto row = std::make_unique<QTreeWidgetItem>(
            QStringList{QString::fromLatin1(track.Name), QString::number(track.Number),
                        QString::fromLatin1(track.Time), FormatSizeMB(track.SizeMB, locale)});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        row->setCheckState(0, Qt::Unchecked);
        ui_->lvTrack->addTopLevelItem(row.release()); // the list owns its rows
    }
    if (ui_->chbUseCDPlayerIni->isChecked())
        ApplyLocalDiscEntry();
    ApplyCdText();
}

void TfrmMain::btnSelectAllClick() {
    const int rows = ui_->lvTrack->topLevelItemCount();
    if (rows == 0)
        return;
    const Qt::CheckState state = SelectAllState ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < rows; ++i)
        ui_->lvTrack->topLevelItem(i)->setCheckState(0, state);
    SelectAllState = !SelectAllState;
    ui_->btnSelectAll->setText(SelectAllState
                                   ? tr("Deselect All")
                                   : QCoreApplication::translate("TfrmMain", "Select All"));
}

int TfrmMain::CountTicked() const {
    int ticked = 0;
    for (int i = 0; i < ui_->lvTrack->topLevelItemCount(); ++i) {
        if (ui_->lvTrack->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++ticked;
    }
    return ticked;
}

} // namespace korvala
