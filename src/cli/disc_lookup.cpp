#include "cli/disc_lookup.h"

#include "cddb/cddb_module.h"
#include "cddb/cddb_reply.h"
#include "cddb/disc_query.h"
#include "cddb/local_disc_db.h"
#include "core/disc.h"

#include <vector>

namespace korvala::cli {

namespace {
constexpr char kNoConnection[] = "Don't have a internet connection currently!";
constexpr char kNotFound[] = "Can't get current CD's infomation from CDDB";
} // namespace

LookupOutcome LookUpDisc(const Disc& disc, int trackCount, const LookupSettings& settings,
                         bool localOnly) {
    SetCddbOption(TCddbOption::ServerHost, settings.server, 0);
    SetCddbOption(TCddbOption::CgiPath, settings.cgi, 0);
    SetCddbOption(TCddbOption::HelloEmail, settings.email, 0);
    SetCddbOption(TCddbOption::ClientName, kCddbClientName, 0);
    SetCddbOption(TCddbOption::ServerPort, "", settings.port);
    SetCddbOption(TCddbOption::UseLocalDatabase, "",
                  localOnly || settings.useLocalDatabase ? 1 : 0);

    const TCddbDiscInfo info = disc.CddbInfo();
    TCddbMatchList list{1, {TCddbMatch{}}};
    LookupOutcome outcome;
    outcome.code = localOnly ? FindLocalDisc(info, &list) : QueryDisc(info, &list);
    if (outcome.code == kCddbNoConnection) {
        outcome.message = kNoConnection;
        return outcome;
    }
    if (outcome.code != kCddbSuccess || list.Count < 1) {
        outcome.code = kCddbFailure;
        outcome.message = kNotFound;
        return outcome;
    }
    std::vector<char> entry(kCddbReplySize, '\0');
    if (ReadDiscEntry(&list.Matches[0], entry.data(), entry.size()) != kCddbSuccess) {
        outcome.code = kCddbFailure;
        outcome.message = kNotFound;
        return outcome;
    }
    outcome.match = list.Matches[0];
    outcome.record = ParseDiscEntry(entry.data(), trackCount);
    return outcome;
}

} // namespace korvala::cli
