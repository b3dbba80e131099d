<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBanner</name>
    <message>
        <source>Audio CD to WAV and MP3</source>
        <translation>Audio-CD zu WAV und MP3</translation>
    </message>
</context>
<context>
    <name>AccurateRip</name>
    <message>
        <source>cannot resolve %1</source>
        <translation>%1 lässt sich nicht auflösen</translation>
    </message>
    <message>
        <source>cannot connect to %1</source>
        <translation>keine Verbindung zu %1</translation>
    </message>
    <message>
        <source>the connection to %1 failed</source>
        <translation>die Verbindung zu %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 took too long to answer</source>
        <translation>%1 hat zu lange nicht geantwortet</translation>
    </message>
    <message>
        <source>%1 stopped answering</source>
        <translation>%1 antwortet nicht mehr</translation>
    </message>
    <message>
        <source>the answer is too long for a result file</source>
        <translation>die Antwort ist für eine Ergebnisdatei zu lang</translation>
    </message>
    <message>
        <source>the answer is not a complete HTTP reply</source>
        <translation>die Antwort ist keine vollständige HTTP-Antwort</translation>
    </message>
    <message>
        <source>%1 answered with status %2</source>
        <translation>%1 antwortete mit Status %2</translation>
    </message>
    <message>
        <source>the answer is not a result file</source>
        <translation>die Antwort ist keine Ergebnisdatei</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Try &apos;korvala-cli --help&apos;.</source>
        <translation>Siehe &apos;korvala-cli --help&apos;.</translation>
    </message>
    <message>
        <source>%1 is not a command</source>
        <translation>%1 ist kein Befehl</translation>
    </message>
    <message>
        <source>Try &apos;korvala-cli %1 --help&apos;.</source>
        <translation>Siehe &apos;korvala-cli %1 --help&apos;.</translation>
    </message>
    <message>
        <source>Can&apos;t Find Any CDROM Device</source>
        <translation>Kein CD-Laufwerk gefunden</translation>
    </message>
    <message>
        <source>no drive &apos;%1&apos; (see &apos;korvala-cli drives&apos;)</source>
        <translation>kein Laufwerk &apos;%1&apos; (siehe &apos;korvala-cli drives&apos;)</translation>
    </message>
    <message>
        <source>no drive %1: there is 1 drive (see &apos;korvala-cli drives&apos;)</source>
        <translation>kein Laufwerk %1: es gibt 1 Laufwerk (siehe &apos;korvala-cli drives&apos;)</translation>
    </message>
    <message>
        <source>no drive %1: there are %2 drives (see &apos;korvala-cli drives&apos;)</source>
        <translation>kein Laufwerk %1: es gibt %2 Laufwerke (siehe &apos;korvala-cli drives&apos;)</translation>
    </message>
    <message>
        <source>%1 (no disc in drive %2)</source>
        <translation>%1 (keine CD in Laufwerk %2)</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to %1, not &apos;%2&apos;</source>
        <translation>--jobs erwartet eine Zahl von 1 bis %1, nicht &apos;%2&apos;</translation>
    </message>
    <message>
        <source>format &apos;%1&apos; is not mp3, flac or opus</source>
        <translation>das Format &apos;%1&apos; ist weder mp3 noch flac noch opus</translation>
    </message>
    <message>
        <source>no WAV files given</source>
        <translation>keine WAV-Dateien angegeben</translation>
    </message>
    <message>
        <source>the output path %1 is not a folder</source>
        <translation>der Ausgabepfad %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>the output folder %1 does not exist</source>
        <translation>der Ausgabeordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted</source>
        <translation>%1 von %2 Dateien konnten nicht umgewandelt werden</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an e-mail address</source>
        <translation>&apos;%1&apos; ist keine E-Mail-Adresse</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a TCP port</source>
        <translation>&apos;%1&apos; ist kein TCP-Port</translation>
    </message>
    <message>
        <source>--choose asks on a terminal; use --match N instead</source>
        <translation>--choose fragt im Terminal nach; verwenden Sie stattdessen --match N</translation>
    </message>
    <message>
        <source>Match to use [1-%1, Enter for 1]: </source>
        <translation>Zu verwendender Treffer [1-%1, Eingabe für 1]: </translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not the number of a match</source>
        <translation>&apos;%1&apos; ist keine Trefferzahl</translation>
    </message>
    <message>
        <source>the cover picture %1 is left out: %2</source>
        <translation>das Titelbild %1 wird weggelassen: %2</translation>
    </message>
    <message>
        <source>the fetched cover picture is left out: %1</source>
        <translation>das abgerufene Titelbild wird weggelassen: %1</translation>
    </message>
    <message>
        <source>give one rip log</source>
        <translation>geben Sie ein Rip-Protokoll an</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is too large for a rip log</source>
        <translation>%1 ist zu groß für ein Rip-Protokoll</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an offset action</source>
        <translation>&apos;%1&apos; ist keine Aktion von offset</translation>
    </message>
    <message>
        <source>--store, --server and --port go with find</source>
        <translation>--store, --server und --port gehören zu find</translation>
    </message>
    <message>
        <source>find takes no operand</source>
        <translation>find nimmt keinen Operanden</translation>
    </message>
    <message>
        <source>set takes one number of samples</source>
        <translation>set nimmt eine Anzahl Samples</translation>
    </message>
    <message>
        <source>show takes no operand</source>
        <translation>show nimmt keinen Operanden</translation>
    </message>
    <message>
        <source>format &apos;%1&apos; is not mp3, wav, flac or opus</source>
        <translation>das Format &apos;%1&apos; ist weder mp3, wav, flac noch opus</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a list of tracks</source>
        <translation>&apos;%1&apos; ist keine Titelliste</translation>
    </message>
    <message>
        <source>track %1 is a data track, not audio</source>
        <translation>Titel %1 ist ein Datentitel, kein Audio</translation>
    </message>
    <message>
        <source>the disc has no track %1</source>
        <translation>die CD hat keinen Titel %1</translation>
    </message>
    <message>
        <source>the disc holds no audio tracks, only data</source>
        <translation>die CD enthält keine Audiotitel, nur Daten</translation>
    </message>
    <message>
        <source>No tracks selected,please seleced some then try</source>
        <translation>Keine Titel ausgewählt. Bitte Titel auswählen und erneut versuchen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a match number</source>
        <translation>&apos;%1&apos; ist keine Trefferzahl</translation>
    </message>
    <message>
        <source>the lookup found no match %1</source>
        <translation>die Abfrage fand keinen Treffer %1</translation>
    </message>
    <message>
        <source>%1; the tracks keep their names</source>
        <translation>%1; die Titel behalten ihre Namen</translation>
    </message>
    <message>
        <source>error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>Warnung: </translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>die Option &apos;%1&apos; braucht einen Wert</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; takes no value</source>
        <translation>die Option &apos;%1&apos; nimmt keinen Wert</translation>
    </message>
    <message>
        <source>%1 line %2: %3</source>
        <translation>%1 Zeile %2: %3</translation>
    </message>
    <message>
        <source>%1 &apos;%2&apos; is not ISO-8859-1 text</source>
        <translation>%1 &apos;%2&apos; ist kein ISO-8859-1-Text</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a list of sources (musicbrainz, cddb)</source>
        <translation>&apos;%1&apos; ist keine Liste von Quellen (musicbrainz, cddb)</translation>
    </message>
    <message>
        <source>--opus-bitrate takes kbit/s from %1 to %2, not &apos;%3&apos;</source>
        <translation>--opus-bitrate erwartet kbit/s von %1 bis %2, nicht &apos;%3&apos;</translation>
    </message>
    <message>
        <source>offset find needs a disc the AccurateRip database knows: %1</source>
        <translation>offset find braucht eine CD, die die AccurateRip-Datenbank kennt: %1</translation>
    </message>
    <message>
        <source>it does not know this one</source>
        <translation>diese kennt sie nicht</translation>
    </message>
    <message>
        <source>Read offset %1: %2 of %3 track match (confidence %4)</source>
        <translation>Leseversatz %1: %2 von %3 Titel übereinstimmend (Konfidenz %4)</translation>
    </message>
    <message>
        <source>Read offset %1: %2 of %3 tracks match (confidence %4)</source>
        <translation>Leseversatz %1: %2 von %3 Titeln übereinstimmend (Konfidenz %4)</translation>
    </message>
    <message>
        <source>Best: %1 samples (--store keeps it for %2)</source>
        <translation>Bester: %1 Samples (--store speichert ihn für %2)</translation>
    </message>
    <message>
        <source>Read offset of %1 set to %2 samples</source>
        <translation>Leseversatz von %1 auf %2 Samples gesetzt</translation>
    </message>
    <message>
        <source>The reader refuses the read offset %1 of %2</source>
        <translation>Der Leser lehnt den Leseversatz %1 von %2 ab</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number of samples from -%2 to %2</source>
        <translation>&apos;%1&apos; ist keine Anzahl Samples von -%2 bis %2</translation>
    </message>
    <message>
        <source>Read offset of %1: %2 samples</source>
        <translation>Leseversatz von %1: %2 Samples</translation>
    </message>
    <message>
        <source>%1; the tracks are named from the disc&apos;s CD-Text</source>
        <translation>%1; die Titel werden nach dem CD-Text der CD benannt</translation>
    </message>
    <message>
        <source>written: %1</source>
        <translation>geschrieben: %1</translation>
    </message>
    <message>
        <source> (%1 frames unreadable)</source>
        <translation> (%1 Frames unlesbar)</translation>
    </message>
    <message>
        <source> (%1 frames unconfirmed)</source>
        <translation> (%1 Frames unbestätigt)</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>übersprungen: %1</translation>
    </message>
    <message>
        <source>stopped: %1</source>
        <translation>angehalten: %1</translation>
    </message>
    <message>
        <source>stopped, removed: %1</source>
        <translation>angehalten, entfernt: %1</translation>
    </message>
    <message>
        <source>failed: %1: %2</source>
        <translation>fehlgeschlagen: %1: %2</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>all %1%, %2 at once</source>
        <translation>gesamt %1%, %2 gleichzeitig</translation>
    </message>
    <message>
        <source>all %1%</source>
        <translation>gesamt %1%</translation>
    </message>
    <message>
        <source>settings %1: %2</source>
        <translation>Einstellungen %1: %2</translation>
    </message>
    <message>
        <source>[virtual]</source>
        <translation>[virtuell]</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Frames</translation>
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
        <source>data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Lead-out %1, %2</source>
        <translation>Lead-out %1, %2</translation>
    </message>
    <message>
        <source>CDDB disc id %1, cdplayer.ini section [%2]</source>
        <translation>CDDB-Disc-ID %1, Abschnitt [%2] in cdplayer.ini</translation>
    </message>
    <message>
        <source>AccurateRip ids %1 (%2 audio), result %3</source>
        <translation>AccurateRip-IDs %1 (%2 Audiotitel), Ergebnisdatei %3</translation>
    </message>
    <message>
        <source>Artist:</source>
        <translation>Interpret:</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Jahr:</translation>
    </message>
    <message>
        <source>Genre:</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>Quelle:</translation>
    </message>
    <message>
        <source>Disc:</source>
        <translation>CD:</translation>
    </message>
    <message>
        <source>MusicBrainz release %1 on %2</source>
        <translation>MusicBrainz-Veröffentlichung %1 auf %2</translation>
    </message>
    <message>
        <source>the disc&apos;s CD-Text</source>
        <translation>der CD-Text der CD</translation>
    </message>
    <message>
        <source>%1 %2 on %3</source>
        <translation>%1 %2 auf %3</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Matches (korvala-cli rip --match N uses another):</source>
        <translation>Treffer (korvala-cli rip --match N verwendet einen anderen):</translation>
    </message>
    <message>
        <source>%1: intact, the log is as it was written</source>
        <translation>%1: unverändert, das Protokoll ist so, wie es geschrieben wurde</translation>
    </message>
    <message>
        <source>%1: EDITED, the log was changed after it was written</source>
        <translation>%1: BEARBEITET, das Protokoll wurde nach dem Schreiben geändert</translation>
    </message>
    <message>
        <source>%1: no checksum line, so it cannot be checked</source>
        <translation>%1: keine Prüfsummenzeile, daher nicht zu prüfen</translation>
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
        <translation>Aufruf: korvala-cli BEFEHL [OPTIONEN]

