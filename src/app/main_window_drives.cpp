// The window's report of virtual-drives lines that give no drive.
#include "app/main_window.h"
#include "common/user_dialogs.h"
#include "drives/drives.h"

namespace korvala {

void TfrmMain::ReportDriveListProblems() {
    const std::vector<drives::DriveListProblem> problems = drives::VirtualDriveProblems();
    if (problems.empty())
        return;
    QString text = QStringLiteral("Some lines of %1 give no drive:\n")
                       .arg(QString::fromStdString(drives::VirtualDrivesFile()));
    for (const drives::DriveListProblem& problem : problems)
        text +=
            QStringLiteral("\nLine %1: %2\n    %3")
                .arg(problem.line)
                .arg(QString::fromStdString(problem.text), QString::fromStdString(problem.reason));
    dialogs_.warning(text);
}

} // namespace korvala
