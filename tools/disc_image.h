#pragma once

// Generated BIN/CUE disc images: a few tracks of given lengths with deterministic content
// that differs from track to track, optionally followed by a data track. Used by the tests
// and by the demo disc maker.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvala::tools {

enum class DiscStyle {
    Pattern, // pseudo-random bytes seeded by track and frame: any misplaced frame shows
    Tones,   // a soft arpeggio on a different root note per track
};

struct DiscOptions {
    DiscStyle style = DiscStyle::Pattern;
    int dataTrackFrames = 0; // > 0 appends a MODE1/2352 data track of this length
    // A CUE "FLAGS" line for audio track i+1 (for example "PRE DCP"); empty writes none.
    std::vector<std::string> trackFlags;
    // CD-Text as the sheet's TITLE and PERFORMER lines: the disc's, and audio track i+1's.
    // UTF-8, written as ISO-8859-1 ('?' beyond it) as libcdio reads a sheet. Empty writes none;
    // a '"' in a text is written as '\''.
    std::string title{};
    std::string performer{};
    std::vector<std::string> trackTitles{};
    std::vector<std::string> trackPerformers{};
    // Frames of audio track i+1's pregap (INDEX 00 to INDEX 01): the last frames of the track
    // before it, which keeps its length. Track 1's entry must be 0 (see hiddenFrames).
    std::vector<int> pregaps{};
    // An "ISRC" line for audio track i+1; empty writes none.
    std::vector<std::string> isrcs{};
    std::string catalog{}; // a "CATALOG" line (13 digits) when not empty
    // > 0 puts track 1's INDEX 01 this many frames after LBA 0, with INDEX 00 at 0: a hidden
    // track before track 1, which holds audio of its own (as track number 0) or, with
    // hiddenSilent, digital silence.
    int hiddenFrames = 0;
    bool hiddenSilent = false;
    // The data track in a second session, as on an enhanced CD: the sheet's REM SESSION lines
    // say so, and on the disc the track starts kCdSessionGapFrames after the last audio track
    // ends (the image holds no bytes for the gap).
    bool dataSession = false;
};

struct DiscTrack {
    int number;
    int startLba;
    int frames;
    bool data;
};

struct DiscImage {
    std::filesystem::path cue;
    std::filesystem::path bin;
    std::vector<DiscTrack> tracks; // audio tracks, then the data track if any; disc addresses
    int leadOut = 0;               // LBA just past the last track
    int secondSessionLba = 0;      // where the second session starts; 0 with one session
    int hiddenFrames = 0;          // frames before track 1
};

inline constexpr int kFrameBytes = 2352;

// Writes `cue` and a .bin of the same name beside it. Each entry of `frames` is one audio
// track's length. Throws std::invalid_argument for lengths a disc cannot have and
// std::runtime_error when a file cannot be written.
DiscImage WriteDiscImage(const std::filesystem::path& cue, const std::vector<int>& frames,
                         const DiscOptions& options = {});

// The audio of `frames` frames of track `number` starting at `firstFrame` of that track,
// exactly as WriteDiscImage writes it.
std::vector<uint8_t> GenerateAudio(DiscStyle style, int number, int firstFrame, int frames);

// `frames` frames of the image from disc address `lba` (of one session), read back from its .bin
// file.
std::vector<uint8_t> ReadImageFrames(const DiscImage& image, int lba, int frames);

// Lists `images` as the virtual drives of the current profile, replacing the list:
// $XDG_CONFIG_HOME/korvala/virtual-drives (or ~/.config/korvala/virtual-drives).
void WriteVirtualDriveList(const std::vector<std::filesystem::path>& images);

// Writes a disc image at `cue` and lists it after the profile's current virtual drives.
DiscImage AddVirtualDisc(const std::filesystem::path& cue, const std::vector<int>& frames,
                         const DiscOptions& options = {});

} // namespace korvala::tools
