/*
 * Carries out the UserDialogs interface with Qt's ready-made modal dialogs, so each call returns
 * only after the user has answered. A cancelled chooser is reported by an empty string, an empty
 * list or -1, which callers must test for.
 */
#include "app/qt_user_dialogs.h"

#include "common/app_info.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace korvala {

void QtUserDialogs::information(const QString& text) {
    QMessageBox::information(owner_, kAppTitle, text);
}

void QtUserDialogs::error(const QString& text) {
    QMessageBox::critical(owner_, QCoreApplication::translate("UserDialogs", "ERROR"), text);
}

// The no-connection notice has no owner window.
void QtUserDialogs::warning(const QString& text) {
    QMessageBox::warning(nullptr, QCoreApplication::translate("UserDialogs", "Warning"), text);
}

QString QtUserDialogs::chooseFolder(const QString& caption, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner_, caption, startFolder);
}

QStringList QtUserDialogs::chooseWavFiles() {
    return QFileDialog::getOpenFileNames(owner_, {}, {},
                                         QCoreApplication::translate("UserDialogs", "Wave(*.wav)"));
}

int QtUserDialogs::chooseItem(const QString& caption, const QString& label,
                              const QStringList& items) {
    bool ok = false;
    const QString chosen = QInputDialog::getItem(owner_, caption, label, items, 0, false, &ok);
    // The position is found by the item's text, so of two equal items the first is returned. -1
    // means cancelled.
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

} // namespace korvala
