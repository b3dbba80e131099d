#pragma once

// The local disc database, cdplayer.ini: one section per disc, named by its local disc key.
// Every access runs under the module lock and only while UseLocalDatabase is on (except
// ReadLocalEntry, which serves a match that a lookup already found).

#include "cddb/cddb_types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// 1 with the first match filled (category "cdplayerini", DiscId the section name, Count 1)
// when the disc has a section with a non-zero NUMTRACKS; else 4, Count unchanged.
int FindLocalDisc(const TCddbDiscInfo& disc, TCddbMatchList* list);

// Builds the xmcd entry text of the match's section into `buffer` (zero-terminated, pieces
// that do not fit left out). 1, or 4 with the buffer untouched when the section has no entry.
int ReadLocalEntry(const TCddbMatch* match, char* buffer, std::size_t size);

// Writes a server entry into the section of the disc that was queried (found through the
// recent-disc table by the match's disc id); nothing is written without such a table entry.
// Artist and title are those of the entry's DTITLE (empty without one), not the match's. Only
// the titles of the disc's own tracks are stored. Returns why the file could not be written
// (read-only, unreadable, ...); empty when it was, or when there was nothing to store.
std::string StoreLocalEntry(const TCddbMatch& match, std::string_view text);

// Writes names another source found into the section of `localKey`, in the form a server entry
// is stored in (titles of the record's tracks only). Returns why the file could not be written;
// empty when it was.
std::string StoreLocalNames(uint32_t localKey, const TCddbDiscRecord& record);

} // namespace korvala
