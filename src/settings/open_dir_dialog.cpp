/*
 * Runs the folder chooser between two optional callbacks and keeps the chosen folder for the
 * caller.
 */
#include "settings/open_dir_dialog.h"

#include "common/user_dialogs.h"

namespace korvala {

TOpenDirDialog::TOpenDirDialog(UserDialogs& dialogs, QObject* owner)
    : QObject(owner), dialogs_(dialogs) {
    SetInitDir({});
}

bool TOpenDirDialog::Execute() {
    DialogShow();
    const QString chosen = dialogs_.chooseFolder(title_, initialDir_);
    DialogClose();
    // An empty result stands for a cancel, so the folder from an earlier Execute stays in place.
    if (chosen.isEmpty())
        return false;
    directoryName_ = chosen;
    return true;
}

void TOpenDirDialog::DialogShow() {
    if (OnShow)
        OnShow(this);
}

void TOpenDirDialog::DialogClose() {
    if (OnClose)
        OnClose(this);
}

} // namespace korvala
