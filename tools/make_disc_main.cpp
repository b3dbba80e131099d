// korvala-make-disc: writes a BIN/CUE disc image of generated audio tracks, optionally lists it
// as a virtual drive and names it in the local disc database. `--help` tells the details.

#include "disc_image.h"
#include "local_disc_entry.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The text repeats limits and values that the code holds elsewhere, such as the 99 tracks, the 100
// minutes and the 11400 frames between sessions. A change to one of those must be made here too.
constexpr const char* kHelp =
    R"(Usage: korvala-make-disc [OPTION]... OUTPUT.cue FRAMES...

Writes a disc image that Korvala can read as a CD: OUTPUT.cue and OUTPUT.bin beside it,
with one audio track per FRAMES argument, in that order.

FRAMES is a track's length in CD frames (sectors): 75 frames make one second, and a frame
holds 2352 bytes (588 stereo samples of 16 bits at 44100 Hz). 4500 frames are one minute.
A disc holds 1 to 99 tracks of at least one frame each, shorter than 100 minutes in all.

Options:
  --style tones|pattern   what the audio tracks hold: "tones", a soft arpeggio on a
                          different note per track (pleasant to listen to); "pattern"
                          (the default), bytes that differ in every frame, so a misplaced
                          frame shows when a rip is compared with the image
  --data-track FRAMES     add a data track of FRAMES frames after the audio tracks, as on
                          an enhanced CD; Korvala shows it but has nothing to rip from it
  --data-session          put the data track in a second session, as a real enhanced CD
                          (CD Extra) has it: the sheet gets REM SESSION lines, and the disc
                          places the data track 11400 frames (the lead-out, lead-in and
                          pre-gap between the sessions) after the end of the last audio
                          track; the image holds no bytes for that gap (needs --data-track)
  --flags N=FLAGS         a FLAGS line for audio track N, such as 3=PRE or 1="PRE DCP"
                          (PRE: recorded with pre-emphasis; DCP: copying permitted)
  --isrc N=CODE           audio track N's ISRC (12 capital letters and digits)
  --pregap N=FRAMES       audio track N (from 2 on) gets an INDEX 00 FRAMES before its
                          INDEX 01; the gap is the end of the track before it
  --catalog DIGITS        the disc's media catalog number (13 digits), a CATALOG line
  --hidden FRAMES         track 1 starts FRAMES frames into the disc, with audio of its
                          own before it: a hidden track, INDEX 00 of track 1
  --hidden-silent FRAMES  the same, the gap holding digital silence
  --cdplayer-ini FILE     also write the disc's entry into the local disc database FILE
                          (Korvala reads $XDG_DATA_HOME/korvala/cdplayer.ini, by default
                          ~/.local/share/korvala/cdplayer.ini); other discs in it are kept
  --artist TEXT, --album TEXT, --year TEXT, --genre TEXT
                          the entry's disc fields (with --cdplayer-ini)
  --title TEXT            the next audio track's name in the entry, once per track in
                          order; tracks without one are named "Track N"
  --cd-text               also write --artist, --album and each --title into the sheet as
                          CD-Text (PERFORMER and TITLE lines), as a disc carrying it has
  --performer TEXT        the next audio track's own performer in the CD-Text, once per
                          track in order (with --cd-text)
  --help                  show this text and exit

To play the image in Korvala, add the full path of OUTPUT.cue as a line of
$XDG_CONFIG_HOME/korvala/virtual-drives (by default ~/.config/korvala/virtual-drives)
and start Korvala: the image appears as a drive after the real ones.

Example: three tracks of 30, 45 and 20 seconds, named in the local database:
  korvala-make-disc --style tones --cdplayer-ini ~/.local/share/korvala/cdplayer.ini \
      --artist "Me" --album "Test Disc" --title One --title Two --title Three \
      ~/discs/test.cue 2250 3375 1500

Exit status: 0 on success, 1 when a file cannot be written, 2 for wrong arguments.
)";