Audio-CDs nach MP3 oder WAV auslesen und WAV-Dateien nach MP3 umwandeln, mit den
Einstellungen des Korvala-Fensters.

Befehle:
  drives     die CD-Laufwerke auflisten, virtuelle Laufwerke eingeschlossen
  toc        die Titel einer CD und ihre CDDB-Disc-ID zeigen
  lookup     eine CD in der lokalen CD-Datenbank oder beim CDDB-Server abfragen
  rip        Titel einer CD in MP3-, WAV-, FLAC- oder Opus-Dateien auslesen
  convert    WAV-Dateien nach MP3 (oder FLAC, Opus) umwandeln, mehrere zugleich
  offset     den Leseversatz des Modells eines Laufwerks zeigen oder setzen
  verify-log prüfen, ob ein Rip-Protokoll noch so ist, wie es geschrieben wurde

Optionen:
  -h, --help     diese Hilfe zeigen, oder nach einem Befehl dessen Hilfe
      --version  die Version zeigen

&apos;korvala-cli BEFEHL --help&apos; zeigt die Optionen eines Befehls.
</translation>
    </message>
    <message>
        <source>Usage: korvala-cli drives [--json]

List the CD drives the window offers, in the same order: the physical drives,
then the virtual drives (disc images listed in
~/.config/korvala/virtual-drives). Each line gives the drive&apos;s index
(for --drive), its label, its identification and its device or image path.

Options:
      --json     print a JSON object for scripts
  -h, --help     show this help
</source>
        <translation>Aufruf: korvala-cli drives [--json]

Listet die CD-Laufwerke, die das Fenster anbietet, in derselben Reihenfolge: die
physischen Laufwerke, dann die virtuellen Laufwerke (CD-Abbilder, aufgeführt in
~/.config/korvala/virtual-drives). Jede Zeile nennt die Nummer des Laufwerks
(für --drive), seine Bezeichnung, seine Kennung und sein Gerät oder Abbild.

Optionen:
      --json     ein JSON-Objekt für Skripte ausgeben
  -h, --help     diese Hilfe zeigen
</translation>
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
        <translation>Aufruf: korvala-cli toc [--drive N] [--json]

Zeigt das Inhaltsverzeichnis der CD in einem Laufwerk: für jeden Titel Nummer,
ersten Frame, Länge in Frames, Dauer (mm:ss:ff) und Größe in MiB, dann die
CDDB-Disc-ID der CD, den Schlüssel ihres Eintrags in der lokalen CD-Datenbank,
ihre AccurateRip-IDs (id1-id2-cddb) und den Pfad ihrer Ergebnisdatei in der
AccurateRip-Datenbank.

Optionen:
      --drive N  die Nummer des Laufwerks in &apos;korvala-cli drives&apos;, oder sein
                 Gerät oder Abbild (Vorgabe 0)
      --json     ein JSON-Objekt für Skripte ausgeben
  -h, --help     diese Hilfe zeigen
</translation>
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
      --local-only   ask only the local disc database; nothing goes to the
                     network
      --source LIST  the sources in order instead of the stored order:
                     musicbrainz, cddb and cdtext (the disc&apos;s own CD-Text),
                     comma-separated
      --json         print a JSON object for scripts (with every match)
  -h, --help         show this help

Exit status: 0 found, 1 nothing found or the lookup failed, 3 no connection.
</source>
        <translation>Aufruf: korvala-cli lookup [--drive N] [OPTIONEN]

Fragt die CD ab wie der CDDB-Knopf des Fensters: in der lokalen CD-Datenbank
(cdplayer.ini), wenn &quot;CDPlayer.ini verwenden&quot; eingeschaltet ist, sonst auf dem
CDDB-Server, mit den gespeicherten CDDB-Einstellungen. Ein Eintrag von einem
Server wird in der lokalen CD-Datenbank aufbewahrt. Gibt Interpret, Album, Jahr,
Genre und die Titelnamen aus.

Die Quellen werden in der gespeicherten Reihenfolge gefragt (Vorgabe: erst
MusicBrainz, dann CDDB); die erste, die die CD kennt, antwortet, und was
MusicBrainz fand, kommt ebenfalls in die lokale CD-Datenbank. Passen mehrere
Veröffentlichungen oder Einträge, werden alle nummeriert aufgeführt;
&apos;rip --match N&apos; verwendet einen anderen.

