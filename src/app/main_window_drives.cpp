// The window's report of virtual-drives lines that give no drive.
#include "app/main_window.h"
#include "common/user_dialogs.h"
#include "drives/drives.h"

namespace korvala {

void TfrmMain::ReportDriveListProblems() {
    const std::vector<drives::DriveListProblem> problems = drives::VirtualDriveProblems();
    if (problems.empty())
        return;
    const QString text = QString::fromStdString(drives::DriveListProblemsText(problems));
    dialogs_.warning(text);
}

} // namespace korvala
