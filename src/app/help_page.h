#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QProcess;

namespace korvala {

class UserDialogs;

// The help page of the program in `programDir`: help/index.html beside it (the build tree), or
// ../share/korvala/help/index.html (an installation). Empty when neither exists. A page in one
// of the user's languages (help/de/index.html), chosen as the translator is, comes first.
QString FindHelpPage(const QString& programDir, const QLocale& locale = QLocale());

// Opens the help page in the desktop's browser through xdg-open. When there is no page, or no
// program could open it, the user gets a message with the page's path; the opener's own output
// never reaches the terminal.
class HelpViewer final : public QObject {
    Q_OBJECT

public:
    explicit HelpViewer(UserDialogs& dialogs);
    ~HelpViewer() override;

    // `page` as FindHelpPage gives it. Returns at once; a failure is reported when the opener
    // ends.
    void Open(const QString& page);

private:
    void OpenerFailed(const QString& page);

    UserDialogs& dialogs_;
    std::vector<std::unique_ptr<QProcess>> openers_; // one per Help press still running
};

} // namespace korvala
