/*
 * Finds the installed help page that best fits the user's languages and opens it through xdg-open
 * without blocking the window. Each opener process is owned by the viewer until a later Open or
 * the destructor removes it. A failed start, a crash or a non-zero exit code leads to a message
 * with the page's path.
 */
#include "app/help_page.h"

#include "common/translators.h"
#include "common/user_dialogs.h"

#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace korvala {

QString FindHelpPage(const QString& programDir, const QLocale& locale) {
    // An entry "de_AT" adds "de_AT/" and then "de/"; the empty subfolder comes last as the
    // fallback. Language outranks location: a "de" page under share wins over a plain page beside
    // the program.
    QStringList subfolders;
    for (const QString& language : PreferredLanguages(locale))
        subfolders << language + "/" << language.section('_', 0, 0) + "/";
    subfolders << QString();
    for (const QString& subfolder : subfolders) {
        for (const QString& candidate :
             {programDir + "/help/" + subfolder + "index.html",
              programDir + "/../share/korvala/help/" + subfolder + "index.html"}) {
            const QFileInfo info(candidate);
            if (info.isFile())
                return info.canonicalFilePath();
        }
    }
    return {};
}

HelpViewer::HelpViewer(UserDialogs& dialogs) : dialogs_(dialogs) {}

HelpViewer::~HelpViewer() {
    // A browser started by the opener outlives it; only the opener itself goes.
    for (auto& opener : openers_) {
        // Disconnected first, because killing the opener would otherwise signal a failure and
        // raise a message during destruction.
        opener->disconnect(this);
        if (opener->state() != QProcess::NotRunning) {
            opener->kill();
            opener->waitForFinished(1000);
        }
    }
}

void HelpViewer::Open(const QString& page) {
    if (page.isEmpty()) {
        dialogs_.information(tr("The help page is not installed. Korvala looks for it in "
                                "help/index.html beside the program and in "
                                "share/korvala/help/index.html of its installation."));
        return;
    }
    // Ended openers are removed here rather than in their own signal handlers, where the process
    // would be deleted while still emitting.
    std::erase_if(openers_, [](const std::unique_ptr<QProcess>& opener) {
        return opener->state() == QProcess::NotRunning;
    });
    auto opener = std::make_unique<QProcess>();
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QProcess* raw = opener.get();
    connect(raw, &QProcess::errorOccurred, this, [this, page](QProcess::ProcessError error) {
        // Only a failed start is handled here, as it emits no finished signal; a crash emits both
        // and would be reported twice.
        if (error == QProcess::FailedToStart)
            OpenerFailed(page);
    });
    connect(raw, &QProcess::finished, this,
            [this, page](int exitCode, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || exitCode != 0)
                    OpenerFailed(page);
            });
    openers_.push_back(std::move(opener));
    raw->start("xdg-open", {page});
}

void HelpViewer::OpenerFailed(const QString& page) {
    dialogs_.information(tr("No program could open the help page. You can open it in your "
                            "browser yourself:\n%1")
                             .arg(page));
}

} // namespace korvala