Optionen:
      --drive N      das Laufwerk (siehe &apos;korvala-cli toc --help&apos;; Vorgabe 0)
      --server HOST  CDDB-Server statt des gespeicherten
      --port PORT    HTTP-Port statt des gespeicherten
      --cgi PATH     Pfad des CDDB-Skripts statt des gespeicherten
      --email ADDR   E-Mail-Adresse für die Begrüßung statt der gespeicherten
      --local-only   nur die lokale CD-Datenbank fragen; nichts geht ins Netz
      --source LIST  die Quellen in dieser Reihenfolge statt der gespeicherten:
                     musicbrainz, cddb und cdtext (der CD-Text der CD selbst),
                     durch Kommas getrennt
      --json         ein JSON-Objekt für Skripte ausgeben (mit allen Treffern)
  -h, --help         diese Hilfe zeigen

Rückgabewert: 0 gefunden, 1 nichts gefunden oder Abfrage fehlgeschlagen,
3 keine Verbindung.
</translation>
    </message>
    <message>
        <source>Usage: korvala-cli rip [--drive N] [OPTIONS]

Copy tracks of a disc to files named after the tracks, with the stored encoder,
reading and tag settings. Each frame is read until two reads agree (unless
secure reading is switched off on the window&apos;s &quot;Encode Setting&quot; page), each
track is checked against the AccurateRip database, and a rip log, a CUE sheet
and an M3U playlist go beside the files. The read offset stored for the drive&apos;s
model corrects every read (see &apos;korvala-cli offset --help&apos;). Progress and the
outcome go to standard error; Ctrl+C stops: the file in progress is removed,
finished files stay and the tray is unlocked.

Options:
      --drive N        the drive (see &apos;korvala-cli toc --help&apos;; default 0)
      --tracks LIST    track numbers such as 1,3-5 (default: every audio track)
      --format FORMAT  mp3, wav, flac or opus (default: the stored output
                       format; FLAC at the stored level, FLAC and Opus into
                       the MP3 folder)
      --opus-bitrate N Opus bitrate in kbit/s, 64 to 256 (default: the stored
                       one, 160 at first)
      --cover FILE     a JPEG or PNG front cover for the files (default:
                       cover.jpg, cover.png, folder.jpg or front.jpg beside a
                       virtual drive&apos;s image); also saved as cover.jpg/.png
                       beside them
      --output DIR     folder for the files (default: the stored folder)
      --no-lookup      name the tracks Track1, Track2 ... without a lookup (a
                       disc&apos;s CD-Text still names them)
      --name SCHEME    name the files by SCHEME (default: the stored scheme, at
                       first {title}): {albumartist} {artist} {album} {year}
                       {genre} {disc} {track} {track:02} {title}; a / makes a
                       folder, and the log, CUE sheet and playlist go in the
                       first file&apos;s folder
      --source LIST    the lookup&apos;s sources in order (see
                       &apos;korvala-cli lookup --help&apos;)
      --match N        name the tracks after match N of the lookup instead of
                       the first
      --choose         list the matches and ask which to use (on a terminal)
      --test-and-copy  read every track twice: a test pass that only checksums,
                       then the copy; a track whose two CRC32s differ fails
                       (on for every rip when stored in the window&apos;s &quot;Reading&quot;
                       group)
  -h, --help           show this help

Exit status: 0 every file written, 1 a failure, 130 stopped by Ctrl+C (143 by
SIGTERM).
</source>
        <translation>Aufruf: korvala-cli rip [--drive N] [OPTIONEN]

Liest Titel einer CD in Dateien aus, die nach den Titeln benannt sind, mit den
gespeicherten Einstellungen für Encoder, Lesen und Tags. Jeder Frame wird
gelesen, bis zwei Lesungen übereinstimmen (außer wenn sicheres Lesen auf der
Seite &quot;Kodierung&quot; des Fensters ausgeschaltet ist), jeder Titel wird mit der
AccurateRip-Datenbank verglichen, und ein Rip-Protokoll, ein CUE-Sheet und eine
M3U-Wiedergabeliste kommen neben die Dateien. Der für das Modell des Laufwerks
gespeicherte Leseversatz korrigiert jede Lesung (siehe &apos;korvala-cli offset
--help&apos;). Fortschritt und Ergebnis gehen auf die Standardfehlerausgabe; Strg+C
hält an: die Datei in Arbeit wird entfernt, fertige Dateien bleiben, und die
Lade wird entsperrt.

Optionen:
      --drive N        das Laufwerk (siehe &apos;korvala-cli toc --help&apos;; Vorgabe 0)
      --tracks LIST    Titelnummern wie 1,3-5 (Vorgabe: alle Audiotitel)
      --format FORMAT  mp3, wav, flac oder opus (Vorgabe: das gespeicherte
                       Ausgabeformat; FLAC in der gespeicherten Stufe, FLAC und
                       Opus in den MP3-Ordner)
      --opus-bitrate N Opus-Bitrate in kbit/s, 64 bis 256 (Vorgabe: die
                       gespeicherte, anfangs 160)
      --cover FILE     ein JPEG- oder PNG-Titelbild für die Dateien (Vorgabe:
                       cover.jpg, cover.png, folder.jpg oder front.jpg neben dem
                       Abbild eines virtuellen Laufwerks); auch als
                       cover.jpg/.png daneben gespeichert
      --output DIR     Ordner für die Dateien (Vorgabe: der gespeicherte Ordner)
      --no-lookup      die Titel ohne Abfrage Track1, Track2 ... nennen (der
                       CD-Text einer CD benennt sie trotzdem)
      --name SCHEME    die Dateien nach SCHEME benennen (Vorgabe: das
                       gespeicherte Schema, anfangs {title}): {albumartist}
                       {artist} {album} {year} {genre} {disc} {track}
                       {track:02} {title}; ein / legt einen Ordner an, und
                       Protokoll, CUE-Sheet und Wiedergabeliste kommen in den
                       Ordner der ersten Datei
      --source LIST    die Quellen der Abfrage in dieser Reihenfolge (siehe
                       &apos;korvala-cli lookup --help&apos;)
      --match N        die Titel nach Treffer N der Abfrage benennen statt nach
                       dem ersten
      --choose         die Treffer auflisten und fragen, welcher gilt (im
                       Terminal)
      --test-and-copy  jeden Titel zweimal lesen: ein Testdurchgang, der nur
                       Prüfsummen bildet, dann die Kopie; ein Titel, dessen
                       zwei CRC32 sich unterscheiden, schlägt fehl (bei jedem
                       Auslesen eingeschaltet, wenn in der Gruppe &quot;Lesen&quot; des
                       Fensters gespeichert)
  -h, --help           diese Hilfe zeigen

Rückgabewert: 0 alle Dateien geschrieben, 1 ein Fehler, 130 mit Strg+C
angehalten (143 durch SIGTERM).
</translation>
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
        <translation>Aufruf: korvala-cli offset [show | set SAMPLES | find [--store]] [--drive N]

Jedes Laufwerk liefert die Audiodaten um eine feste Zahl von Samples zu früh
oder zu spät: seinen Leseversatz. Solange er nicht korrigiert ist, kann kein
Auslesen mit der AccurateRip-Datenbank übereinstimmen. Die Korrektur wird für
Hersteller und Modell des Laufwerks gespeichert und von jedem Auslesen mit
Laufwerken dieses Modells verwendet, hier und im Fenster (&quot;Lesen&quot; auf der Seite
&quot;Kodierung&quot;). Ihr Wert für ein Laufwerksmodell steht in der Versatzliste von
AccurateRip; ein Laufwerk, das +6 Samples liest, wird mit +6 korrigiert.

&apos;show&apos; (die Vorgabe) gibt die für das Modell des Laufwerks gespeicherte
Korrektur aus; &apos;set&apos; speichert SAMPLES (-2940 bis 2940) dafür. Ein Auslesen
liest nach Bedarf über die Grenzen eines Titels hinaus; Samples außerhalb der
CD, die Laufwerke nicht lesen können, werden mit Stille gefüllt, und das
Rip-Protokoll nennt sie.

