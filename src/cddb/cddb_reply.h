#pragma once

// Reading what a CDDB server sends back: query replies, read replies and xmcd entry texts.
// No state; every text is ISO-8859-1 bytes.

#include "cddb/cddb_types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvala {

// Width of the line buffer for status and match lines: 79 characters are seen.
inline constexpr std::size_t kReplyLineWidth = 81;

// The line at `cursor` without its "\r\n", cut to width - 2 characters; the cursor moves past
// the "\r\n". With no "\r\n" left the line is empty and the cursor goes to the end.
std::string ReadReplyLine(std::string_view& cursor, std::size_t width);

// Fills `list` (capacity in Count on entry) from a query reply: 200 gives the match on the
// status line, 210 and 211 the listed matches (at most 100 lines examined), anything else none.
void ParseQueryReply(std::string_view reply, TCddbMatchList* list);

// "category discid artist / title" into a cleared `match`; false for a malformed line.
bool ParseMatchLine(std::string_view line, TCddbMatch& match);

// The entry text of a read reply: the body must start with "210"; the entry begins after its
// first line and ends before the closing "." line. False when the read failed or the reply
// has no closing "." line (it was cut short).
bool ExtractReadReplyEntry(std::string_view reply, std::string_view& entry);

// A value of an entry text found as `key` from `from` on: it starts `skip` characters after the
// match and runs to the next carriage return; further lines that repeat the key (`lineKey`, key
// and "=") continue it. `end` is where the last of those lines ends.
struct TEntryValue {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string value;
};
std::optional<TEntryValue> FindEntryValue(std::string_view text, std::size_t from,
                                          std::string_view key, std::size_t skip,
                                          std::string_view lineKey);

// The KEY=value lines of an entry text in file order, the lines of a repeated key joined into
// one value; comments and lines without "=" are left out.
std::vector<std::pair<std::string, std::string>> EntryFields(std::string_view text);

// Artist, album, year, genre and the titles of track indexes 0 .. trackCount - 1.
TCddbDiscRecord ParseDiscEntry(std::string_view text, int trackCount);

// A server's text (ISO-8859-1 bytes) made safe to print: every control character (C0, DEL and
// C1, which a terminal would obey) becomes "\xNN". The record with all its texts so escaped.
std::string EscapeControls(std::string_view text);
TCddbDiscRecord WithControlsEscaped(TCddbDiscRecord record);

} // namespace korvala
