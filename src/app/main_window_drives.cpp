// The window's report of virtual-drives lines that give no drive.
#include "app/main_window.h"
#include "common/user_dialogs.h"
#include "common/user_text_qt.h"
#include "drives/drives.h"

namespace korvala {

void TfrmMain::ReportDriveListProblems() {
    const std::vector<drives::DriveListProblem> problems = drives::VirtualDriveProblems();
    if (problems.empty())
        return;
    const QString text = Translated(drives::DriveListProblemsMessage(problems));
    dialogs_.warning(text);
}

} // namespace korvala
