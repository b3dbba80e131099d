// korvala-cli in the user's language: its messages, the reasons from the core, its help and its
// listings in German under a German locale (or KORVALA_LOCALE), and word for word as written
// under C and English ones. What scripts read (--json, --version) stays as it is.
#include "cli/command_line.h"
#include "cli_process.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "jobs/rip_log.h"
#include "loopback_cddb_server.h"
#include "temp_home.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::CliProcess;
using test::CrLf;

// The session variables a user's desktop sets; each case names all of them.
std::vector<std::string> Session(const std::string& lcAll, const std::string& lang,
                                 const std::string& language, const std::string& chosen) {
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, and POSIX treats an empty value as unset.
    // With LC_MESSAGES left blank, a case is decided by LC_ALL if it is filled in, else by LANG,
    // before LANGUAGE and KORVALA_LOCALE have their say.
    return {"LC_ALL=" + lcAll, "LC_MESSAGES=", "LANG=" + lang, "LANGUAGE=" + language,
            "KORVALA_LOCALE=" + chosen};
}

// The cases pin the precedence as well as the wording: KORVALA_LOCALE beats LC_ALL in one
// direction and LANG in the other, LANGUAGE beats an English LANG, and LC_ALL=C beats a German
// LANG. The German flag picks the expected text for each check in the loop.
TEST(CliLanguage, MessagesAndHelpFollowTheUsersLocale) {
    const struct {
        const char* name;
        std::vector<std::string> environment;
        bool german;
    } cases[] = {
        {"LANG=de_DE", Session("", "de_DE.UTF-8", "", ""), true},
        {"KORVALA_LOCALE=de over LC_ALL=C", Session("C", "C", "", "de"), true},
        {"LANGUAGE=de before an English locale", Session("", "en_US.UTF-8", "de", ""), true},
        {"LC_ALL=C over LANG=de_DE", Session("C", "de_DE.UTF-8", "", ""), false},
        {"en_GB", Session("", "en_GB.UTF-8", "", ""), false},
        {"KORVALA_LOCALE=C over LANG=de_DE", Session("", "de_DE.UTF-8", "", "C"), false},
    };
    test::TempHome home;
    // The output folder exists beforehand, so the conversion below can fail for one reason, the
    // input file.
    const QString folder = home.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Four bytes with the right opening tag but no room for a header, so the reader has to
    // complain about the length and not about the type.
    const QString notWav = home.path() + "/short.wav";
    {
        // The inner block destroys the QFile, which flushes and closes it, before a child process
        // opens the path.
        QFile file(notWav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&c](const std::vector<std::string>& args) {
            return CliProcess::Run(args, {.environment = c.environment});
        };
        // The parser's refusal and its hint.
        const CliProcess::Result refused = run({"frobnicate"});
        // Status 2 stands for a command line that was refused; work that was started and failed
        // gives 1, as the conversion below does.
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, c.german ? "korvala-cli: unbekannter Befehl 'frobnicate'\n"
                                          "Siehe 'korvala-cli --help'.\n"
                                        : "korvala-cli: unknown command 'frobnicate'\n"
                                          "Try 'korvala-cli --help'.\n");
        // A reason from the core (the WAV reader) inside the CLI's own lines.
        const CliProcess::Result converted =
            run({"convert", "--output", folder.toStdString(), notWav.toStdString()});
        EXPECT_EQ(converted.status, 1);
        // Progress of a failed file goes to standard error together with the summary, so standard
        // output stays empty for whoever pipes it.
        EXPECT_EQ(converted.out, "");
        const std::string reason = c.german
                                       ? "[1/1] fehlgeschlagen: " + notWav.toStdString() +
                                             ": die Datei ist zu kurz für eine WAV-Datei\n"
                                             "korvala-cli: Fehler: 1 von 1 Dateien konnten nicht "
                                             "umgewandelt werden\n"
                                       : "[1/1] failed: " + notWav.toStdString() +
                                             ": the file is too short to be a WAV file\n"
                                             "korvala-cli: error: 1 of 1 files could not be "
                                             "converted\n";
        // The whole of standard error is compared, so a stray warning or one untranslated fragment
        // fails the test as well. The text crosses two layers: the prefix and summary are the
        // CLI's, the words after the path are the reader's.
        EXPECT_EQ(converted.err, reason);
        // The help, with the option names a user types unchanged.
        const CliProcess::Result help = run({"rip", "--help"});
        EXPECT_EQ(help.status, 0);
        // Just the opening is compared, which leaves the option descriptions free to change. The
        // placeholder is translated too, [OPTIONS] to [OPTIONEN], while the command and --drive N
        // stay.
        EXPECT_EQ(help.out.starts_with(c.german ? "Aufruf: korvala-cli rip [--drive N] [OPTIONEN]"
                                                : "Usage: korvala-cli rip [--drive N] [OPTIONS]"),
                  true)
            << help.out;
        // The value placeholder N is part of the search, so it has to survive translation along
        // with the option name.
        for (const char* option : {"--test-and-copy", "--opus-bitrate N", "--match N"})
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        // Output for scripts does not change with the language.
        const CliProcess::Result version = run({"--version"});
        EXPECT_EQ(version.out, "korvala-cli 1.0\n");
    }
}

