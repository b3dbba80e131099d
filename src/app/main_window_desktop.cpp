// The main window's side of the desktop: its icon, the keyboard's rename key and the help page.
#include "app/help_page.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QShortcut>

namespace korvala {

void TfrmMain::SetUpDesktop() {
    setWindowIcon(ProgramIcon());
    helpViewer_ = std::make_unique<HelpViewer>(dialogs_);
    // F2 renames the selected track, as double-clicking its name does.
    auto rename = std::make_unique<QShortcut>(QKeySequence(Qt::Key_F2), ui_->lvTrack);
    rename->setContext(Qt::WidgetWithChildrenShortcut);
    connect(rename.get(), &QShortcut::activated, this, [this] {
        if (QTreeWidgetItem* item = ui_->lvTrack->currentItem())
            ui_->lvTrack->editItem(item, 0);
    });
    rename.release(); // owned by the track list
    SetUpHabits();
    // The current cell stays in the name column, where the tick box is, so Space ticks the
    // selected track wherever the row was clicked.
    connect(ui_->lvTrack->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.column() != 0)
                    ui_->lvTrack->selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                                                    QItemSelectionModel::NoUpdate);
            });
}

void TfrmMain::btnHelpClick() {
    helpViewer_->Open(FindHelpPage(QCoreApplication::applicationDirPath()));
}

} // namespace korvala