&apos;find&apos; braucht eine CD, die die AccurateRip-Datenbank kennt. Es liest die ersten
beiden Audiotitel einmal unkorrigiert, mit 2940 Samples zu beiden Seiten,
berechnet ihre AccurateRip-v1-Prüfsummen bei jedem Versatz von -2940 bis 2940
und gibt die Versätze aus, deren Prüfsummen die Datenbank kennt, mit der Zahl
der übereinstimmenden Titel und der Konfidenz dahinter, die besten zuerst.

Optionen:
      --drive N      das Laufwerk (siehe &apos;korvala-cli toc --help&apos;; Vorgabe 0)
      --store        find: den besten Versatz für das Modell des Laufwerks
                     speichern
      --server HOST  find: der AccurateRip-Server (Vorgabe www.accuraterip.com)
      --port PORT    find: sein HTTP-Port (Vorgabe 80)
  -h, --help         diese Hilfe zeigen
</translation>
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
        <translation>Aufruf: korvala-cli verify-log DATEI

Ein Rip-Protokoll endet mit einer Zeile, die die SHA-256-Prüfsumme des Textes
darüber enthält. verify-log berechnet sie neu und sagt, ob das Protokoll
unverändert ist oder nach dem Auslesen bearbeitet wurde. Die Prüfsumme zeigt
Änderungen; sie ist keine Signatur: jeder kann für einen bearbeiteten Text eine
neue berechnen.

Optionen:
  -h, --help     diese Hilfe zeigen

Rückgabewert: 0 unverändert, 1 bearbeitet, ohne Prüfsummenzeile oder nicht
lesbar.
</translation>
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

Exit status: 0 every file converted, 1 some failed, 130 stopped by Ctrl+C
(143 by SIGTERM).
</source>
        <translation>Aufruf: korvala-cli convert [--jobs N] [--format FORMAT] [--output DIR] DATEI...

Wandelt 16-Bit-PCM-WAV-Dateien nach MP3 um wie die Seite &quot;Wav zu Mp3&quot; des
Fensters, mit den gespeicherten Encoder-Einstellungen und Tag-Schaltern, N
Dateien gleichzeitig, jede mit ihrem eigenen Encoder-Datenstrom. Jede MP3-Datei
wird nach ihrer WAV-Datei benannt und mit diesem Namen betitelt. Die
geschriebenen MP3-Dateien werden in der Reihenfolge der angegebenen Dateien auf
der Standardausgabe ausgegeben; der Fortschritt geht auf die
Standardfehlerausgabe. Eine fehlgeschlagene Datei wird gemeldet, die anderen
laufen weiter. Strg+C hält jede Datei in Arbeit an: nichts Halbfertiges bleibt
zurück, und frühere Dateien gleichen Namens bleiben unberührt.

Mit --format flac oder opus werden die Dateien stattdessen zu FLAC (in der
gespeicherten Stufe) oder Opus, ohne Tags bis auf den Titel; 16-Bit-FLAC-Dateien
werden ebenfalls als Eingabe angenommen.

Optionen:
      --jobs N          gleichzeitig umgewandelte Dateien (Vorgabe: die Zahl der
                        Prozessoren)
      --format FORMAT   mp3, flac oder opus (Vorgabe: mp3)
      --opus-bitrate N  Opus-Bitrate in kbit/s, 64 bis 256 (Vorgabe: die
                        gespeicherte, anfangs 160)
      --output DIR      Ordner für die Dateien (Vorgabe: der gespeicherte
                        MP3-Ordner)
  -h, --help            diese Hilfe zeigen

Rückgabewert: 0 alle Dateien umgewandelt, 1 einige fehlgeschlagen, 130 mit
Strg+C angehalten (143 durch SIGTERM).
</translation>
    </message>
</context>
<context>
    <name>ConvertJob</name>
    <message>
        <source>These WAV files could not be converted:</source>
        <translation>Diese WAV-Dateien konnten nicht umgewandelt werden:</translation>
    </message>
    <message>
        <source>the output would replace the file itself</source>
        <translation>die Ausgabe würde die Datei selbst ersetzen</translation>
    </message>
</context>
<context>
    <name>CoverArt</name>
    <message>
        <source>the picture is larger than 16 MiB</source>
        <translation>das Bild ist größer als 16 MiB</translation>
    </message>
    <message>
        <source>the picture is not a whole JPEG or PNG image</source>
        <translation>das Bild ist kein vollständiges JPEG- oder PNG-Bild</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Datei oder Verzeichnis nicht gefunden</translation>
    </message>
</context>
<context>
    <name>CoverControls</name>
    <message>
        <source>Cover Art</source>
        <translation>Titelbild</translation>
    </message>
    <message>
        <source>Cover picture:</source>
        <translation>Titelbild:</translation>
    </message>
    <message>
        <source>A JPEG or PNG file embedded as every file&apos;s front cover; empty: a cover.jpg beside the disc image, or the fetched one</source>
        <translation>Eine JPEG- oder PNG-Datei, die in jede Datei als Titelbild eingebettet wird; leer: eine cover.jpg neben dem CD-Abbild oder das abgerufene Bild</translation>
    </message>
    <message>
        <source>Cover...</source>
        <translation>Bild...</translation>
    </message>
    <message>
        <source>Choose a cover picture</source>
        <translation>Titelbild auswählen</translation>
    </message>
    <message>
        <source>Pictures (*.jpg *.jpeg *.png)</source>
        <translation>Bilder (*.jpg *.jpeg *.png)</translation>
    </message>
    <message>
        <source>The cover picture %1 is left out: %2</source>
        <translation>Das Titelbild %1 wird weggelassen: %2</translation>
    </message>
    <message>
        <source>The fetched cover picture is left out: %1</source>
        <translation>Das abgerufene Titelbild wird weggelassen: %1</translation>
    </message>
