#pragma once

// A disc lookup as the window's CDDB button makes it, run on the calling thread.

#include "cddb/cddb_types.h"

#include <string>

namespace korvala {
class Disc;
}

namespace korvala::cli {

struct LookupSettings {
    std::string server;
    int port = 80;
    std::string cgi;
    std::string email;
    bool useLocalDatabase = true;
};

struct LookupOutcome {
    int code = kCddbFailure; // kCddbSuccess, kCddbFailure or kCddbNoConnection
    TCddbMatch match;
    TCddbDiscRecord record; // one title slot per track of the table
    // The message the window shows for a failed lookup; empty on success.
    std::string message;
};

// Sets the CDDB module's settings, asks the local database or the server for the disc in
// `disc` and reads the first match. With `localOnly` only the local database is asked, whatever
// `settings.useLocalDatabase` says, and nothing goes to the network.
LookupOutcome LookUpDisc(const Disc& disc, int trackCount, const LookupSettings& settings,
                         bool localOnly);

} // namespace korvala::cli
