#include "cli/stored_settings.h"

#include <unistd.h>

namespace korvala::cli {

std::optional<LookupSettings> StoredLookupSettings(std::string&) {
    LookupSettings settings;
    settings.server = "gnudb.gnudb.org";
    settings.cgi = "/~cddb/cddb.cgi";
    settings.port = 80;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const char* user = getlogin();
    settings.email = std::string(user ? user : "user") + "@" + host;
    return settings;
}

} // namespace korvala::cli