</context>
<context>
    <name>Drives</name>
    <message>
        <source>option &quot;%1&quot; is given twice</source>
        <translation>die Option „%1“ ist doppelt angegeben</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2= takes frame numbers or first-last ranges</source>
        <translation>„%1“: %2= erwartet Frame-Nummern oder Bereiche erster-letzter</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: flip= takes a percentage from 0 to 100</source>
        <translation>„%1“: flip= erwartet einen Prozentwert von 0 bis 100</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: shift= takes a number of samples from -588 to 588</source>
        <translation>„%1“: shift= erwartet eine Anzahl Samples von -588 bis 588</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: offset= takes a number of samples from -%2 to %3</source>
        <translation>„%1“: offset= erwartet eine Anzahl Samples von -%2 bis %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: delay= takes milliseconds from 0 to 10000</source>
        <translation>„%1“: delay= erwartet Millisekunden von 0 bis 10000</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot; (known: fail=, flip=, shift=, offset=, delay=, drift=)</source>
        <translation>unbekannte Option „%1“ (bekannt: fail=, flip=, shift=, offset=, delay=, drift=)</translation>
    </message>
    <message>
        <source>the image lists no tracks</source>
        <translation>das Abbild enthält keine Titel</translation>
    </message>
    <message>
        <source>the image holds no audio (its data file is empty)</source>
        <translation>das Abbild enthält keine Audiodaten (seine Datendatei ist leer)</translation>
    </message>
    <message>
        <source>the image is longer than any CD (%1 frames)</source>
        <translation>das Abbild ist länger als jede CD (%1 Frames)</translation>
    </message>
    <message>
        <source>track %1 has no valid start</source>
        <translation>Titel %1 hat keinen gültigen Anfang</translation>
    </message>
    <message>
        <source>track %1 starts before the track ahead of it ends (its INDEX goes backwards)</source>
        <translation>Titel %1 beginnt, bevor der Titel davor endet (sein INDEX läuft rückwärts)</translation>
    </message>
    <message>
        <source>the data file ends before track %1 begins</source>
        <translation>die Datendatei endet, bevor Titel %1 beginnt</translation>
    </message>
    <message>
        <source>the audio of track %1 cannot be read (the data file ends before it does)</source>
        <translation>die Audiodaten von Titel %1 lassen sich nicht lesen (die Datendatei endet vor ihnen)</translation>
    </message>
    <message>
        <source>the audio of track %1 cannot be read: %2</source>
        <translation>die Audiodaten von Titel %1 lassen sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>the image cannot be read as a disc</source>
        <translation>das Abbild lässt sich nicht als CD lesen</translation>
    </message>
    <message>
        <source>the image cannot be read as a disc (%1)</source>
        <translation>das Abbild lässt sich nicht als CD lesen (%1)</translation>
    </message>
    <message>
        <source>the list of virtual drives cannot be read: %1</source>
        <translation>die Liste der virtuellen Laufwerke lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>not a disc image: list the .cue sheet that goes with the .bin file</source>
        <translation>kein CD-Abbild: tragen Sie das CUE-Sheet ein, das zur .bin-Datei gehört</translation>
    </message>
    <message>
        <source>not a disc image (a .cue, .toc or .nrg file)</source>
        <translation>kein CD-Abbild (eine .cue-, .toc- oder .nrg-Datei)</translation>
    </message>
    <message>
        <source>the same image as line %1</source>
        <translation>dasselbe Abbild wie in Zeile %1</translation>
    </message>
    <message>
        <source>the image file does not exist</source>
        <translation>die Abbilddatei existiert nicht</translation>
    </message>
    <message>
        <source>only %1 drives can be offered, and this would be drive %2</source>
        <translation>es lassen sich nur %1 Laufwerke anbieten, und dies wäre Laufwerk %2</translation>
    </message>
    <message>
        <source>the image file cannot be read: %1</source>
        <translation>die Abbilddatei lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>the image file is empty</source>
        <translation>die Abbilddatei ist leer</translation>
    </message>
    <message>
        <source>the sheet is too large to be a cue sheet or TOC file (%1 bytes)</source>
        <translation>die Datei ist zu groß für ein CUE-Sheet oder eine TOC-Datei (%1 Byte)</translation>
    </message>
    <message>
        <source>it is gone</source>
        <translation>sie ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>the sheet names no data file (no FILE line)</source>
        <translation>das Sheet nennt keine Datendatei (keine FILE-Zeile)</translation>
    </message>
    <message>
        <source>the sheet names %1 data files; only sheets with one data file can be read</source>
        <translation>das Sheet nennt %1 Datendateien; lesbar sind nur Sheets mit einer Datendatei</translation>
    </message>
    <message>
        <source>the data file &quot;%1&quot; cannot be read: %2</source>
        <translation>die Datendatei „%1“ lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>the data file &quot;%1&quot; is empty</source>
        <translation>die Datendatei „%1“ ist leer</translation>
    </message>
    <message>
        <source>a data file&apos;s path holds a quote mark, which a TOC file cannot name</source>
        <translation>der Pfad einer Datendatei enthält ein Anführungszeichen, das eine TOC-Datei nicht angeben kann</translation>
    </message>
    <message>
        <source>the image cannot be prepared for reading (no private temporary folder)</source>
        <translation>das Abbild lässt sich nicht zum Lesen vorbereiten (kein privater temporärer Ordner)</translation>
    </message>
    <message>
        <source>Some lines of %1 give no drive:</source>
        <translation>Einige Zeilen von %1 ergeben kein Laufwerk:</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>... and %1 more lines</source>
        <translation>... und %1 weitere Zeilen</translation>
    </message>
</context>
<context>
    <name>ExtractJob</name>
    <message>
        <source>Asking the AccurateRip database...</source>
        <translation>AccurateRip-Datenbank wird abgefragt...</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Rip log: %1</source>
        <translation>Rip-Protokoll: %1</translation>
    </message>
    <message>
        <source>The rip log could not be written: %1
%2</source>
        <translation>Das Rip-Protokoll konnte nicht geschrieben werden: %1
%2</translation>
    </message>
    <message>
        <source>Track %1 was written as %2: track %3 has the same name.</source>
        <translation>Titel %1 wurde als %2 geschrieben: Titel %3 hat denselben Namen.</translation>
    </message>
    <message>
        <source>Track %1 was written as %2: its title cannot name a file.</source>
        <translation>Titel %1 wurde als %2 geschrieben: sein Titel taugt nicht als Dateiname.</translation>
    </message>
    <message>
        <source>Test and copy read different audio in %1 track: %2.</source>
        <translation>Testen und Kopieren lasen in %1 Titel verschiedene Audiodaten: %2.</translation>
    </message>
    <message>
        <source>Test and copy read different audio in %1 tracks: %2.</source>
        <translation>Testen und Kopieren lasen in %1 Titeln verschiedene Audiodaten: %2.</translation>
    </message>
    <message>
        <source>Every track was read without error, but the rip log is missing.</source>
        <translation>Alle Titel wurden fehlerfrei gelesen, aber das Rip-Protokoll fehlt.</translation>
    </message>
    <message>
        <source>Complete Success!</source>
        <translation>Erfolgreich abgeschlossen!</translation>
    </message>
    <message>
        <source>Test pass: reading track %1 (%2 of %3)...</source>
        <translation>Testdurchgang: Titel %1 wird gelesen (%2 von %3)...</translation>
    </message>
    <message>
        <source>Accurately ripped (confidence %1 of %2, v2)</source>
        <translation>Exakt ausgelesen (Konfidenz %1 von %2, v2)</translation>
    </message>
    <message>
        <source>Accurately ripped (confidence %1 of %2, v1)</source>
        <translation>Exakt ausgelesen (Konfidenz %1 von %2, v1)</translation>
    </message>
    <message>
        <source>Not accurately ripped: the database holds other checksums (%1 submissions)</source>
        <translation>Nicht exakt ausgelesen: die Datenbank kennt andere Prüfsummen (%1 Einsendungen)</translation>
    </message>
    <message>
        <source>Not in the AccurateRip database</source>
        <translation>Nicht in der AccurateRip-Datenbank</translation>
    </message>
    <message>
        <source>The AccurateRip database&apos;s reply could not be read</source>
        <translation>Die Antwort der AccurateRip-Datenbank war unlesbar</translation>
    </message>
    <message>
        <source>AccurateRip database not reachable</source>
        <translation>AccurateRip-Datenbank nicht erreichbar</translation>
    </message>
    <message>
        <source>not asked</source>
        <translation>nicht gefragt</translation>
    </message>
    <message>
        <source>the disc has no audio track</source>
        <translation>die CD hat keinen Audiotitel</translation>
    </message>
    <message>
        <source>Stop was pressed before it answered</source>
        <translation>„Anhalten“ wurde gedrückt, bevor sie antwortete</translation>
    </message>
    <message>
        <source>no answer in time</source>
        <translation>keine Antwort in der vorgesehenen Zeit</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>permission to read it is denied</source>
        <translation>die Berechtigung zum Lesen fehlt</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a regular file</source>
        <translation>es ist eine benannte Pipe (FIFO), keine reguläre Datei</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>es ist ein Gerät, keine reguläre Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>die Datei ist schreibgeschützt</translation>
    </message>
    <message>
        <source>the file is too large (%1 bytes; at most %2 are read)</source>
        <translation>die Datei ist zu groß (%1 Byte; höchstens %2 werden gelesen)</translation>
    </message>
    <message>
        <source>the file is too large (it grows while it is read)</source>
        <translation>die Datei ist zu groß (sie wächst, während sie gelesen wird)</translation>
    </message>
</context>
<context>
    <name>FlacSource</name>
    <message>
        <source>the FLAC decoder could not be created</source>
        <translation>der FLAC-Decoder konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>the file is not a FLAC file that can be read</source>
        <translation>die Datei ist keine lesbare FLAC-Datei</translation>
    </message>
    <message>
        <source>the audio has %1 bits a sample; only 16 can be converted</source>
        <translation>die Audiodaten haben %1 Bit pro Sample; nur 16 können umgewandelt werden</translation>
    </message>
    <message>
        <source>the audio has %1 channels; only mono and stereo can be converted</source>
        <translation>die Audiodaten haben %1 Kanäle; nur Mono und Stereo können umgewandelt werden</translation>
    </message>
    <message>
        <source>the sample rate of %1 Hz is outside 8000 to 192000 Hz</source>
        <translation>die Abtastrate von %1 Hz liegt außerhalb von 8000 bis 192000 Hz</translation>
    </message>
    <message>
        <source>the audio does not match the file&apos;s MD5 checksum</source>
        <translation>die Audiodaten passen nicht zur MD5-Prüfsumme der Datei</translation>
    </message>
    <message>
        <source>the file could not be decoded to the end of its audio</source>
        <translation>die Datei konnte nicht bis zum Ende ihrer Audiodaten dekodiert werden</translation>
    </message>
