// Problems worded below Qt (virtual drives, disc images, the settings store, the AccurateRip
// client) as the user reads them: German under the German translation, and without one the
// very English the code gave before its texts became templates.
#include "accuraterip/database_client.h"
#include "app/main_window.h"
#include "common/translators.h"
#include "common/user_text_qt.h"
#include "drives/drives.h"
#include "files/xdg_paths.h"
#include "loopback_cddb_server.h"
#include "recording_dialogs.h"
#include "registry/registry_key.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

// Replaces the whole content of an existing file. Binary mode keeps the line ends as given, which
// matters where a problem names a line number. The folder has to exist already, since a stream
// creates the file but not its directory.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One problem as the program made it, with the two readings it must give. The UserText is held by
// value, so a later problem from the same object does not change an entry already stored.
struct Produced {
    const char* name;
    UserText text;
    std::string english; // as the code has always said it
    std::string german;
};

class PlatformTextsTest : public ::testing::Test {
protected:
    std::string Home() const { return home.path().toStdString(); }
    std::string Config() const { return home.configDir().toStdString(); }

    // One problem of each kind, made by the code that reports it.
    std::vector<Produced> Problems() {
        std::vector<Produced> out;
        QDir().mkpath(home.configDir());
        const std::string list = Config() + "/virtual-drives";
        WriteFile(Home() + "/empty.nrg", "");
        // Four lines that fail for four different reasons, so one message covers them all. The
        // third line ends in a space, which the expected texts do not show.
        WriteFile(list, Home() + "/gone.cue\n" + Home() + "/rip.bin\n" + Home() +
                            "/x.cue flip=200 \n" + Home() + "/empty.nrg\n");
        out.push_back(
            {"virtual drives", drives::DriveListProblemsMessage(drives::VirtualDriveProblems()),
             "Some lines of " + list + " give no drive:\n\nLine 1: " + Home() +
                 "/gone.cue\n    the image file does not exist\nLine 2: " + Home() +
                 "/rip.bin\n    not a disc image: list the .cue sheet that goes with "
                 "the .bin file\nLine 3: " +
                 Home() + "/x.cue flip=200\n    \"flip=200\": flip= takes a percentage " +
                 "from 0 to 100\nLine 4: " + Home() + "/empty.nrg\n    the image file is empty",
             "Einige Zeilen von " + list + " ergeben kein Laufwerk:\n\nZeile 1: " + Home() +
                 "/gone.cue\n    die Abbilddatei existiert nicht\nZeile 2: " + Home() +
                 "/rip.bin\n    kein CD-Abbild: tragen Sie das CUE-Sheet ein, das zur "
                 ".bin-Datei gehört\nZeile 3: " +
                 Home() + "/x.cue flip=200\n    „flip=200“: flip= erwartet einen " +
                 "Prozentwert von 0 bis 100\nZeile 4: " + Home() +
                 "/empty.nrg\n    die Abbilddatei ist leer"});
        // More lines than are shown are counted.
        std::vector<drives::DriveListProblem> many = drives::VirtualDriveProblems();
        // With a limit of 1, the first of the four problems is written out and the other 4 - 1 = 3
        // are only counted.
        out.push_back({"lines beyond those shown", drives::DriveListProblemsMessage(many, 1),
                       "Some lines of " + list + " give no drive:\n\nLine 1: " + Home() +
                           "/gone.cue\n    the image file does not exist\n\n... and 3 more lines",
                       "Einige Zeilen von " + list +
                           " ergeben kein Laufwerk:\n\nZeile 1: " + Home() +
                           "/gone.cue\n    die Abbilddatei existiert nicht\n\n... und 3 "
                           "weitere Zeilen"});

        // Neither a.bin nor b.bin is created: the problem expected here is the number of FILE
        // lines, not a missing data file.
        WriteFile(Home() + "/two.cue", "FILE \"a.bin\" BINARY\nFILE \"b.bin\" BINARY\n");
        std::string source;
        out.push_back({"a sheet of two data files",
                       drives::CheckImageText(Home() + "/two.cue", source),
                       "the sheet names 2 data files; only sheets with one data file can be read",
                       "das Sheet nennt 2 Datendateien; lesbar sind nur Sheets mit einer "
                       "Datendatei"});

        // The name ends like a sheet's, but mkpath makes a directory of it, so the problem can
        // only be found by looking at what the path is.
        QDir().mkpath(home.path() + "/folder.cue");
        out.push_back({"a folder named as an image",
                       drives::CheckImageText(Home() + "/folder.cue", source),
                       "the image file cannot be read: it is a folder, not a file",
                       "die Abbilddatei lässt sich nicht lesen: es ist ein Ordner, keine Datei"});

        const std::string reg = Home() + "/user.reg";
        WriteFile(reg, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"Bin\"=\"text\"\n");
        registry::RegistryKey key(reg, std::string(registry::kSettingsKey));
        std::optional<int32_t> number;
        EXPECT_FALSE(key.ReadInteger("Bin", number));
        // The quotes around the name belong to the template and change with the language. The line
        // quoted from the file after the last colon keeps its straight quotes in both.
        out.push_back({"a value of the wrong type", key.LastProblem(),
                       "Invalid settings file " + reg +
                           ", line 4: \"Bin\" is not a number: " + "\"Bin\"=\"text\"",
                       "Ungültige Einstellungsdatei " + reg +
                           ", Zeile 4: „Bin“ ist keine Zahl: " + "\"Bin\"=\"text\""});
        // The same key object is used on a changed file, so OpenKey has to look at the file again
        // to find the wrong header. The problem from the text value is already stored in the list.
        WriteFile(reg, "REGEDIT5\n");
        EXPECT_FALSE(key.OpenKey());
        out.push_back({"not a settings file", key.LastProblem(),
                       "Invalid settings file " + reg +
                           ", line 1: the file does not start with REGEDIT4: REGEDIT5",
                       "Ungültige Einstellungsdatei " + reg +
                           ", Zeile 1: die Datei beginnt nicht mit REGEDIT4: REGEDIT5"});

        test::LoopbackCddbServer server;
        // The reply is queued before the request is made. Whatever disc is asked for, the client
        // gets this 503, so the numbers passed to FetchResults have no bearing on the result.
        server.Enqueue(test::LoopbackCddbServer::Http("busy", "503 Service Unavailable"));
        accuraterip::DatabaseServer database;
        database.host = "127.0.0.1";
        database.port = server.port();
        const accuraterip::Lookup lookup = accuraterip::FetchResults({1, 2, 3, 4}, database);
        // The lookup carries its problem twice, as plain English and as a translatable text, and
        // the two have to agree.
        EXPECT_EQ(lookup.detail, lookup.why.English());
        out.push_back({"the AccurateRip database's status", lookup.why,
                       "127.0.0.1 answered with status 503",
                       "127.0.0.1 antwortete mit Status 503"});
        return out;
    }

