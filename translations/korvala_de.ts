<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBanner</name>
    <message>
        <source>Audio CD to WAV and MP3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Try &apos;korvala-cli --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;korvala-cli %1 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t Find Any CDROM Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no drive &apos;%1&apos; (see &apos;korvala-cli drives&apos;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no drive %1: there is 1 drive (see &apos;korvala-cli drives&apos;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no drive %1: there are %2 drives (see &apos;korvala-cli drives&apos;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (no disc in drive %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to %1, not &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>format &apos;%1&apos; is not mp3, flac or opus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no WAV files given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the output path %1 is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the output folder %1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an e-mail address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a TCP port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--choose asks on a terminal; use --match N instead</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match to use [1-%1, Enter for 1]: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not the number of a match</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the cover picture %1 is left out: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the fetched cover picture is left out: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give one rip log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large for a rip log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an offset action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--store, --server and --port go with find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>find takes no operand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set takes one number of samples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>show takes no operand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>format &apos;%1&apos; is not mp3, wav, flac or opus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a list of tracks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>track %1 is a data track, not audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disc has no track %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disc holds no audio tracks, only data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tracks selected,please seleced some then try</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a match number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lookup found no match %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the tracks keep their names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliHelp</name>
    <message>
        <source>Usage: korvala-cli COMMAND [OPTIONS]

Rip audio CDs to MP3 or WAV and convert WAV files to MP3, with the settings of
the Korvala window.

Commands:
  drives     list the CD drives, virtual drives included
  toc        show a disc&apos;s tracks and its CDDB disc id
  lookup     look a disc up in the local disc database or on a CDDB server
  rip        copy tracks of a disc to MP3, WAV, FLAC or Opus files
  convert    convert WAV files to MP3 (or FLAC, Opus), several at once
  offset     show or set the read offset of a drive&apos;s model
  verify-log check that a rip log is as it was written

Options:
  -h, --help     show this help, or a command&apos;s help after the command
      --version  show the version

Run &apos;korvala-cli COMMAND --help&apos; for the options of a command.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli drives [--json]

List the CD drives the window offers, in the same order: the physical drives,
then the virtual drives (disc images listed in ~/.config/korvala/virtual-drives).
Each line gives the drive&apos;s index (for --drive), its label, its identification
and its device or image path.

Options:
      --json     print a JSON object for scripts
  -h, --help     show this help
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli toc [--drive N] [--json]

Show the table of contents of the disc in a drive: each track&apos;s number, first
frame, length in frames, time (mm:ss:ff) and size in MiB, then the disc&apos;s CDDB
disc id, the key of its entry in the local disc database, its AccurateRip ids
(id1-id2-cddb) and the path of its result file in the AccurateRip database.

Options:
      --drive N  the drive&apos;s index in &apos;korvala-cli drives&apos;, or its device or
                 image path (default 0)
      --json     print a JSON object for scripts
  -h, --help     show this help
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli lookup [--drive N] [OPTIONS]

Look the disc up as the window&apos;s CDDB button does: in the local disc database
(cdplayer.ini) when &quot;use CDPlayer.ini&quot; is on, else on the CDDB server, with the
stored CDDB settings. An entry read from a server is kept in the local disc
database. Prints the artist, album, year, genre and track titles.

The sources are asked in the stored order (default: MusicBrainz, then CDDB);
the first that knows the disc answers, and what MusicBrainz found is kept in
the local disc database too. When several releases or entries match, all are
listed, numbered; &apos;rip --match N&apos; uses another.

Options:
      --drive N      the drive (see &apos;korvala-cli toc --help&apos;; default 0)
      --server HOST  CDDB server instead of the stored one
      --port PORT    HTTP port instead of the stored one
      --cgi PATH     path of the CDDB script instead of the stored one
      --email ADDR   e-mail address sent in the hello instead of the stored one
      --local-only   ask only the local disc database; nothing goes to the network
      --source LIST  the sources in order instead of the stored order:
                     musicbrainz, cddb and cdtext (the disc&apos;s own CD-Text),
                     comma-separated
      --json         print a JSON object for scripts (with every match)
  -h, --help         show this help

Exit status: 0 found, 1 nothing found or the lookup failed, 3 no connection.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli rip [--drive N] [OPTIONS]

Copy tracks of a disc to files named after the tracks, with the stored encoder,
reading and tag settings. Each frame is read until two reads agree (unless
secure reading is switched off on the window&apos;s &quot;Encode Setting&quot; page), each
track is checked against the AccurateRip database, and a rip log, a CUE sheet
and an M3U playlist go beside the files. The read offset stored for the drive&apos;s
model corrects every read (see &apos;korvala-cli offset --help&apos;). Progress and the outcome go to standard error; Ctrl+C stops: the
file in progress is removed, finished files stay and the tray is unlocked.

Options:
      --drive N        the drive (see &apos;korvala-cli toc --help&apos;; default 0)
      --tracks LIST    track numbers such as 1,3-5 (default: every audio track)
      --format FORMAT  mp3, wav, flac or opus (default: the stored output format;
                       FLAC at the stored level, FLAC and Opus into the MP3 folder)
      --opus-bitrate N Opus bitrate in kbit/s, 64 to 256 (default: the stored
                       one, 160 at first)
      --cover FILE     a JPEG or PNG front cover for the files (default: cover.jpg,
                       cover.png, folder.jpg or front.jpg beside a virtual drive&apos;s
                       image); also saved as cover.jpg/.png beside them
      --output DIR     folder for the files (default: the stored folder)
      --no-lookup      name the tracks Track1, Track2 ... without a lookup (a
                       disc&apos;s CD-Text still names them)
      --name SCHEME    name the files by SCHEME (default: the stored scheme, at
                       first {title}): {albumartist} {artist} {album} {year}
                       {genre} {disc} {track} {track:02} {title}; a / makes a
                       folder, and the log, CUE sheet and playlist go in the
                       first file&apos;s folder
      --no-lookup      name the tracks Track1, Track2 ... without a lookup
      --source LIST    the lookup&apos;s sources in order (see &apos;korvala-cli lookup --help&apos;)
      --match N        name the tracks after match N of the lookup instead of the first
      --choose         list the matches and ask which to use (on a terminal)
      --test-and-copy  read every track twice: a test pass that only checksums,
                       then the copy; a track whose two CRC32s differ fails
                       (on for every rip when stored in the window&apos;s &quot;Reading&quot;
                       group)
  -h, --help           show this help

Exit status: 0 every file written, 1 a failure, 130 stopped by Ctrl+C (143 by SIGTERM).
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli offset [show | set SAMPLES | find [--store]] [--drive N]

Every drive delivers audio a fixed number of samples early or late: its read
offset. Until it is corrected, no rip can match the AccurateRip database. The
correction is kept for the drive&apos;s vendor and model and used by every rip from
drives of that model, here and in the window (&quot;Reading&quot; on the &quot;Encode Setting&quot;
page). Its value for a drive model is published in the AccurateRip drive offset
list; a drive that reads +6 samples is corrected with +6.

&apos;show&apos; (the default) prints the correction stored for the drive&apos;s model; &apos;set&apos;
stores SAMPLES (-2940 to 2940) for it. A rip reads past a track&apos;s edges as
needed; samples that lie outside the disc, which drives cannot read, are filled
with silence, and the rip log names them.

&apos;find&apos; needs a disc the AccurateRip database knows. It reads the first two
audio tracks once, uncorrected, with 2940 samples either side, computes their
AccurateRip v1 checksums at every offset from -2940 to 2940 and prints the
offsets whose checksums the database holds, with how many tracks match and the
confidence behind them, best first.

Options:
      --drive N      the drive (see &apos;korvala-cli toc --help&apos;; default 0)
      --store        find: keep the best offset for the drive&apos;s model
      --server HOST  find: the AccurateRip server (default www.accuraterip.com)
      --port PORT    find: its HTTP port (default 80)
  -h, --help         show this help
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli verify-log FILE

A rip log ends with a line holding the SHA-256 checksum of the text above it.
verify-log computes it again and says whether the log is intact or was edited
after the rip wrote it. The checksum shows edits; it is no signature: anyone
can compute a new one for an edited text.

Options:
  -h, --help     show this help

Exit status: 0 intact, 1 edited, without a checksum line, or not readable.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: korvala-cli convert [--jobs N] [--format FORMAT] [--output DIR] FILES...

Convert 16-bit PCM WAV files to MP3 as the window&apos;s &quot;Wav to Mp3&quot; page does,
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

Exit status: 0 every file converted, 1 some failed, 130 stopped by Ctrl+C (143 by SIGTERM).
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConvertJob</name>
    <message>
        <source>These WAV files could not be converted:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the output would replace the file itself</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CoverControls</name>
    <message>
        <source>Cover Art</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cover picture:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A JPEG or PNG file embedded as every file&apos;s front cover; empty: a cover.jpg beside the disc image, or the fetched one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cover...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a cover picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures (*.jpg *.jpeg *.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cover picture %1 is left out: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The fetched cover picture is left out: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExtractJob</name>
    <message>
        <source>Asking the AccurateRip database...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rip log: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rip log could not be written: %1
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track %1 was written as %2: track %3 has the same name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track %1 was written as %2: its title cannot name a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test and copy read different audio in %1 track: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test and copy read different audio in %1 tracks: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every track was read without error, but the rip log is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Complete Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test pass: reading track %1 (%2 of %3)...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlacSource</name>
    <message>
        <source>the FLAC decoder could not be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is not a FLAC file that can be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the audio has %1 bits a sample; only 16 can be converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the audio has %1 channels; only mono and stereo can be converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the sample rate of %1 Hz is outside 8000 to 192000 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the audio does not match the file&apos;s MD5 checksum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file could not be decoded to the end of its audio</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlacWriter</name>
    <message>
        <source>The FLAC encoder could not be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FLAC encoder refused its settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FLAC encoder could not start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FLAC encoder failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpusWriter</name>
    <message>
        <source>The Opus encoder could not be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Opus encoder refused the tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Opus encoder refused the cover picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Opus encoder could not start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Opus encoder refused its settings: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Opus encoder failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>%1: no output folder is set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the track name cannot name a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Info frame could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OutputFormatControls</name>
    <message>
        <source>Opus kbit/s:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opus bitrate in kbit/s, 64 to 256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReplayGain: track and album values in FLAC, Opus and MP3 files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pipeline</name>
    <message>
        <source>%1 unreadable frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unreadable frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unconfirmed frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unconfirmed frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file could not be read to the end of its audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t write the file %1
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> within %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some audio could not be read from the disc; these files miss it:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some audio was never confirmed (no two reads of it agreed, or it never read); these files hold the drive&apos;s best guess:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access File Raise Error!Maybe the directory doesn&apos;t exist</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>The CDDB server %1:%2 refused the connection or could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disc has no CD-Text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no match %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert a Audio CD,Then Try Again!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t have a internet connection currently!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t get current CD&apos;s infomation from CDDB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmConvert</name>
    <message>
        <source>Please wait a while!</source>
        <translation>Bitte einen Moment warten!</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Current:  </source>
        <translation>Aktuell:  </translation>
    </message>
    <message>
        <source>%p%</source>
        <translation>%p%</translation>
    </message>
    <message>
        <source>Total:  </source>
        <translation>Gesamt:  </translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Korvala </source>
        <translation>Korvala </translation>
    </message>
    <message>
        <source>Extract Tracks</source>
        <translation>Titel auslesen</translation>
    </message>
    <message>
        <source>Available Devices List:    </source>
        <translation>Verfügbare Laufwerke:    </translation>
    </message>
    <message>
        <source>Track Name</source>
        <translation>Titelname</translation>
    </message>
    <message>
        <source>Track No.</source>
        <translation>Titel Nr.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Size(MB)</source>
        <translation>Größe(MB)</translation>
    </message>
    <message>
        <source>Eject/Push</source>
        <translation>Lade auf/zu</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle wählen</translation>
    </message>
    <message>
        <source>CDDB</source>
        <translation>CDDB</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Auslesen</translation>
    </message>
    <message>
        <source>Wav to Mp3</source>
        <translation>Wav zu Mp3</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Abtastrate</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>ADD</source>
        <translation>HINZUFÜGEN</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Umwandeln</translation>
    </message>
    <message>
        <source>Encode Setting</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>Encode Parameter Setting</source>
        <translation>Kodierparameter</translation>
    </message>
    <message>
        <source>Sample Rate:  </source>
        <translation>Abtastrate:  </translation>
    </message>
    <message>
        <source>32000Hz</source>
        <translation>32000Hz</translation>
    </message>
    <message>
        <source>44100Hz</source>
        <translation>44100Hz</translation>
    </message>
    <message>
        <source>48000Hz</source>
        <translation>48000Hz</translation>
    </message>
    <message>
        <source>Bit Rate:  </source>
        <translation>Bitrate:  </translation>
    </message>
    <message>
        <source>32kbps</source>
        <translation>32kbps</translation>
    </message>
    <message>
        <source>40kbps</source>
        <translation>40kbps</translation>
    </message>
    <message>
        <source>48kbps</source>
        <translation>48kbps</translation>
    </message>
    <message>
        <source>56kbps</source>
        <translation>56kbps</translation>
    </message>
    <message>
        <source>64kbps</source>
        <translation>64kbps</translation>
    </message>
    <message>
        <source>80kbps</source>
        <translation>80kbps</translation>
    </message>
    <message>
        <source>96kbps</source>
        <translation>96kbps</translation>
    </message>
    <message>
        <source>112kbps</source>
        <translation>112kbps</translation>
    </message>
    <message>
        <source>128kbps</source>
        <translation>128kbps</translation>
    </message>
    <message>
        <source>160kbps</source>
        <translation>160kbps</translation>
    </message>
    <message>
        <source>192kbps</source>
        <translation>192kbps</translation>
    </message>
    <message>
        <source>224kbps</source>
        <translation>224kbps</translation>
    </message>
    <message>
        <source>256kbps</source>
        <translation>256kbps</translation>
    </message>
    <message>
        <source>320kbps</source>
        <translation>320kbps</translation>
    </message>
    <message>
        <source>Channel:  </source>
        <translation>Kanäle:  </translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Joint Stereo</source>
        <translation>Joint Stereo</translation>
    </message>
    <message>
        <source>Dual Channel</source>
        <translation>Zweikanal</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>VBR Mode:  </source>
        <translation>VBR-Modus:  </translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>CBR</translation>
    </message>
    <message>
        <source>VBR_Default</source>
        <translation>VBR_Standard</translation>
    </message>
    <message>
        <source>VBR_Old</source>
        <translation>VBR_Alt</translation>
    </message>
    <message>
        <source>VBR_New</source>
        <translation>VBR_Neu</translation>
    </message>
    <message>
        <source>ABR</source>
        <translation>ABR</translation>
    </message>
    <message>
        <source>Max Bit Rate:  </source>
        <translation>Max. Bitrate:  </translation>
    </message>
    <message>
        <source>VBR Quality: </source>
        <translation>VBR-Qualität: </translation>
    </message>
    <message>
        <source>0(high)</source>
        <translation>0(hoch)</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9(low)</source>
        <translation>9(niedrig)</translation>
    </message>
    <message>
        <source>Preset Encode Quality: </source>
        <translation>Qualitätsvorgabe: </translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>KW</translation>
    </message>
    <message>
        <source>AM</source>
        <translation>MW</translation>
    </message>
    <message>
        <source>FM</source>
        <translation>UKW</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>Radio</translation>
    </message>
    <message>
        <source>Tape</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>HiFi</source>
        <translation>HiFi</translation>
    </message>
    <message>
        <source>CD</source>
        <translation>CD</translation>
    </message>
    <message>
        <source>Studio</source>
        <translation>Studio</translation>
    </message>
    <message>
        <source>ABR Bitrate(32000-320000): </source>
        <translation>ABR-Bitrate (32000-320000): </translation>
    </message>
    <message>
        <source>176000</source>
        <translation>176000</translation>
    </message>
    <message>
        <source>kbps</source>
        <translation>kbps</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Strict ISO</source>
        <translation>Strikt nach ISO</translation>
    </message>
    <message>
        <source>Output Format</source>
        <translation>Ausgabeformat</translation>
    </message>
    <message>
        <source>mp3</source>
        <translation>mp3</translation>
    </message>
    <message>
        <source>wave</source>
        <translation>wave</translation>
    </message>
    <message>
        <source>flac</source>
        <translation>flac</translation>
    </message>
    <message>
        <source>FLAC level:</source>
        <translation>FLAC-Stufe:</translation>
    </message>
    <message>
        <source>FLAC compression level: 0 fastest, 8 smallest</source>
        <translation>FLAC-Kompressionsstufe: 0 am schnellsten, 8 am kleinsten</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>ReplayGain: track and album values in FLAC and MP3 files</source>
        <translation>ReplayGain: Titel- und Albumwerte in FLAC- und MP3-Dateien</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>File Output Path</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Mp3 File Output Path:  </source>
        <translation>Ordner für Mp3-Dateien:  </translation>
    </message>
    <message>
        <source>Select...</source>
        <translation>Auswählen...</translation>
    </message>
    <message>
        <source>Wav File Output Path:  </source>
        <translation>Ordner für Wav-Dateien:  </translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Secure reading (until two reads agree)</source>
        <translation>Sicheres Lesen (2 gleiche Lesungen)</translation>
    </message>
    <message>
        <source>Verify with AccurateRip</source>
        <translation>Mit AccurateRip prüfen</translation>
    </message>
    <message>
        <source>Read offset:</source>
        <translation>Leseversatz:</translation>
    </message>
    <message>
        <source>The read offset correction of this drive&apos;s model, in samples (kept per model; see the drive offset list of AccurateRip)</source>
        <translation>Die Leseversatzkorrektur des Modells dieses Laufwerks, in Samples (je Modell gespeichert; siehe die Laufwerksversatzliste von AccurateRip)</translation>
    </message>
    <message>
        <source> samples</source>
        <translation> Samples</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>CDDB &amp;&amp; ID3 Tag</source>
        <translation>CDDB &amp;&amp; ID3-Tag</translation>
    </message>
    <message>
        <source>CDDB Setting</source>
        <translation>CDDB-Einstellungen</translation>
    </message>
    <message>
        <source>CDDB Server: </source>
        <translation>CDDB-Server: </translation>
    </message>
    <message>
        <source>gnudb.gnudb.org</source>
        <translation>gnudb.gnudb.org</translation>
    </message>
    <message>
        <source>CDDB CGI: </source>
        <translation>CDDB-CGI: </translation>
    </message>
    <message>
        <source>/~cddb/cddb.cgi</source>
        <translation>/~cddb/cddb.cgi</translation>
    </message>
    <message>
        <source>HTTP Port: </source>
        <translation>HTTP-Port: </translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>Your E-Mail: </source>
        <translation>Ihre E-Mail: </translation>
    </message>
    <message>
        <source>use CDPlayer.ini</source>
        <translation>CDPlayer.ini verwenden</translation>
    </message>
    <message>
        <source>Common ID3 Tag</source>
        <translation>Gemeinsames ID3-Tag</translation>
    </message>
    <message>
        <source>Artist:  </source>
        <translation>Interpret:  </translation>
    </message>
    <message>
        <source>Album:  </source>
        <translation>Album:  </translation>
    </message>
    <message>
        <source>Year:  </source>
        <translation>Jahr:  </translation>
    </message>
    <message>
        <source>Genre: </source>
        <translation>Genre: </translation>
    </message>
    <message>
        <source>Comment:  </source>
        <translation>Kommentar:  </translation>
    </message>
    <message>
        <source>Composer:  </source>
        <translation>Komponist:  </translation>
    </message>
    <message>
        <source>Orig. Artist:  </source>
        <translation>Orig. Interpret:  </translation>
    </message>
    <message>
        <source>Copyright:  </source>
        <translation>Copyright:  </translation>
    </message>
    <message>
        <source>URL:  </source>
        <translation>URL:  </translation>
    </message>
    <message>
        <source>Encoded by:  </source>
        <translation>Kodiert von:  </translation>
    </message>
    <message>
        <source>use ID3v1</source>
        <translation>ID3v1 nutzen</translation>
    </message>
    <message>
        <source>use ID3v2</source>
        <translation>ID3v2 nutzen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Korvala 1.0</source>
        <translation>Korvala 1.0</translation>
    </message>
    <message>
        <source>      Korvala is a powerful Audio CD extract application,it can extracting  digital audio tracks directly from compact discs to audio formats MP3, WAV,  with perfect output quality and highly extract speed.</source>
        <translation>      Korvala ist ein leistungsfähiges Programm zum Auslesen von Audio-CDs. Es liest digitale Audiotitel direkt von CDs in die Audioformate MP3 und WAV, in vollendeter Qualität und mit hoher Geschwindigkeit.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>TrackOutcome</name>
    <message>
        <source>%1 unreadable frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unreadable frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unconfirmed frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unconfirmed frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (written short)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (the drive&apos;s best guess)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ripped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserDialogs</name>
    <message>
        <source>ERROR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wave(*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korvala::HelpViewer</name>
    <message>
        <source>The help page is not installed. Korvala looks for it in help/index.html beside the program and in share/korvala/help/index.html of its installation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program could open the help page. You can open it in your browser yourself:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korvala::TfrmConvert</name>
    <message>
        <source>Complete Success!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korvala::TfrmMain</name>
    <message>
        <source>Can&apos;t Find Any CDROM Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files cannot be converted and were not added:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please add some wav file then to try again!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test and copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read every track twice: a test pass that only checksums it, then the copy. A track whose two CRC32s differ fails.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>De-emphasis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take the pre-emphasis out of tracks recorded with it when they are encoded to MP3. WAV and FLAC files always keep the disc&apos;s audio.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disc holds no audio tracks, only data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tracks selected,please seleced some then try</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eject the disc when the rip is done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Look up new discs automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rip is done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The conversion is done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rip was stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The conversion was stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rip failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The conversion failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Complete Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Look Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Look up in the sources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other matches…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lookup order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MusicBrainz server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sources:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name the disc after:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Names:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields: {albumartist} {artist} {album} {year} {genre} {disc} {track} {track:02} {title}. A / makes a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name Example</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Artist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Album</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find this drive&apos;s read offset: reads the first tracks of a disc the AccurateRip database knows and compares them at every offset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The offset search needs an audio CD in the drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AccurateRip database does not know this disc, so it cannot tell the drive&apos;s offset. Try another disc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AccurateRip database could not be asked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read offset found: %1 samples.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 of %3 track match (confidence %4)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 of %3 tracks match (confidence %4)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
OK on this page keeps it for %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a output path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a valid Average Bit Rate!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average Bit Rate must be between 32000kbps and 320000kbps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encode Parameter Setup OK!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Default Encoding Parameters OK!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set CDDB &amp; ID3 Default Parameter OK!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set CDDB &amp; ID3 Parameter OK!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
