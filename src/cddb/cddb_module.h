#pragma once

// Module-level state of the CDDB module: its settings and recent-disc table, shared by the
// lookup thread and the user-interface thread under one lock that no network exchange holds.

#include "cddb/cddb_types.h"

#include <mutex>
#include <string>
#include <string_view>

namespace korvala {

// Sets one setting. Texts are cut to the setting's limit (the number is ignored); ServerPort
// and UseLocalDatabase take the number (the text is ignored). HelloEmail and ClientName are
// stored plus-encoded.
void SetCddbOption(TCddbOption option, std::string_view text, int number);

// How long each exchange with the server may take (kCddbBounds until set). The program keeps
// the default; tests shorten it so that none waits out the real bounds.
void SetCddbNetworkBounds(const net::HttpBounds& bounds);

// A copy of the settings, taken under the lock.
TCddbSettings CddbSettings();

// Every "@" and every space after the first character becomes "+".
std::string PlusEncode(std::string_view text);

// $XDG_DATA_HOME/korvala/cdplayer.ini, read from the environment at each call.
std::string LocalDatabasePath();

// Back to the state at process start (settings unset, table never written).
void ResetCddbModule();

// The lock that guards the settings, the recent-disc table and cdplayer.ini.
std::unique_lock<std::mutex> LockCddbModule();
// Only while the lock is held.
TCddbSettings& LockedCddbSettings();
TRecentDiscTable& LockedRecentDiscs();

} // namespace korvala