// Returns the exit status for wrong arguments, so that main can report and leave in one statement.
// It writes to the error stream, while the text of `--help` goes to standard output.
int Usage(const std::string& problem) {
    std::cerr << "korvala-make-disc: " << problem << "\n"
              << "usage: korvala-make-disc [OPTION]... OUTPUT.cue FRAMES...\n"
              << "Try 'korvala-make-disc --help' for more information.\n";
    return 2;
}

// Accepts a number only if it fills the whole text: "75x", "+75", " 75" and the empty string all
// give nullopt, as does a value too large for an int. A minus sign does parse, so callers must
// check the range themselves. It also reads the track numbers in N=VALUE arguments.
std::optional<int> ParseFrames(const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text)
        return std::nullopt;
    return value;
}

} // namespace

// Works in three stages: read all arguments, check the options against each other, then write the
// image and, if asked for, the database entry. Nothing is written until the first two have passed.
int main(int argc, char** argv) {
    using namespace korvala::tools;
    DiscOptions options;
    // Stays unset without the option, which is how the later steps know whether an entry is
    // wanted.
    std::optional<std::string> ini;
    LocalDiscEntry entry;
    // Remembers that a field such as `--artist` was given, even with an empty value, which `entry`
    // alone could not show.
    bool entryFields = false;
    bool cdText = false;
    // Kept apart from `options` until it is known whether `--cd-text` was given, as that may come
    // later on the command line.
    std::vector<std::string> performers;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes effect at once, so arguments after it are not looked at; a wrong one before it is
        // still reported first.
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        }
        // Each option that reads `argv[++i]` below must be in this list, because the test after it
        // is what keeps that read inside the arguments. An option listed here without a branch of
        // its own would end up in the shared branch near the end and be taken for a title.
        const bool takesValue = arg == "--style" || arg == "--data-track" || arg == "--flags" ||
                                arg == "--isrc" || arg == "--pregap" || arg == "--catalog" ||
                                arg == "--hidden" || arg == "--hidden-silent" ||
                                arg == "--cdplayer-ini" || arg == "--artist" || arg == "--album" ||
                                arg == "--year" || arg == "--genre" || arg == "--title" ||
                                arg == "--performer";
        if (takesValue && i + 1 >= argc)
            return Usage(arg + " needs a value");
        if (arg == "--style") {
            const std::string style = argv[++i];
            if (style == "tones")
                options.style = DiscStyle::Tones;
            else if (style == "pattern")
                options.style = DiscStyle::Pattern;
            else
                return Usage("unknown style '" + style + "' (tones or pattern)");
        } else if (arg == "--data-track") {
            const auto frames = ParseFrames(argv[++i]);
            if (!frames || *frames < 1)
                return Usage("--data-track takes a number of frames above 0");
            // A repeated option replaces the earlier value.
            options.dataTrackFrames = *frames;
        } else if (arg == "--flags" || arg == "--isrc" || arg == "--pregap") {
            const std::string value = argv[++i];
            // Only the first '=' separates, so the value may contain others.
            const auto equals = value.find('=');
            const auto track = equals == std::string::npos
                                   ? std::nullopt
                                   : ParseFrames(value.substr(0, equals).c_str());
            if (!track || *track < 1 || *track > 99)
                return Usage(arg + " takes TRACK=VALUE, TRACK from 1 to 99");
            const std::string text = value.substr(equals + 1);
            // Track N is stored at N - 1, the position where WriteDiscImage looks it up.
            const auto index = static_cast<std::size_t>(*track - 1);
            if (arg == "--pregap") {
                const auto frames = ParseFrames(text.c_str());
                // Track 1 is refused because the gap before it is set with `--hidden`.
                if (!frames || *frames < 1 || *track < 2)
                    return Usage("--pregap takes TRACK=FRAMES, TRACK from 2 on, FRAMES above 0");
                // The list only ever grows, so the options can name tracks in any order. 3=150
                // makes it {0, 0, 150}, and a following 2=75 keeps the length and gives {0, 75,
                // 150}. The zeros mean no pregap.
                options.pregaps.resize(std::max(options.pregaps.size(), index + 1));
                options.pregaps[index] = *frames;
            } else {
                auto& list = arg == "--flags" ? options.trackFlags : options.isrcs;
                // Tracks skipped over get an empty string, for which no line is written.
                list.resize(std::max(list.size(), index + 1));
                list[index] = text;
            }
        } else if (arg == "--catalog") {
            // The digits are checked in WriteDiscImage, as an ISRC's characters are; its exception
            // still ends in the status for wrong arguments.
            options.catalog = argv[++i];
        } else if (arg == "--hidden" || arg == "--hidden-silent") {
            const auto frames = ParseFrames(argv[++i]);
            if (!frames || *frames < 1)
                return Usage(arg + " takes a number of frames above 0");
            // Both options set the same two fields, so the last one given decides the length and
            // whether the gap is silent.
            options.hiddenFrames = *frames;
            options.hiddenSilent = arg == "--hidden-silent";
        } else if (arg == "--cdplayer-ini") {
            ini = argv[++i];
        } else if (arg == "--data-session") {
            options.dataSession = true;
        } else if (arg == "--cd-text") {
            cdText = true;
        } else if (arg == "--performer") {
            performers.push_back(argv[++i]);
        } else if (takesValue) {
            const std::string value = argv[++i];
            entryFields = true;
            if (arg == "--artist")
                entry.artist = value;
            else if (arg == "--album")
                entry.album = value;
            else if (arg == "--year")
                entry.year = value;
            else if (arg == "--genre")
                entry.genre = value;
            else
                entry.titles.push_back(value);
        } else if (arg.starts_with("--")) {
            return Usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // The first positional argument is the sheet's path and the rest are lengths. They may stand
    // between options.
    if (positional.size() < 2)
        return Usage("an OUTPUT.cue and at least one track length are needed");
    // These checks wait until the loop is done because the options may come in any order.
    if (entryFields && !ini && !cdText)
        return Usage("--artist, --album, --year, --genre and --title need --cdplayer-ini");
    if (options.dataSession && options.dataTrackFrames == 0)
        return Usage("--data-session needs --data-track");
    if (!performers.empty() && !cdText)
        return Usage("--performer needs --cd-text");
    // The album becomes the disc's TITLE and the artist its PERFORMER. The entry keeps its own
    // copies, so the same texts can serve the sheet and the database.
    if (cdText) {
        options.title = entry.album;
        options.performer = entry.artist;
        options.trackTitles = entry.titles;
        options.trackPerformers = performers;
    }

    std::vector<int> frames;
    for (std::size_t i = 1; i < positional.size(); ++i) {
        // Zero and negative lengths pass here and are refused by WriteDiscImage.
        const auto value = ParseFrames(positional[i].c_str());
        if (!value)
            return Usage("'" + positional[i] + "' is not a number of frames");
        frames.push_back(*value);
    }
    try {
        const DiscImage image = WriteDiscImage(positional[0], frames, options);
        // The lead-out address serves as the disc's length, so hidden frames and a session gap are
        // included. Lengths of 2250, 3375 and 1500 print "3 tracks, 7125 frames".
        std::cout << image.cue.string() << ": " << image.tracks.size() << " tracks, "
                  << image.leadOut << " frames\n";
        if (ini) {
            // Has to follow the image, whose finished track layout determines the section the
            // entry goes into. If this step fails, the image files stay in place and the exit
            // status is 1.
            WriteLocalDiscEntry(*ini, image, entry);
            std::cout << *ini << ": entry written\n";
        }
    } catch (const std::invalid_argument& error) {
        return Usage(error.what());
    } catch (const std::exception& error) {
        std::cerr << "korvala-make-disc: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