</context>
<context>
    <name>FlacWriter</name>
    <message>
        <source>The FLAC encoder could not be created</source>
        <translation>Der FLAC-Encoder konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>The FLAC encoder refused its settings</source>
        <translation>Der FLAC-Encoder lehnte seine Einstellungen ab</translation>
    </message>
    <message>
        <source>The FLAC encoder could not start: %1</source>
        <translation>Der FLAC-Encoder konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>The FLAC encoder failed: %1</source>
        <translation>Der FLAC-Encoder ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the ReplayGain values could not be written</source>
        <translation>die ReplayGain-Werte ließen sich nicht schreiben</translation>
    </message>
</context>
<context>
    <name>Http</name>
    <message>
        <source>the HTTPS library could not start</source>
        <translation>die HTTPS-Bibliothek ließ sich nicht starten</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr frei</translation>
    </message>
</context>
<context>
    <name>LameEnc</name>
    <message>
        <source>Can&apos;t get proc address</source>
        <translation>Einsprungadresse nicht gefunden</translation>
    </message>
    <message>
        <source>Can&apos;t open stream</source>
        <translation>Datenstrom kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Can&apos;t write the Info frame of %1</source>
        <translation>Der Info-Frame von %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Can&apos;t Load %1</source>
        <translation>%1 kann nicht geladen werden</translation>
    </message>
</context>
<context>
    <name>LocalDiscDb</name>
    <message>
        <source>The disc could not be stored in %1: %2</source>
        <translation>Die CD konnte nicht in %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>MusicBrainz</name>
    <message>
        <source>The certificate of %1 could not be verified, so nothing was asked of it (%2).</source>
        <translation>Das Zertifikat von %1 konnte nicht geprüft werden, daher wurde dort nichts abgefragt (%2).</translation>
    </message>
    <message>
        <source>MusicBrainz at %1 gave an answer that could not be read.</source>
        <translation>MusicBrainz unter %1 gab eine unlesbare Antwort.</translation>
    </message>
    <message>
        <source>MusicBrainz at %1 could not be reached.</source>
        <translation>MusicBrainz unter %1 ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>MusicBrainz does not know this disc.</source>
        <translation>MusicBrainz kennt diese CD nicht.</translation>
    </message>
    <message>
        <source>MusicBrainz is busy; try again in a moment.</source>
        <translation>MusicBrainz ist ausgelastet; bitte gleich noch einmal versuchen.</translation>
    </message>
    <message>
        <source>MusicBrainz answered with status %1.</source>
        <translation>MusicBrainz antwortete mit Status %1.</translation>
    </message>
    <message>
        <source>MusicBrainz gave an answer that could not be read.</source>
        <translation>MusicBrainz gab eine unlesbare Antwort.</translation>
    </message>
    <message>
        <source>The disc has no audio track to look up.</source>
        <translation>Die CD hat keinen Audiotitel zum Abfragen.</translation>
    </message>
    <message>
        <source>The cover art could not be fetched: %1</source>
        <translation>Das Titelbild konnte nicht abgerufen werden: %1</translation>
    </message>
    <message>
        <source>The Cover Art Archive answered with status %1.</source>
        <translation>Das Cover Art Archive antwortete mit Status %1.</translation>
    </message>
</context>
<context>
    <name>OffsetFind</name>
    <message>
        <source>Frame %1 could not be read; offset find needs a clean disc</source>
        <translation>Frame %1 konnte nicht gelesen werden; die Versatzsuche braucht eine saubere CD</translation>
    </message>
    <message>
        <source>No read offset from -%1 to +%1 gives the database&apos;s checksums</source>
        <translation>Kein Leseversatz von -%1 bis +%1 ergibt die Prüfsummen der Datenbank</translation>
    </message>
</context>
<context>
    <name>OpusWriter</name>
    <message>
        <source>The Opus encoder could not be created</source>
        <translation>Der Opus-Encoder konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>The Opus encoder refused the tags</source>
        <translation>Der Opus-Encoder lehnte die Tags ab</translation>
    </message>
    <message>
        <source>The Opus encoder refused the cover picture</source>
        <translation>Der Opus-Encoder lehnte das Titelbild ab</translation>
    </message>
    <message>
        <source>The Opus encoder could not start: %1</source>
        <translation>Der Opus-Encoder konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>The Opus encoder refused its settings: %1</source>
        <translation>Der Opus-Encoder lehnte seine Einstellungen ab: %1</translation>
    </message>
    <message>
        <source>The Opus encoder failed: %1</source>
        <translation>Der Opus-Encoder ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the ReplayGain values could not be written: %1</source>
        <translation>die ReplayGain-Werte ließen sich nicht schreiben: %1</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>%1: no output folder is set</source>
        <translation>%1: kein Ausgabeordner eingestellt</translation>
    </message>
    <message>
        <source>%1: the track name cannot name a file</source>
        <translation>%1: der Titelname taugt nicht als Dateiname</translation>
    </message>
    <message>
        <source>the Info frame could not be written</source>
        <translation>der Info-Frame konnte nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>OutputFormatControls</name>
    <message>
        <source>Opus kbit/s:</source>
        <translation>Opus kbit/s:</translation>
    </message>
    <message>
        <source>Opus bitrate in kbit/s, 64 to 256</source>
        <translation>Opus-Bitrate in kbit/s, 64 bis 256</translation>
    </message>
    <message>
        <source>ReplayGain: track and album values in FLAC, Opus and MP3 files</source>
        <translation>ReplayGain: Titel- und Albumwerte in FLAC-, Opus- und MP3-Dateien</translation>
    </message>
</context>
<context>
    <name>Pipeline</name>
    <message>
        <source>%1 unreadable frame</source>
        <translation>%1 unlesbarer Frame</translation>
    </message>
    <message>
        <source>%1 unreadable frames</source>
        <translation>%1 unlesbare Frames</translation>
    </message>
    <message>
        <source>%1 unconfirmed frame</source>
        <translation>%1 unbestätigter Frame</translation>
    </message>
    <message>
        <source>%1 unconfirmed frames</source>
        <translation>%1 unbestätigte Frames</translation>
    </message>
    <message>
        <source>the file could not be read to the end of its audio</source>
        <translation>die Datei konnte nicht bis zum Ende ihrer Audiodaten gelesen werden</translation>
    </message>
    <message>
        <source>Can&apos;t write the file %1
%2</source>
        <translation>Die Datei %1 kann nicht geschrieben werden
%2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source> at %1</source>
        <translation> bei %1</translation>
    </message>
    <message>
        <source> within %1</source>
        <translation> innerhalb von %1</translation>
    </message>
    <message>
        <source>Some audio could not be read from the disc; these files miss it:</source>
        <translation>Einige Audiodaten konnten nicht von der CD gelesen werden; diesen Dateien fehlen sie:</translation>
    </message>
    <message>
        <source>Some audio was never confirmed (no two reads of it agreed, or it never read); these files hold the drive&apos;s best guess:</source>
        <translation>Einige Audiodaten wurden nie bestätigt (keine zwei Lesungen stimmten überein, oder sie wurden nie gelesen); diese Dateien enthalten die beste Schätzung des Laufwerks:</translation>
    </message>
    <message>
        <source>Access File Raise Error!Maybe the directory doesn&apos;t exist</source>
        <translation>Fehler beim Dateizugriff! Vielleicht existiert der Ordner nicht</translation>
    </message>
    <message>
        <source>the audio has %1 channels; only mono and stereo can be converted</source>
        <translation>die Audiodaten haben %1 Kanäle; nur Mono und Stereo können umgewandelt werden</translation>
    </message>
    <message>
        <source>the sample rate of %1 Hz is outside 8000 to 192000 Hz</source>
        <translation>die Abtastrate von %1 Hz liegt außerhalb von 8000 bis 192000 Hz</translation>
    </message>
    <message>
        <source>the file holds no audio</source>
        <translation>die Datei enthält keine Audiodaten</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>the file could not be read (%1), and is not written over</source>
        <translation>die Datei ließ sich nicht lesen (%1) und wird nicht überschrieben</translation>
    </message>