// Problems worded below Qt (the list of virtual drives, the settings store) reach the terminal
// in German too, and as they always read under C.
TEST(CliLanguage, ProblemsFromTheDriveListAndTheSettingsFileFollowTheLocale) {
    // Both problem files lie in the temporary home's configuration folder, and each command below
    // meets one of them: drives reports the list, convert the settings.
    test::TempHome home;
    const std::string config = home.configDir().toStdString();
    ASSERT_TRUE(QDir().mkpath(home.configDir()));
    // An ASSERT inside a lambda returns from the lambda alone, so a failed open is recorded but
    // the test goes on. The file is closed when the lambda ends, before any process reads it.
    const auto write = [](const std::string& path, const char* text) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(config + "/virtual-drives", "gone.cue\n");
    write(config + "/user.reg", "REGEDIT5\n");
    const std::string list = config + "/virtual-drives";
    const std::string reg = config + "/user.reg";
    // The expected texts are built from the real paths, which change with the temporary home. The
    // German ones keep path and quoted line as they are and translate the words around them.
    const struct {
        const char* name;
        std::vector<std::string> environment;
        std::string drives;
        std::string settings;
    } cases[] = {
        {"C", Session("C", "C", "", ""),
         "korvala-cli: warning: " + list + " line 1: the image file does not exist\n",
         "korvala-cli: error: settings " + reg + ": Invalid settings file " + reg +
             ", line 1: the file does not start with REGEDIT4: REGEDIT5\n"},
        {"de_DE", Session("", "de_DE.UTF-8", "", ""),
         "korvala-cli: Warnung: " + list + " Zeile 1: die Abbilddatei existiert nicht\n",
         "korvala-cli: Fehler: Einstellungen " + reg + ": Ungültige Einstellungsdatei " + reg +
             ", Zeile 1: die Datei beginnt nicht mit REGEDIT4: REGEDIT5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliProcess::Result drives =
            CliProcess::Run({"drives"}, {.environment = c.environment});
        // A prefix is compared, since the command may write more after the warning. substr cuts at
        // the end of a shorter text, so missing output shows up as a mismatch and not as an
        // exception.
        EXPECT_EQ(drives.err.substr(0, c.drives.size()), c.drives) << drives.err;
        // No x.wav is created. The settings are read first and their error ends the run, so the
        // exact comparison below also shows that the missing file is never mentioned.
        const CliProcess::Result convert =
            CliProcess::Run({"convert", "x.wav"}, {.environment = c.environment});
        EXPECT_EQ(convert.status, 1);
        EXPECT_EQ(convert.err, c.settings);
    }
}

// Every line of every command's help fits an 80-column terminal, in either language.
TEST(CliLanguage, EveryHelpLineFitsEightyColumns) {
    test::TempHome home;
    // The empty name stands for the program's own help, asked for with --help and no command
    // before it.
    std::vector<std::string> commands{""};
    // Names come from the CLI's own command table, so a newly added command is checked without a
    // change here.
    for (const cli::CommandEntry& described : cli::Commands())
        commands.emplace_back(described.name);
    for (const char* language : {"C", "de"}) {
        for (const std::string& command : commands) {
            SCOPED_TRACE(std::string(language) + " " + command);
            std::vector<std::string> args{"--help"};
            // The command goes in front of the option: "rip" gives {"rip", "--help"}, the empty
            // name leaves {"--help"}.
            if (!command.empty())
                args.insert(args.begin(), command);
            // KORVALA_LOCALE alone is enough to choose the language, because it outranks the
            // session's locale variables.
            const CliProcess::Result help =
                CliProcess::Run(args, {.environment = {std::string("KORVALA_LOCALE=") + language}});
            ASSERT_EQ(help.status, 0);
            // Without this check empty output would pass, as splitting it gives one line of length
            // 0.
            ASSERT_FALSE(help.out.empty());
            // The lines are measured as QString, where an umlaut counts as one unit. In the UTF-8
            // std::string it takes two bytes, and a German line of 79 columns with two umlauts
            // would count as 81.
            const QStringList lines = QString::fromStdString(help.out).split('\n');
            for (const QString& line : lines)
                EXPECT_LE(line.size(), 80) << line.toStdString();
        }
    }
}

// The listings for people (drives, toc, lookup, verify-log): the labels and verdicts in the
// user's language, the data as it is, sizes with the C locale's decimal point, and the columns
// still lined up where a German label is the wider one.
TEST(CliLanguage, ListingsFollowTheLocale) {
    // The rows follow from the track lengths: 2250 frames at 75 a second are 30 seconds, and at
    // 2352 bytes each 5,292,000 bytes, or 5.05 MB of 1,048,576 bytes. Track 3 starts at 2250 +
    // 2625 = 4875. "Größe(MB)" is one character wider than "Size(MB)", so the German rows have one
    // more space before the size.
    const struct {
        const char* name;
        std::vector<std::string> environment;
        std::string virtualMark;
        std::string tocHeader;
        std::vector<std::string> tocRows;
        std::string leadOut, discId, section, sectionEnd, accurateRip, audio;
        std::string lookupLabels[5];
        std::string on, matches;
        std::string intact, edited, bare;
    } cases[] = {
        {"C",
         Session("C", "C", "", ""),
         "  [virtual]\n",
         "Track    Start   Frames  Time      Size(MB)\n",
         {"    1        0     2250  00:30:00      5.05\n",
          "    2     2250     2625  00:35:00      5.89\n",
          "    3     4875     1875  00:25:00      4.21  data\n"},
         "Lead-out ",
         "CDDB disc id ",
         ", cdplayer.ini section [",
         "]\n",
         "AccurateRip ids ",
         " audio), result ",
         {"Artist: ", "Album:  ", "Year:   ", "Genre:  ", "Source: "},
         " on ",
         "Matches (korvala-cli rip --match N uses another):\n",
         ": intact, the log is as it was written\n",
         ": EDITED, the log was changed after it was written\n",
         ": no checksum line, so it cannot be checked\n"},
        {"LC_ALL=de_DE.UTF-8",
         Session("de_DE.UTF-8", "", "", ""),
         "  [virtuell]\n",
         "Titel    Start   Frames  Dauer     Größe(MB)\n",
         {"    1        0     2250  00:30:00       5.05\n",
          "    2     2250     2625  00:35:00       5.89\n",
          "    3     4875     1875  00:25:00       4.21  Daten\n"},
         "Lead-out ",
         "CDDB-Disc-ID ",
         ", Abschnitt [",
         "] in cdplayer.ini\n",
         "AccurateRip-IDs ",
         " Audiotitel), Ergebnisdatei ",
         {"Interpret: ", "Album:     ", "Jahr:      ", "Genre:     ", "Quelle:    "},
         " auf ",
         "Treffer (korvala-cli rip --match N verwendet einen anderen):\n",
         ": unverändert, das Protokoll ist so, wie es geschrieben wurde\n",
         ": BEARBEITET, das Protokoll wurde nach dem Schreiben geändert\n",
         ": keine Prüfsummenzeile, daher nicht zu prüfen\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each language with a fresh profile: the lookup keeps what it found.
        test::TempHome home;
        const std::filesystem::path root = home.path().toStdString();
        tools::DiscOptions options;
        // The data track makes the third row, and brings the disc to 2250 + 2625 + 1875 = 6750
        // frames, the 1:30 expected beside the lead-out.
        options.dataTrackFrames = 1875;
        const auto image = tools::AddVirtualDisc(root / "album.cue", {2250, 2625}, options);
        // Virtual drives are numbered after the physical ones, counting from 0, so the number of
        // physical drives is the number of the first virtual one. On a machine with one real drive
        // the image is drive 1, with none it is drive 0.
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        const std::string drive = std::to_string(physical);
        const auto run = [&c](const std::vector<std::string>& args) {
            return CliProcess::Run(args, {.environment = c.environment});
        };

        const CliProcess::Result drives = run({"drives"});
        ASSERT_EQ(drives.status, 0) << drives.err;
        EXPECT_NE(drives.out.find(drive + "  (album: "), std::string::npos) << drives.out;
        // The image is the last drive listed; real drives of the machine may come before it, which
        // is why the output is not compared as a whole.
        EXPECT_TRUE(drives.out.ends_with(image.cue.string() + c.virtualMark)) << drives.out;

        // The data of the listing, from the JSON that does not change with the language.
        const CliProcess::Result json = run({"toc", "--drive", drive, "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        const QJsonObject ids =
            QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        // A key the object lacks gives an empty string and no error, so a renamed key shows up as
        // a mismatch in the listing built from it.
        const auto id = [&ids](const char* key) { return ids[key].toString().toStdString(); };
        const CliProcess::Result toc = run({"toc", "--drive", drive});
        ASSERT_EQ(toc.status, 0) << toc.err;
        std::string expected = c.tocHeader;
        for (const std::string& row : c.tocRows)
            expected += row;
        // The section name sits between two pieces because German puts "in cdplayer.ini" after the
        // bracket where English names the file before it. The CDDB id appears twice, on its own
        // line and as the last of the three AccurateRip ids. The count is 2 because the data track
        // is not an audio track.
        expected += c.leadOut + std::to_string(image.leadOut) + ", 1:30\n" + c.discId +
                    id("discId") + c.section + id("localKey") + c.sectionEnd + c.accurateRip +
                    id("accurateRipId1") + "-" + id("accurateRipId2") + "-" + id("discId") + " (2" +
                    c.audio + id("accurateRipPath") + "\n";
        EXPECT_EQ(toc.out, expected);

        // Two entries match; the first is read.
        test::LoopbackCddbServer server;
        const std::string discId = id("discId");
        // Replies are queued in the order the client asks: first the query, then the read of the
        // chosen entry. A line with a single dot ends each one. The names are sent as Latin-1
        // bytes and expected back as UTF-8.
        server.Enqueue(test::LoopbackCddbServer::Http(
            CrLf("210 Found exact matches\nfolk " + discId +
                 " Kuusi P\xe4iv\xe4\xe4 / Ilta\nrock " + discId + " Other / Album\n.\n")));
        // Titles are given for tracks 0 and 1 only, so the third track falls back to "Track3",
        // which is the same in both languages.
        server.Enqueue(test::LoopbackCddbServer::Http(CrLf(
            "210 folk " + discId + " CD database entry follows\nDTITLE=Kuusi P\xe4iv\xe4\xe4 / " +
            "Ilta\nDYEAR=1998\nDGENRE=Folk\nTTITLE0=Aamu\nTTITLE1=P\xe4iv\xe4\n.\n")));
        const CliProcess::Result lookup = run({"lookup", "--drive", drive, "--server", "127.0.0.1",
                                               "--port", std::to_string(server.port()), "--email",
                                               "ripper@example.org", "--source", "cddb"});
        ASSERT_EQ(lookup.status, 0) << lookup.err;
        // The star marks the entry that was read. The second match has no year because the query
        // reply carries just its category, id and title.
        EXPECT_EQ(lookup.out, c.lookupLabels[0] + "Kuusi Päivää\n" + c.lookupLabels[1] + "Ilta\n" +
                                  c.lookupLabels[2] + "1998\n" + c.lookupLabels[3] + "Folk\n" +
                                  c.lookupLabels[4] + "folk " + discId + c.on + "127.0.0.1\n" +
                                  "    1  Aamu\n    2  Päivä\n    3  Track3\n" + c.matches +
                                  "  1* Kuusi Päivää - Ilta (1998)\n  2  Other - Album\n");

        // The verdicts on a log as written, edited and without its checksum line.
        const std::string text = "Korvala rip log\nTrack 1: copy CRC32 12345678\n";
        // Signing is done by the same function the program's logs go through, so the first case
        // holds whatever form the checksum line takes.
        const QByteArray sign = SignRipLog(QString::fromStdString(text)).toUtf8();
        std::string edited = sign.toStdString();
        // One digit changes after signing, 12345678 to 92345678, while the checksum still belongs
        // to the old text.
        edited[edited.find("12345678")] = '9';
        // An edited log and an unsigned one both give status 1, so a script can tell them apart
        // just by the text.
        const struct {
            std::string bytes;
            int status;
            const std::string& verdict;
        } logs[] = {{sign.toStdString(), 0, c.intact}, {edited, 1, c.edited}, {text, 1, c.bare}};
        const std::string log = (root / "rip.log").string();
        for (const auto& l : logs) {
            QFile file(QString::fromStdString(log));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::fromStdString(l.bytes));
            // The QFile lives until the end of the iteration, so it has to be closed by hand for
            // the child process to see the bytes.
            file.close();
            const CliProcess::Result verdict = run({"verify-log", log});
            EXPECT_EQ(verdict.status, l.status);
            EXPECT_EQ(verdict.out, log + l.verdict);
        }
    }
}

} // namespace
} // namespace korvala
