/*
 * Checks a single rip log by reading it whole and passing its bytes to CheckRipLog, whose verdict
 * becomes one line of output and an exit status. A file that cannot be opened or is too large ends
 * in session.Fail before any check.
 */
#include "cli/log_command.h"

#include "cli/cli_text.h"
#include "cli/help_text.h"
#include "jobs/rip_log.h"

#include <QFile>

namespace korvala::cli {

int RunVerifyLog(Session& session, const ParsedCommand& command) {
    if (command.operands.size() != 1)
        return session.UsageError(command, Say(Cli::tr("give one rip log")));
    const std::string& name = command.operands[0];
    QFile file(QString::fromStdString(name));
    // A rip log is a few kilobytes; anything far larger is not one.
    constexpr qint64 kLargestLog = qint64{16} << 20;
    if (!file.open(QIODevice::ReadOnly))
        return session.Fail(
            Say(Cli::tr("%1 cannot be read: %2").arg(Arg(name), file.errorString())));
    // Tested before readAll, so a huge file given by mistake is not loaded into memory. The limit
    // is 16 * 1048576 = 16777216 bytes, and a file of exactly that size still passes.
    if (file.size() > kLargestLog)
        return session.Fail(Say(Cli::tr("%1 is too large for a rip log").arg(Arg(name))));
    switch (CheckRipLog(file.readAll())) {
    case RipLogCheck::Intact:
        session.out() << Say(Cli::tr("%1: intact, the log is as it was written").arg(Arg(name)))
                      << '\n';
        return kExitOk;
    case RipLogCheck::Edited:
        session.out()
            << Say(Cli::tr("%1: EDITED, the log was changed after it was written").arg(Arg(name)))
            << '\n';
        return kExitFailure;
    case RipLogCheck::Unsigned:
        break;
    }
    session.out() << Say(Cli::tr("%1: no checksum line, so it cannot be checked").arg(Arg(name)))
                  << '\n';
    return kExitFailure;
}

} // namespace korvala::cli
