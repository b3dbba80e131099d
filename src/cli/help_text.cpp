/*
 * Keeps the help pages of korvala-cli as raw string literals and hands them out by command name.
 * QT_TRANSLATE_NOOP leaves a literal as it is and only marks it for Qt's translation tools under
 * the context "CliHelp"; HelpText does the lookup at run time, with the whole English page as the
 * key. A single changed character, spaces and line breaks included, therefore makes a new key, and
 * the page appears in English until its translations follow. Option names, ranges and exit
 * statuses are plain text here, so they have to change together with the code that parses or
 * returns them.
 */
#include "cli/help_text.h"

#include "cli/cli_text.h"
#include "common/app_info.h"

namespace korvala::cli {

namespace {

// The text begins right after the opening parenthesis, so no blank line comes first, and it ends
// with a line break of its own. A closing parenthesis followed directly by a double quote would
// end the literal early, in this page and in the ones below. A new command needs a line in this
// list, a page of its own and a branch in HelpText; the compiler notices none of the three when it
// is forgotten.
constexpr const char* kOverview =
    QT_TRANSLATE_NOOP("CliHelp", R"(Usage: korvala-cli COMMAND [OPTIONS]

Rip audio CDs to MP3 or WAV and convert WAV files to MP3, with the settings of
the Korvala window.

Commands:
  drives     list the CD drives, virtual drives included
  toc        show a disc's tracks and its CDDB disc id
  lookup     look a disc up in the local disc database or on a CDDB server
  rip        copy tracks of a disc to MP3, WAV, FLAC or Opus files
  convert    convert WAV files to MP3 (or FLAC, Opus), several at once
  offset     show or set the read offset of a drive's model
  verify-log check that a rip log is as it was written

Options:
  -h, --help     show this help, or a command's help after the command
      --version  show the version

Run 'korvala-cli COMMAND --help' for the options of a command.
)");

// The order promised here matters beyond the listing, because --drive takes the printed index.
// With two physical drives at 0 and 1, the first virtual drive is 2, and it becomes 3 once another
// physical drive is attached. Scripts that need a lasting name can pass the device or image path
// instead.
constexpr const char* kDrives = QT_TRANSLATE_NOOP("CliHelp", R"(Usage: korvala-cli drives [--json]

List the CD drives the window offers, in the same order: the physical drives,
then the virtual drives (disc images listed in
~/.config/korvala/virtual-drives). Each line gives the drive's index
(for --drive), its label, its identification and its device or image path.

Options:
      --json     print a JSON object for scripts
  -h, --help     show this help
)");

// The pages of lookup, rip and offset send the reader here for the forms --drive accepts, so that
// description has to stay in this page. Times count 75 frames to the second: a track of 15000
// frames lasts 200 seconds, shown as 03:20:00, and at 2352 bytes a frame it takes about 33.65 MiB.
constexpr const char* kToc =
    QT_TRANSLATE_NOOP("CliHelp", R"(Usage: korvala-cli toc [--drive N] [--json]

Show the table of contents of the disc in a drive: each track's number, first
frame, length in frames, time (mm:ss:ff) and size in MiB, then the disc's CDDB
disc id, the key of its entry in the local disc database, its AccurateRip ids
(id1-id2-cddb) and the path of its result file in the AccurateRip database.

Options:
      --drive N  the drive's index in 'korvala-cli drives', or its device or
                 image path (default 0)
      --json     print a JSON object for scripts
  -h, --help     show this help
)");

// The numbers in the listing start at 1, and RunRip turns --match N into index N - 1, so both must
// keep counting the same way. Status 3 is kExitNoConnection, kept apart from 1 so that a script
// can tell a missing network from an unknown disc. The page of rip refers to this one for the form
// of --source.
constexpr const char* kLookup =
    QT_TRANSLATE_NOOP("CliHelp", R"(Usage: korvala-cli lookup [--drive N] [OPTIONS]

Look the disc up as the window's CDDB button does: in the local disc database
(cdplayer.ini) when "use CDPlayer.ini" is on, else on the CDDB server, with the
stored CDDB settings. An entry read from a server is kept in the local disc
database. Prints the artist, album, year, genre and track titles.

The sources are asked in the stored order (default: MusicBrainz, then CDDB);
the first that knows the disc answers, and what MusicBrainz found is kept in
the local disc database too. When several releases or entries match, all are
listed, numbered; 'rip --match N' uses another.

Options:
      --drive N      the drive (see 'korvala-cli toc --help'; default 0)
      --server HOST  CDDB server instead of the stored one
      --port PORT    HTTP port instead of the stored one
      --cgi PATH     path of the CDDB script instead of the stored one
      --email ADDR   e-mail address sent in the hello instead of the stored one
      --local-only   ask only the local disc database; nothing goes to the
                     network
      --source LIST  the sources in order instead of the stored order:
                     musicbrainz, cddb and cdtext (the disc's own CD-Text),
                     comma-separated
      --json         print a JSON object for scripts (with every match)
  -h, --help         show this help

Exit status: 0 found, 1 nothing found or the lookup failed, 3 no connection.
)");

// The defaults describe what RunRip falls back to, and the Opus range is the one OpusBitrateOption
// accepts. RunRip takes 1 to 99 for --match. The two stop statuses follow the shell custom of 128
// plus the signal number: 128 + 2 for SIGINT gives 130, 128 + 15 for SIGTERM gives 143.
constexpr const char* kRip =
    QT_TRANSLATE_NOOP("CliHelp", R"(Usage: korvala-cli rip [--drive N] [OPTIONS]

Copy tracks of a disc to files named after the tracks, with the stored encoder,
reading and tag settings. Each frame is read until two reads agree (unless
secure reading is switched off on the window's "Encode Setting" page), each
track is checked against the AccurateRip database, and a rip log, a CUE sheet
and an M3U playlist go beside the files. The read offset stored for the drive's
model corrects every read (see 'korvala-cli offset --help'). Progress and the
outcome go to standard error; Ctrl+C stops: the file in progress is removed,
finished files stay and the tray is unlocked.

Options:
      --drive N        the drive (see 'korvala-cli toc --help'; default 0)
      --tracks LIST    track numbers such as 1,3-5 (default: every audio track)
      --format FORMAT  mp3, wav, flac or opus (default: the stored output
                       format; FLAC at the stored level, FLAC and Opus into
                       the MP3 folder)
      --opus-bitrate N Opus bitrate in kbit/s, 64 to 256 (default: the stored
                       one, 160 at first)
      --cover FILE     a JPEG or PNG front cover for the files (default:
                       cover.jpg, cover.png, folder.jpg or front.jpg beside a
                       virtual drive's image); also saved as cover.jpg/.png
                       beside them
      --output DIR     folder for the files (default: the stored folder)
      --no-lookup      name the tracks Track1, Track2 ... without a lookup (a
                       disc's CD-Text still names them)
      --name SCHEME    name the files by SCHEME (default: the stored scheme, at
                       first {title}): {albumartist} {artist} {album} {year}
                       {genre} {disc} {track} {track:02} {title}; a / makes a
                       folder, and the log, CUE sheet and playlist go in the
                       first file's folder
      --source LIST    the lookup's sources in order (see
                       'korvala-cli lookup --help')
      --match N        name the tracks after match N of the lookup instead of
                       the first
      --choose         list the matches and ask which to use (on a terminal)
      --test-and-copy  read every track twice: a test pass that only checksums,
                       then the copy; a track whose two CRC32s differ fails
                       (on for every rip when stored in the window's "Reading"
                       group)
  -h, --help           show this help

Exit status: 0 every file written, 1 a failure, 130 stopped by Ctrl+C (143 by
SIGTERM).
)");

// 2940 samples are five CD frames of 588 samples each. The limit stands here in digits, while
// RunOffset checks against kMaxStoredReadOffset, so a change of that constant has to be carried
// into this page and its translations. Options marked "find:" are refused by RunOffset when the
// action is show or set.
constexpr const char* kOffset = QT_TRANSLATE_NOOP(
    "CliHelp", R"(Usage: korvala-cli offset [show | set SAMPLES | find [--store]] [--drive N]

Every drive delivers audio a fixed number of samples early or late: its read
offset. Until it is corrected, no rip can match the AccurateRip database. The
correction is kept for the drive's vendor and model and used by every rip from
drives of that model, here and in the window ("Reading" on the "Encode Setting"
page). Its value for a drive model is published in the AccurateRip drive offset
list; a drive that reads +6 samples is corrected with +6.

'show' (the default) prints the correction stored for the drive's model; 'set'
stores SAMPLES (-2940 to 2940) for it. A rip reads past a track's edges as
needed; samples that lie outside the disc, which drives cannot read, are filled
with silence, and the rip log names them.

'find' needs a disc the AccurateRip database knows. It reads the first two
audio tracks once, uncorrected, with 2940 samples either side, computes their
AccurateRip v1 checksums at every offset from -2940 to 2940 and prints the
offsets whose checksums the database holds, with how many tracks match and the
confidence behind them, best first.

Options:
      --drive N      the drive (see 'korvala-cli toc --help'; default 0)
      --store        find: keep the best offset for the drive's model
      --server HOST  find: the AccurateRip server (default www.accuraterip.com)
      --port PORT    find: its HTTP port (default 80)
  -h, --help         show this help
)");

// An edited log and one without a checksum line share status 1, so a script that must tell them
// apart has to read the line RunVerifyLog prints.
constexpr const char* kVerifyLog =
    QT_TRANSLATE_NOOP("CliHelp", R"(Usage: korvala-cli verify-log FILE

A rip log ends with a line holding the SHA-256 checksum of the text above it.
verify-log computes it again and says whether the log is intact or was edited
after the rip wrote it. The checksum shows edits; it is no signature: anyone
can compute a new one for an edited text.

Options:
  -h, --help     show this help

Exit status: 0 intact, 1 edited, without a checksum line, or not readable.
)");

// Two things differ from rip: the format falls back to mp3 and not to the stored one, and wav is
// not offered. The paths written go to standard output and progress to standard error, so the list
// can be piped into another program without progress text in it.
constexpr const char* kConvert = QT_TRANSLATE_NOOP(
    "CliHelp", R"(Usage: korvala-cli convert [--jobs N] [--format FORMAT] [--output DIR] FILES...

Convert 16-bit PCM WAV files to MP3 as the window's "Wav to Mp3" page does,
with the stored encoder settings and tag switches, N files at once, each with
its own encoder stream. Each MP3 is named after its WAV file and titled with
that name. The MP3s written are printed on standard output in the order of the
files given; progress goes to standard error. A file that fails is reported
and the others go on. Ctrl+C stops every file in progress: nothing partial is
left and earlier files of the same names are untouched.

With --format flac or opus the files become FLAC (at the stored level) or Opus
instead, untagged but for the title; 16-bit FLAC files are taken as input too.

Options:
      --jobs N          files converted at once (default: the number of
                        processors)
      --format FORMAT   mp3, flac or opus (default: mp3)
      --opus-bitrate N  Opus bitrate in kbit/s, 64 to 256 (default: the stored
                        one, 160 at first)
      --output DIR      folder for the files (default: the stored MP3 folder)
  -h, --help            show this help

Exit status: 0 every file converted, 1 some failed, 130 stopped by Ctrl+C
(143 by SIGTERM).
)");

} // namespace

// Names are compared exactly, with case, and the page is translated on each call, so the
// translators have to be installed first, as main does. The context passed here must equal the one
// in the macros above; otherwise Qt finds no entry and returns the English text.
std::string HelpText(std::string_view command) {
    if (command == "drives")
        return Say(QCoreApplication::translate("CliHelp", kDrives));
    if (command == "toc")
        return Say(QCoreApplication::translate("CliHelp", kToc));
    if (command == "lookup")
        return Say(QCoreApplication::translate("CliHelp", kLookup));
    if (command == "rip")
        return Say(QCoreApplication::translate("CliHelp", kRip));
    if (command == "convert")
        return Say(QCoreApplication::translate("CliHelp", kConvert));
    if (command == "offset")
        return Say(QCoreApplication::translate("CliHelp", kOffset));
    if (command == "verify-log")
        return Say(QCoreApplication::translate("CliHelp", kVerifyLog));
    // Reached with an empty name and with any name not matched above, so a caller gets a page in
    // every case and no sign that the name was unknown.
    return Say(QCoreApplication::translate("CliHelp", kOverview));
}

// Left untranslated, so scripts read the same line under any locale. The first part is made a
// std::string because + does not join two plain C strings.
std::string VersionText() {
    return std::string("korvala-cli ") + kAppVersion + "\n";
}

} // namespace korvala::cli
