<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
</TS>
