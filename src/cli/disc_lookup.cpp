#include "cli/disc_lookup.h"

#include "cli/terminal_dialogs.h"

#include <iostream>

namespace korvala::cli {

LookupOutcome LookUpDisc(const Disc& disc, int trackCount, const LookupSettings& settings,
                         bool localOnly) {
    LookupTask task(disc, trackCount, settings, localOnly);
    task.start();
    task.wait();
    const LookupResult& result = task.Result();
    if (!result.storeProblem.isEmpty())
        TerminalDialogs(std::cerr).warning(result.storeProblem);
    LookupOutcome outcome;
    switch (result.status) {
    case LookupStatus::Found:
        outcome.code = kCddbSuccess;
        break;
    case LookupStatus::NoConnection:
        outcome.code = kCddbNoConnection;
        break;
    case LookupStatus::Unreachable:
        outcome.code = kCddbUnreachable;
        break;
    case LookupStatus::NotFound:
        outcome.code = kCddbFailure;
        break;
    }
    outcome.match = result.match;
    outcome.record = result.record;
    outcome.message = result.message.toStdString();
    return outcome;
}

} // namespace korvala::cli
