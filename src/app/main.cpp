#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "app/qt_user_dialogs.h"
#include "common/app_info.h"
#include "common/process_memory.h"
#include "common/translators.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    korvala::ReturnLargeBuffersWhenFreed();
    QApplication app(argc, argv);
    QApplication::setApplicationName(korvala::kAppTitle);
    QApplication::setApplicationVersion(korvala::kAppVersion);
    // Lets the desktop match the window to the installed entry and its icon.
    QApplication::setDesktopFileName("org.korvala.Korvala");
    // Before any window exists, so every text is created in the user's language.
    const QLocale locale = korvala::UserLocale();
    QLocale::setDefault(locale);
    korvala::UiTranslators translators;
    translators.Install(locale, QCoreApplication::applicationDirPath());

    korvala::QtUserDialogs dialogs;
    korvala::TfrmMain window(dialogs);
    if (window.StartupFailed())
        return 1;
    dialogs.setOwner(&window);
    korvala::TfrmConvert frmConvert(dialogs, &window);
    window.SetProgressDialog(&frmConvert);
    window.show();
    return QApplication::exec();
}
