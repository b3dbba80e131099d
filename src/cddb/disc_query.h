#pragma once

// The two lookup operations: which entries match a disc, and one entry's text.

#include "cddb/cddb_types.h"

#include <cstddef>
#include <string>

namespace korvala {

// Asks the local database first (when UseLocalDatabase is on), then the server. 1 with `list`
// filled, 4 when nothing matched or the reply could not be used, 8 when there is certainly no
// route to the server (Count then unchanged), 16 when the server gave no byte (refused, not
// reached, silent).
int QueryDisc(const TCddbDiscInfo& disc, TCddbMatchList* list);

// The entry of `match` as xmcd text in `buffer` (zero-terminated): from the local database for
// category "cdplayerini", else from the server, then stored locally when UseLocalDatabase is
// on. 1, or 4 (16 when the server gave no byte) with the buffer untouched. Pass at least
// kCddbReplySize bytes. Why the entry could not be stored locally goes to `storeProblem`.
int ReadDiscEntry(const TCddbMatch* match, char* buffer, std::size_t size,
                  std::string* storeProblem = nullptr);

} // namespace korvala
