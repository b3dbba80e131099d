#pragma once

// The CUE sheet and the M3U playlist that go beside the files of a rip. Text only; the job
// writes them.

#include <QString>
#include <cstdint>
#include <vector>

namespace korvala {

struct CueTrack {
    int number = 0;
    QString file; // the track's file, as the sheet names it (beside the sheet)
    int frames = 0;
    QString title;
    QString performer;
    QString isrc;         // empty when not known
    int pregapFrames = 0; // INDEX 00 to INDEX 01, when known; lies at the end of the file before
    bool preEmphasis = false;
    bool copyPermitted = false;
    bool fourChannel = false;
};

struct CueSheet {
    QString catalog; // the disc's media catalog number; empty when not known
    QString title;
    QString performer;
    QString genre;
    QString date;
    uint32_t discId = 0; // CDDB
    QString comment;
    std::vector<CueTrack> tracks; // in disc order
    // The hidden track's file (audio before track 1): INDEX 00 of track 1, in a file of its own.
    QString hiddenFile{};
    int hiddenFrames = 0;
    QString hiddenTitle{};
    // Where the sheet and playlist are written: files are named relative to it, so a naming
    // scheme that spreads a disc over folders still gives working entries. Empty: by name alone.
    QString folder{};
};

// A text a quoted CUE field can hold: a double quote becomes a single one (the format has no
// escape for it) and control characters, line breaks among them, become spaces.
QString CueText(const QString& text);

// One FILE per track, its INDEX 01 at the file's start; a known pregap is INDEX 00 at the end of
// the file before it (where a rip keeps a track's gap), and a hidden track before track 1 is
// track 1's INDEX 00 at the start of the hidden track's file.
QString FormatCueSheet(const CueSheet& sheet);

// An extended M3U of the tracks' files in track order, with their lengths and titles.
QString FormatPlaylist(const CueSheet& sheet);

} // namespace korvala
