#include "app/qt_user_dialogs.h"

#include "common/app_info.h"

#include <QFileDialog>
#include <QMessageBox>

namespace korvala {

void QtUserDialogs::information(const QString& text) {
    QMessageBox::information(owner_, kAppTitle, text);
}

void QtUserDialogs::error(const QString& text) {
    QMessageBox::critical(owner_, "ERROR", text);
}

// The no-connection notice has no owner window.
void QtUserDialogs::warning(const QString& text) {
    QMessageBox::warning(nullptr, "Warning", text);
}

QString QtUserDialogs::chooseFolder(const QString& caption, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner_, caption, startFolder);
}

QStringList QtUserDialogs::chooseWavFiles() {
    return QFileDialog::getOpenFileNames(owner_, {}, {}, "Wave(*.wav)");
}

} // namespace korvala