    // Declared before the translators, so the temporary home is set up first and goes away last.
    test::TempHome home;
    UiTranslators translators;
};

TEST_F(PlatformTextsTest, ProblemsReadInGermanAndStayTheirEnglishWithoutATranslation) {
    // The problems are made once, before any translation is installed. Reading the same objects in
    // both languages shows that the language is chosen when a text is read, not when the problem
    // occurs.
    const std::vector<Produced> problems = Problems();
    for (const Produced& p : problems) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.text.English(), p.english);
        EXPECT_EQ(Translated(p.text).toStdString(), p.english);
    }
    // A German locale given without a country comes back as de_DE. The test stops here if no
    // translation is found, since every German comparison below would fail for that one reason.
    ASSERT_EQ(translators.Install(QLocale(QLocale::German), QCoreApplication::applicationDirPath()),
              "de_DE");
    for (const Produced& p : problems) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Translated(p.text).toStdString(), p.german);
        EXPECT_EQ(p.text.English(), p.english); // what logs and the English API keep
    }
}

// The start-up warning about the list of virtual drives is the German one under German.
TEST_F(PlatformTextsTest, TheWindowsWarningAboutTheDriveListIsTranslated) {
    QDir().mkpath(home.configDir());
    WriteFile(Config() + "/virtual-drives", "gone.cue\n");
    // The translation has to be in place before the window is built, because the warning is raised
    // while the constructor runs.
    ASSERT_EQ(translators.Install(QLocale(QLocale::German), QCoreApplication::applicationDirPath()),
              "de_DE");
    test::RecordingDialogs dialogs;
    TfrmMain window(dialogs);
    QString shown;
    // Keeps the last warning recorded. If there was none, the text stays empty and both checks
    // below fail.
    for (const test::RecordingDialogs::Message& message : dialogs.messages)
        if (message.kind == test::RecordingDialogs::Kind::Warning)
            shown = message.text;
    // Only the two ends are compared, as the path of the list between them lies in the temporary
    // home and differs from run to run.
    EXPECT_TRUE(shown.startsWith("Einige Zeilen von ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("Zeile 1: gone.cue\n    die Abbilddatei existiert nicht"))
        << shown.toStdString();
}

} // namespace
} // namespace korvala
