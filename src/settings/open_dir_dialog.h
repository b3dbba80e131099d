#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace korvala {

class UserDialogs;

// A folder chooser for one operation, shown through the program's dialogs. `OnShow` fires right
// before the chooser opens and `OnClose` right after it closes, once each per Execute.
class TOpenDirDialog : public QObject {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    TOpenDirDialog(UserDialogs& dialogs, QObject* owner);

    // True when a folder was chosen; it is then in DirectoryName. A cancel leaves everything
    // as it was.
    bool Execute();

    const QString& DirectoryName() const { return directoryName_; }
    void SetDirectoryName(const QString& name) { directoryName_ = name; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    // The folder the chooser starts in; empty starts wherever the chooser likes.
    const QString& InitialDir() const { return initialDir_; }
    void SetInitDir(const QString& folder) { initialDir_ = folder; }

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

private:
    void DialogShow();
    void DialogClose();

    UserDialogs& dialogs_;
    QString directoryName_;
    QString title_;
    QString initialDir_;
};

} // namespace korvala
