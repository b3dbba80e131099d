#pragma once

// The session's lookup in the shape the rip command takes it.

#include "core/session.h"

#include <QJsonArray>
#include <iosfwd>
#include <optional>
#include <string>

namespace korvala::cli {

using LookupSettings = CddbLookupSettings;

struct LookupOutcome {
    int code = kCddbFailure; // kCddbSuccess, kCddbFailure, kCddbNoConnection or kCddbUnreachable
    TCddbMatch match;
    TCddbDiscRecord record; // one title slot per track of the table
    // The message the window shows for a failed lookup; empty on success.
    std::string message;
};

// The session's lookup of `disc` on its worker, waited for. A found entry that could not be
// kept in the local database is said on stderr.
LookupOutcome LookUpDisc(const Disc& disc, int trackCount, const LookupSettings& settings,
                         bool localOnly);

// The sources of a lookup: `sourceOption` ("musicbrainz,cddb", ...) when given, else the stored
// order, with the stored MusicBrainz server and CA file. Nothing, with `error` set, for an order
// that names no known source.
std::optional<SourceLookupSettings> SourceSettingsOf(const LookupSettings& cddb,
                                                     const std::optional<std::string>& sourceOption,
                                                     std::string& error);

// A match as one line: "Artist - Title (year, country, label, format)", control characters
// escaped.
std::string MatchLine(const MetadataMatch& match);
// The matches, numbered from 1, the applied one marked with '*'.
void PrintMatches(std::ostream& out, const std::vector<MetadataMatch>& matches,
                  std::size_t applied);
QJsonArray MatchesJson(const std::vector<MetadataMatch>& matches);

// `text` with control characters shown as \xNN, so a server's names cannot steer a terminal.
QString Printable(const QString& text);

// Asks on the terminal which match to apply: its number, or nothing for the first. Nothing
// when stdin is not a terminal (with `error` set) or the answer is not a match's number.
std::optional<std::size_t> AskForMatch(const std::vector<MetadataMatch>& matches, std::istream& in,
                                       std::ostream& out, bool terminal, std::string& error);

} // namespace korvala::cli