</context>
<context>
    <name>Registry</name>
    <message>
        <source>line %1: %2: %3</source>
        <translation>Zeile %1: %2: %3</translation>
    </message>
    <message>
        <source>the file does not start with REGEDIT4</source>
        <translation>die Datei beginnt nicht mit REGEDIT4</translation>
    </message>
    <message>
        <source>cannot read the line</source>
        <translation>die Zeile lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>Invalid settings file %1, %2</source>
        <translation>Ungültige Einstellungsdatei %1, %2</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2</source>
        <translation>%1 lässt sich nicht sperren: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot; is not a number: %3</source>
        <translation>Zeile %1: „%2“ ist keine Zahl: %3</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot; is not a text: %3</source>
        <translation>Zeile %1: „%2“ ist kein Text: %3</translation>
    </message>
    <message>
        <source>Cannot store &quot;%1&quot; in %2: the text holds a line break</source>
        <translation>„%1“ lässt sich nicht in %2 speichern: der Text enthält einen Zeilenumbruch</translation>
    </message>
</context>
<context>
    <name>RipLog</name>
    <message>
        <source>Track %1: copy CRC32 %2, not tested</source>
        <translation>Titel %1: Kopie-CRC32 %2, nicht getestet</translation>
    </message>
    <message>
        <source>Track %1: test CRC32 %2, copy CRC32 %3, %4</source>
        <translation>Titel %1: Test-CRC32 %2, Kopie-CRC32 %3, %4</translation>
    </message>
    <message>
        <source>DIFFERENT: not a good copy</source>
        <translation>VERSCHIEDEN: keine gute Kopie</translation>
    </message>
    <message>
        <source>the same</source>
        <translation>gleich</translation>
    </message>
    <message>
        <source>AccurateRip: not asked (lookups are off)</source>
        <translation>AccurateRip: nicht gefragt (Abfragen sind aus)</translation>
    </message>
    <message>
        <source>AccurateRip: the disc is not in the database</source>
        <translation>AccurateRip: die CD ist nicht in der Datenbank</translation>
    </message>
    <message>
        <source>AccurateRip: the database could not be reached</source>
        <translation>AccurateRip: die Datenbank war nicht erreichbar</translation>
    </message>
    <message>
        <source>AccurateRip: the database&apos;s answer could not be read</source>
        <translation>AccurateRip: die Antwort der Datenbank war unlesbar</translation>
    </message>
    <message>
        <source>AccurateRip: %1 of %2 track accurately ripped</source>
        <translation>AccurateRip: %1 von %2 Titel exakt ausgelesen</translation>
    </message>
    <message>
        <source>AccurateRip: %1 of %2 tracks accurately ripped</source>
        <translation>AccurateRip: %1 von %2 Titeln exakt ausgelesen</translation>
    </message>
    <message>
        <source>, %1 not matching the database</source>
        <translation>, %1 ohne Übereinstimmung mit der Datenbank</translation>
    </message>
    <message>
        <source>, %1 not in the database</source>
        <translation>, %1 nicht in der Datenbank</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>The CDDB server %1:%2 refused the connection or could not be reached.</source>
        <translation>Der CDDB-Server %1:%2 hat die Verbindung abgelehnt oder ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The disc has no CD-Text.</source>
        <translation>Die CD hat keinen CD-Text.</translation>
    </message>
    <message>
        <source>There is no match %1.</source>
        <translation>Es gibt keinen Treffer %1.</translation>
    </message>
    <message>
        <source>Insert a Audio CD,Then Try Again!</source>
        <translation>Bitte eine Audio-CD einlegen und erneut versuchen!</translation>
    </message>
    <message>
        <source>Don&apos;t have a internet connection currently!</source>
        <translation>Derzeit keine Internetverbindung!</translation>
    </message>
    <message>
        <source>Can&apos;t get current CD&apos;s infomation from CDDB</source>
        <translation>Keine Angaben zu dieser CD in der CDDB gefunden</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>A naming scheme is one line of text.</source>
        <translation>Ein Namensschema ist eine einzige Textzeile.</translation>
    </message>
    <message>
        <source>Invalid settings file %1: the read offset of &quot;%2&quot; is %3, but must be from %4 to %5</source>
        <translation>Ungültige Einstellungsdatei %1: der Leseversatz von „%2“ ist %3, muss aber zwischen %4 und %5 liegen</translation>
    </message>
    <message>
        <source>The drive has no model name to keep a read offset by.</source>
        <translation>Das Laufwerk hat keinen Modellnamen, unter dem ein Leseversatz gespeichert werden kann.</translation>
    </message>
    <message>
        <source>A read offset must be from %1 to %2 samples.</source>
        <translation>Ein Leseversatz muss zwischen %1 und %2 Samples liegen.</translation>
    </message>
    <message>
        <source>The settings file %1 is read-only: settings are used but not stored.</source>
        <translation>Die Einstellungsdatei %1 ist schreibgeschützt: Einstellungen werden verwendet, aber nicht gespeichert.</translation>
    </message>
    <message>
        <source>Invalid settings file %1: &quot;%2&quot; is %3, but must be from %4 to %5</source>
        <translation>Ungültige Einstellungsdatei %1: „%2“ ist %3, muss aber zwischen %4 und %5 liegen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is out of range for a 32-bit integer</source>
        <translation>&apos;%1&apos; liegt außerhalb des Bereichs einer 32-Bit-Ganzzahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; ist keine gültige Ganzzahl</translation>
    </message>
</context>
<context>
    <name>TCDRip</name>
    <message>
        <source>Can&apos;t Load %1</source>
        <translation>%1 kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Can&apos;t find %1 in %2</source>
        <translation>%1 nicht in %2 gefunden</translation>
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
        <translation>%1 unlesbarer Frame</translation>
    </message>
    <message>
        <source>%1 unreadable frames</source>
        <translation>%1 unlesbare Frames</translation>
    </message>
    <message>
        <source>%1 unconfirmed frame</source>
        <translation>%1 unbestätigter Frame</translation>
    </message>
    <message>
        <source>%1 unconfirmed frames</source>
        <translation>%1 unbestätigte Frames</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source> (written short)</source>
        <translation> (gekürzt geschrieben)</translation>
    </message>
    <message>
        <source> (the drive&apos;s best guess)</source>
        <translation> (beste Schätzung des Laufwerks)</translation>
    </message>
    <message>
        <source>Ripped</source>
        <translation>Ausgelesen</translation>
    </message>
</context>
<context>
    <name>UserDialogs</name>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Wave(*.wav)</source>
        <translation>Wave(*.wav)</translation>
    </message>
</context>
<context>
    <name>WavFile</name>
    <message>
        <source>the file cannot be read</source>
        <translation>die Datei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the file is too short to be a WAV file</source>
        <translation>die Datei ist zu kurz für eine WAV-Datei</translation>
    </message>
    <message>
        <source>the file is not a RIFF WAVE file</source>
        <translation>die Datei ist keine RIFF-WAVE-Datei</translation>
    </message>
    <message>
        <source>the format chunk is too short</source>
        <translation>der Format-Chunk ist zu kurz</translation>
    </message>
    <message>
        <source>the format chunk is cut short</source>
        <translation>der Format-Chunk ist abgeschnitten</translation>
    </message>
    <message>
        <source>the audio comes before its format chunk</source>
        <translation>die Audiodaten stehen vor ihrem Format-Chunk</translation>
    </message>
    <message>
        <source>the file has no format chunk</source>
        <translation>die Datei hat keinen Format-Chunk</translation>
    </message>
    <message>
        <source>the file has no audio data chunk</source>
        <translation>die Datei hat keinen Audiodaten-Chunk</translation>
    </message>
    <message>
        <source>the audio is not PCM (format %1)</source>
        <translation>die Audiodaten sind kein PCM (Format %1)</translation>
    </message>
    <message>
        <source>the audio has %1 bits per sample, not 16</source>
        <translation>die Audiodaten haben %1 Bit pro Sample, nicht 16</translation>
    </message>
    <message>
        <source>the header gives no channels or a sample rate of 0</source>
        <translation>der Kopf nennt keine Kanäle oder eine Abtastrate von 0</translation>
    </message>
    <message>
        <source>the header&apos;s block alignment does not match its channels</source>
        <translation>die Blockausrichtung im Kopf passt nicht zu seinen Kanälen</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>die Datei kann nicht geöffnet werden</translation>
    </message>
