#pragma once

#include "common/user_dialogs.h"

class QWidget;

namespace korvala {

// The program's dialogs: modal Qt message boxes and file choosers.
class QtUserDialogs final : public UserDialogs {
public:
    // Boxes are owned by `owner` once it is set (the main window, after it exists).
    void setOwner(QWidget* owner) { owner_ = owner; }

    void information(const QString& text) override;
    void error(const QString& text) override;
    void warning(const QString& text) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QStringList chooseWavFiles() override;
    int chooseItem(const QString& caption, const QString& label, const QStringList& items) override;

private:
    QWidget* owner_ = nullptr;
};

} // namespace korvala
