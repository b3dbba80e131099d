// korvala-cli in the user's language: its messages, the reasons from the core and its help in
// German under a German locale (or KORVALA_LOCALE), and word for word as written under C and
// English ones. What scripts read on standard output stays as it is.
#include "cli_process.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::CliProcess;

// The session variables a user's desktop sets; each case names all of them.
std::vector<std::string> Session(const std::string& lcAll, const std::string& lang,
                                 const std::string& language, const std::string& chosen) {
    return {"LC_ALL=" + lcAll, "LC_MESSAGES=", "LANG=" + lang, "LANGUAGE=" + language,
            "KORVALA_LOCALE=" + chosen};
}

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
    const QString folder = home.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString notWav = home.path() + "/short.wav";
    {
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
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, c.german ? "korvala-cli: unbekannter Befehl 'frobnicate'\n"
                                          "Siehe 'korvala-cli --help'.\n"
                                        : "korvala-cli: unknown command 'frobnicate'\n"
                                          "Try 'korvala-cli --help'.\n");
        // A reason from the core (the WAV reader) inside the CLI's own lines.
        const CliProcess::Result converted =
            run({"convert", "--output", folder.toStdString(), notWav.toStdString()});
        EXPECT_EQ(converted.status, 1);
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
        EXPECT_EQ(converted.err, reason);
        // The help, with the option names a user types unchanged.
        const CliProcess::Result help = run({"rip", "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.starts_with(c.german ? "Aufruf: korvala-cli rip [--drive N] [OPTIONEN]"
                                                : "Usage: korvala-cli rip [--drive N] [OPTIONS]"),
                  true)
            << help.out;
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
    test::TempHome home;
    const std::string config = home.configDir().toStdString();
    ASSERT_TRUE(QDir().mkpath(home.configDir()));
    const auto write = [](const std::string& path, const char* text) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(config + "/virtual-drives", "gone.cue\n");
    write(config + "/user.reg", "REGEDIT5\n");
    const std::string list = config + "/virtual-drives";
    const std::string reg = config + "/user.reg";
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
        EXPECT_EQ(drives.err.substr(0, c.drives.size()), c.drives) << drives.err;
        const CliProcess::Result convert =
            CliProcess::Run({"convert", "x.wav"}, {.environment = c.environment});
        EXPECT_EQ(convert.status, 1);
        EXPECT_EQ(convert.err, c.settings);
    }
}

} // namespace
} // namespace korvala