</context>
<context>
    <name>korvala::HelpViewer</name>
    <message>
        <source>The help page is not installed. Korvala looks for it in help/index.html beside the program and in share/korvala/help/index.html of its installation.</source>
        <translation>Die Hilfeseite ist nicht installiert. Korvala sucht sie in help/index.html neben dem Programm und in share/korvala/help/index.html seiner Installation.</translation>
    </message>
    <message>
        <source>No program could open the help page. You can open it in your browser yourself:
%1</source>
        <translation>Kein Programm konnte die Hilfeseite öffnen. Sie können sie selbst im Browser öffnen:
%1</translation>
    </message>
</context>
<context>
    <name>korvala::TfrmConvert</name>
    <message>
        <source>Complete Success!</source>
        <translation>Erfolgreich abgeschlossen!</translation>
    </message>
</context>
<context>
    <name>korvala::TfrmMain</name>
    <message>
        <source>Can&apos;t Find Any CDROM Device</source>
        <translation>Kein CD-Laufwerk gefunden</translation>
    </message>
    <message>
        <source>These files cannot be converted and were not added:</source>
        <translation>Diese Dateien können nicht umgewandelt werden und wurden nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>Please add some wav file then to try again!</source>
        <translation>Bitte WAV-Dateien hinzufügen und erneut versuchen!</translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation>Umwandeln...</translation>
    </message>
    <message>
        <source>Test and copy</source>
        <translation>Testen und kopieren</translation>
    </message>
    <message>
        <source>Read every track twice: a test pass that only checksums it, then the copy. A track whose two CRC32s differ fails.</source>
        <translation>Jeden Titel zweimal lesen: ein Testdurchgang, der nur die Prüfsumme bildet, dann die Kopie. Ein Titel, dessen zwei CRC32 sich unterscheiden, schlägt fehl.</translation>
    </message>
    <message>
        <source>De-emphasis</source>
        <translation>De-Emphasis</translation>
    </message>
    <message>
        <source>Take the pre-emphasis out of tracks recorded with it when they are encoded to MP3. WAV and FLAC files always keep the disc&apos;s audio.</source>
        <translation>Die Vorverzerrung (Pre-Emphasis) von so aufgenommenen Titeln beim Kodieren nach MP3 entfernen. WAV- und FLAC-Dateien behalten stets die Audiodaten der CD.</translation>
    </message>
    <message>
        <source>The disc holds no audio tracks, only data.</source>
        <translation>Die CD enthält keine Audiotitel, nur Daten.</translation>
    </message>
    <message>
        <source>No tracks selected,please seleced some then try</source>
        <translation>Keine Titel ausgewählt. Bitte Titel auswählen und erneut versuchen</translation>
    </message>
    <message>
        <source>Extracting...</source>
        <translation>Auslesen...</translation>
    </message>
    <message>
        <source>Eject the disc when the rip is done</source>
        <translation>CD nach dem Auslesen auswerfen</translation>
    </message>
    <message>
        <source>Look up new discs automatically</source>
        <translation>Neue CDs automatisch abfragen</translation>
    </message>
    <message>
        <source>Show log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>The rip is done</source>
        <translation>Das Auslesen ist fertig</translation>
    </message>
    <message>
        <source>The conversion is done</source>
        <translation>Die Umwandlung ist fertig</translation>
    </message>
    <message>
        <source>The rip was stopped</source>
        <translation>Das Auslesen wurde angehalten</translation>
    </message>
    <message>
        <source>The conversion was stopped</source>
        <translation>Die Umwandlung wurde angehalten</translation>
    </message>
    <message>
        <source>The rip failed</source>
        <translation>Das Auslesen ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The conversion failed</source>
        <translation>Die Umwandlung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Complete Success!</source>
        <translation>Erfolgreich abgeschlossen!</translation>
    </message>
    <message>
        <source>Look Up</source>
        <translation>Abfragen</translation>
    </message>
    <message>
        <source>Look up in the sources</source>
        <translation>In den Quellen abfragen</translation>
    </message>
    <message>
        <source>Other matches…</source>
        <translation>Weitere Treffer…</translation>
    </message>
    <message>
        <source>Other matches</source>
        <translation>Weitere Treffer</translation>
    </message>
    <message>
        <source>Lookup order</source>
        <translation>Abfragereihenfolge</translation>
    </message>
    <message>
        <source>MusicBrainz server</source>
        <translation>MusicBrainz-Server</translation>
    </message>
    <message>
        <source>Sources:</source>
        <translation>Quellen:</translation>
    </message>
    <message>
        <source>Name the disc after:</source>
        <translation>CD benennen nach:</translation>
    </message>
    <message>
        <source>File Names:</source>
        <translation>Dateinamen:</translation>
    </message>
    <message>
        <source>File Names</source>
        <translation>Dateinamen</translation>
    </message>
    <message>
        <source>Fields: {albumartist} {artist} {album} {year} {genre} {disc} {track} {track:02} {title}. A / makes a folder.</source>
        <translation>Felder: {albumartist} {artist} {album} {year} {genre} {disc} {track} {track:02} {title}. Ein / legt einen Ordner an.</translation>
    </message>
    <message>
        <source>File Name Example</source>
        <translation>Beispiel-Dateiname</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Rock</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>Beispiel: %1</translation>
    </message>
    <message>
        <source>Find offset</source>
        <translation>Versatz suchen</translation>
    </message>
    <message>
        <source>Find this drive&apos;s read offset: reads the first tracks of a disc the AccurateRip database knows and compares them at every offset.</source>
        <translation>Den Leseversatz dieses Laufwerks suchen: liest die ersten Titel einer CD, die die AccurateRip-Datenbank kennt, und vergleicht sie bei jedem Versatz.</translation>
    </message>
    <message>
        <source>The offset search needs an audio CD in the drive.</source>
        <translation>Die Versatzsuche braucht eine Audio-CD im Laufwerk.</translation>
    </message>
    <message>
        <source>The AccurateRip database does not know this disc, so it cannot tell the drive&apos;s offset. Try another disc.</source>
        <translation>Die AccurateRip-Datenbank kennt diese CD nicht und kann daher den Versatz des Laufwerks nicht bestimmen. Versuchen Sie eine andere CD.</translation>
    </message>
    <message>
        <source>The AccurateRip database could not be asked: %1</source>
        <translation>Die AccurateRip-Datenbank konnte nicht abgefragt werden: %1</translation>
    </message>
    <message>
        <source>Read offset found: %1 samples.

</source>
        <translation>Leseversatz gefunden: %1 Samples.

</translation>
    </message>
    <message>
        <source>%1: %2 of %3 track match (confidence %4)
</source>
        <translation>%1: %2 von %3 Titel übereinstimmend (Konfidenz %4)
</translation>
    </message>
    <message>
        <source>%1: %2 of %3 tracks match (confidence %4)
</source>
        <translation>%1: %2 von %3 Titeln übereinstimmend (Konfidenz %4)
</translation>
    </message>
    <message>
        <source>
OK on this page keeps it for %1.</source>
        <translation>
OK auf dieser Seite speichert ihn für %1.</translation>
    </message>
    <message>
        <source>Please select a output path:</source>
        <translation>Bitte einen Ausgabeordner wählen:</translation>
    </message>
    <message>
        <source>Enter a valid Average Bit Rate!</source>
        <translation>Bitte eine gültige mittlere Bitrate eingeben!</translation>
    </message>
    <message>
        <source>Average Bit Rate must be between 32000kbps and 320000kbps</source>
        <translation>Die mittlere Bitrate muss zwischen 32000kbps und 320000kbps liegen</translation>
    </message>
    <message>
        <source>Encode Parameter Setup OK!</source>
        <translation>Kodierparameter übernommen!</translation>
    </message>
    <message>
        <source>Set Default Encoding Parameters OK!</source>
        <translation>Standard-Kodierparameter gesetzt!</translation>
    </message>
    <message>
        <source>Set CDDB &amp; ID3 Default Parameter OK!</source>
        <translation>Standardwerte für CDDB &amp; ID3 gesetzt!</translation>
    </message>
    <message>
        <source>Set CDDB &amp; ID3 Parameter OK!</source>
        <translation>CDDB- &amp; ID3-Einstellungen übernommen!</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Keine wählen</translation>
    </message>
</context>
</TS>
