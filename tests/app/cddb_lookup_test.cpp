// The CDDB button and the local lookup of the main window, against a loopback CDDB server and
// a generated disc in a virtual drive.
#include "app/main_window.h"
#include "cddb/cddb_module.h"
#include "cddb/disc_id.h"
#include "common/user_dialogs.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <discid/discid.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala {
namespace {

using test::CrLf;
using test::LoopbackCddbServer;
using namespace std::chrono_literals;

// The request check "+10+150+" and the local entry's numtracks=10 repeat this number as text, so
// they must change with it.
constexpr int kTracks = 10;

// Records each message with the state of the CDDB button at the moment it was shown.
class LookupDialogs final : public UserDialogs {
public:
    enum class Kind { Information, Error, Warning };
    struct Message {
        Kind kind;
        QString text;
        bool buttonEnabled;
        bool onUiThread;
    };

    void information(const QString& text) override { Record(Kind::Information, text); }
    void error(const QString& text) override { Record(Kind::Error, text); }
    void warning(const QString& text) override { Record(Kind::Warning, text); }
    // Both pickers answer with nothing, as if the user had cancelled.
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList chooseWavFiles() override { return {}; }

    std::vector<Message> messages;
    // OpenWindow points this at the newest window's button. While it is null, messages are
    // recorded with the button as disabled.
    QPushButton* button = nullptr;

private:
    void Record(Kind kind, const QString& text) {
        // Captured while the message is being shown, because by the end of a lookup the button is
        // enabled again.
        messages.push_back({kind, text, button != nullptr && button->isEnabled(),
                            QThread::currentThread() == qApp->thread()});
    }
};

// The disc id as libdiscid computes it from the image's layout.
std::string FreedbId(const tools::DiscImage& image) {
    // discid_put takes the lead-out at index 0 and the track starts from index 1, which makes 100
    // slots for the 99 tracks a CD can have.
    int offsets[100] = {};
    // Disc offsets count the 150 frames (two seconds) before LBA 0, so a track starting at LBA 0
    // is passed as 150.
    offsets[0] = image.leadOut + 150;
    int last = 0;
    for (const tools::DiscTrack& track : image.tracks)
        offsets[++last] = track.startLba + 150;
    DiscId* disc = discid_new();
    discid_put(disc, 1, last, offsets);
    // The returned text belongs to the handle, so it is copied before discid_free.
    std::string id = discid_get_freedb_id(disc);
    discid_free(disc);
    return id;
}

// Keys count from 0 and names from 1: Entry(2) gives TTITLE0=Song 1 and TTITLE1=Song 2. `head`
// replaces the title, year and genre lines together, so a case can leave any of them out.
std::string Entry(int titles, std::string_view head = "DTITLE=Disc Artist / Disc Album\n"
                                                      "DYEAR=1994\nDGENRE=Rock\n") {
    std::string text = "# xmcd\n#\nDISCID=00000000\n" + std::string(head);
    for (int i = 0; i < titles; ++i)
        text += "TTITLE" + std::to_string(i) + "=Song " + std::to_string(i + 1) + "\n";
    text += "EXTD=\nPLAYORDER=\n";
    return CrLf(text);
}

// The entry must already have CRLF line ends and finish with one, because only the 210 line is
// converted here and the closing dot has to stand on its own line.
std::string ReadReply(const std::string& id, std::string_view entry) {
    return LoopbackCddbServer::Http(CrLf("210 rock " + id + " CD database entry follows\n") +
                                    std::string(entry) + ".\r\n");
}

// Each test gets its own server, recorded dialogs and virtual disc. The usual course is to queue
// the server's replies, run the lookup, then compare what the window shows and what the server was
// asked.
class CddbLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The module outlives a window and remembers the last lookup's choice of source, so
        // without this one test would steer the next.
        ResetCddbModule();
        // A silent server costs a step, not the program's 5 s.
        SetCddbNetworkBounds({1000ms, 10s});
        // Track lengths run from 300 to 525 frames in steps of 25, so no two tracks are alike.
        std::vector<int> frames;
        for (int i = 0; i < kTracks; ++i)
            frames.push_back(300 + 25 * i);
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", frames);
        id = FreedbId(image);
        // Physical drives of the test machine are listed ahead of the virtual one, so their number
        // is the virtual drive's position in cbDevice.
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    }

    // The fields are filled after construction and drive selection, so the window's first fill of
    // the track list happens before the box is set to `useLocal`.
    std::unique_ptr<TfrmMain> OpenWindow(bool useLocal = false) {
        auto window = std::make_unique<TfrmMain>(dialogs);
        dialogs.button = Child<QPushButton>(*window, "btnCDDB");
        if (physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            // setCurrentIndex does not emit activated(), which Qt keeps for a user's choice, so
            // the signal is sent by hand. With two physical drives the virtual one is at index 2.
            box->setCurrentIndex(physical);
            emit box->activated(physical);
        }
        Child<QLineEdit>(*window, "edtServer")->setText("127.0.0.1");
        Child<QLineEdit>(*window, "edtPort")->setText(QString::number(server.port()));
        Child<QLineEdit>(*window, "edtEMail")->setText("user@example.org");
        Child<QCheckBox>(*window, "chbUseCDPlayerIni")->setChecked(useLocal);
        return window;
    }

    template <typename T> static T* Child(const TfrmMain& window, const char* name) {
        T* widget = window.findChild<T*>(name);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The null still goes back to the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Clicks CDDB and lets the lookup's steps run until it has given its last one.
    static void RunLookup(TfrmMain& window) {
        auto* button = Child<QPushButton>(window, "btnCDDB");
        button->click();
        QElapsedTimer timer;
        timer.start();
        // The button is disabled for as long as a lookup runs, so its return marks the end. Events
        // must be handled here, or the steps meant for the window would not run. The 40 s limit
        // turns a lookup that hangs into a failure.
        while (!button->isEnabled() && timer.elapsed() < 40000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // One more pass delivers what the last step may have queued.
        QApplication::processEvents();
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(button->isEnabled()) << "the lookup never ended";
    }

    // Everything a lookup may change.
    struct View {
        QStringList captions;
        QString artist, album, year, genre;
        int genreIndex;
        // Lets a test compare the whole view before and after a lookup in one expectation.
        bool operator==(const View&) const = default;
    };
    static View Look(const TfrmMain& window) {
        View v;
        auto* list = Child<QTreeWidget>(window, "lvTrack");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            v.captions << list->topLevelItem(i)->text(0);
        v.artist = Child<QLineEdit>(window, "edtArtist")->text();
        v.album = Child<QLineEdit>(window, "edtAlbum")->text();
        v.year = Child<QLineEdit>(window, "edtYear")->text();
        auto* genre = Child<QComboBox>(window, "cbGenre");
        v.genre = genre->currentText();
        // Kept beside the text because an unknown genre shows as index -1.
        v.genreIndex = genre->currentIndex();
        return v;
    }

    static QStringList DefaultCaptions(int from = 1) {
        QStringList captions;
        for (int i = from; i <= kTracks; ++i)
            captions << "Track" + QString::number(i);
        return captions;
    }

    std::string LocalSection(const TfrmMain& window) const {
        // Read again in the other address form, apart from the disc the window holds.
        TOC toc{};
        window.CDRip()->ReadToc(window.CurrentDrive, toc, TocAddressForm::Msf);
        // The form given here must match the one the TOC was read in. The section name has to
        // equal the one the window works out for the same disc, or the entry written under it
        // would not be found.
        return Disc::FromToc(toc, TocAddressForm::Msf).LocalDiscSection();
    }

    void WriteLocalDatabase(const std::string& text) const {
        // Replaces the whole file; binary mode keeps the line ends exactly as given.
        std::ofstream(LocalDatabasePath(), std::ios::binary) << text;
    }

    // Declared first, so it is destroyed after the other members; the disc image lies in its
    // folder.
    test::TempHome home;
    LoopbackCddbServer server;
    LookupDialogs dialogs;
    tools::DiscImage image;
    std::string id;
    int physical = 0;
};

TEST_F(CddbLookupTest, ExactMatchNamesEveryTrackAndFillsTheTagFields) {
    auto window = OpenWindow();
    // Fatal, because the loop below indexes one caption for each track.
    ASSERT_EQ(window->TrackCount, kTracks);
    // The match line stops at "Disc Al" while the entry has "Disc Album", so the album expected
    // below can only come from the entry.
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock " + id + " Disc Artist / Disc Al\n")));
    server.Enqueue(ReadReply(id, Entry(kTracks)));
    RunLookup(*window);

    EXPECT_TRUE(dialogs.messages.empty());
    const View v = Look(*window);
    for (int i = 0; i < kTracks; ++i)
        EXPECT_EQ(v.captions[i], "Song " + QString::number(i + 1));
    EXPECT_EQ(v.artist, "Disc Artist");
    EXPECT_EQ(v.album, "Disc Album");
    EXPECT_EQ(v.year, "1994");
    EXPECT_EQ(v.genre, "Rock");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // After the id come the number of tracks and the first track's offset, 150.
    EXPECT_NE(requests[0].find("cmd=cddb+query+" + id + "+10+150+"), std::string::npos);
    // The e-mail address is sent as two words, user and host, with the @ replaced by the
    // separator.
    EXPECT_NE(requests[0].find("&hello=user+example.org+Korvala+1.0&proto=5"), std::string::npos);
    EXPECT_NE(requests[1].find("cmd=cddb+read+rock+" + id + "&hello="), std::string::npos);
}

TEST_F(CddbLookupTest, EntriesAreAppliedAsTheyRead) {
    const std::string exact = LoopbackCddbServer::Http(CrLf("200 rock " + id + " A / B\n"));
    const struct {
        const char* name;
        std::string query;
        std::string entry;
        std::function<void(const View&)> check;
    } cases[] = {
        {"inexact match: the first listed",
         LoopbackCddbServer::Http(CrLf("211 close matches\nblues 0badc0de First / One\n"
                                       "jazz 0feedbee Second / Two\n.\n")),
         Entry(kTracks), [](const View& v) { EXPECT_EQ(v.captions[0], "Song 1"); }},
        {"titles for 8 of 10", exact, Entry(8),
         [](const View& v) {
             // Eight titles fill TTITLE0 to TTITLE7; rows 9 and 10 keep their default captions.
             EXPECT_EQ(v.captions[7], "Song 8");
             EXPECT_EQ(v.captions[8], "Track9");
             EXPECT_EQ(v.captions[9], "Track10");
         }},
        {"no DTITLE", exact, Entry(kTracks, "DYEAR=1994\nDGENRE=Rock\n"),
         [](const View& v) {
             // Empty and not "Old Artist": an entry without DTITLE clears both fields rather than
             // leaving what was there.
             EXPECT_EQ(v.artist, "");
             EXPECT_EQ(v.album, "");
             EXPECT_EQ(v.year, "1994");
         }},
        {"genre in other letter case", exact, Entry(1, "DTITLE=A / B\nDGENRE=pROGRESSIVE rOCK\n"),
         [](const View& v) {
             // Shown in the genre list's own spelling, not the entry's.
             EXPECT_EQ(v.genre, "Progressive Rock");
             // The entry has no DYEAR line.
             EXPECT_EQ(v.year, "");
         }},
        {"unknown genre", exact, Entry(1, "DTITLE=A / B\nDGENRE=Polka Noir\n"),
         [](const View& v) { EXPECT_EQ(v.genreIndex, -1); }},
        {"Latin-1 text", exact,
         CrLf("DTITLE=Bj\xf6rk / Caf\xe9 M\xfcller\nTTITLE0=\xc0 la claire fontaine\n"),
         [](const View& v) {
             // The bytes f6, e9, fc and c0 are not valid UTF-8 where they stand, so correct
             // letters show that the entry was read as Latin-1.
             EXPECT_EQ(v.artist, QString::fromUtf8("Björk"));
             EXPECT_EQ(v.album, QString::fromUtf8("Café Müller"));
             EXPECT_EQ(v.captions[0], QString::fromUtf8("À la claire fontaine"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = OpenWindow();
        // Old values in the fields make it visible when a lookup clears them; the genre index of 3
        // does the same for the -1 case.
        Child<QLineEdit>(*window, "edtArtist")->setText("Old Artist");
        Child<QLineEdit>(*window, "edtAlbum")->setText("Old Album");
        Child<QComboBox>(*window, "cbGenre")->setCurrentIndex(3);
        // The server is shared by all cases, so requests are counted from here.
        const std::size_t before = server.Requests().size();
        server.Enqueue(c.query);
        server.Enqueue(ReadReply(id, c.entry));
        RunLookup(*window);
        EXPECT_TRUE(dialogs.messages.empty());
        c.check(Look(*window));
        ASSERT_EQ(server.Requests().size(), before + 2);
        // After an inexact match the read must name the category and id of the first listed line,
        // not those of the disc.
        if (c.query.find("211") != std::string::npos) {
            EXPECT_NE(server.Requests().back().find("cmd=cddb+read+blues+0badc0de&"),
                      std::string::npos);
        }
    }
}

TEST_F(CddbLookupTest, FailedLookupsSayWhyAndChangeNothing) {
    int closedPort = 0;
    {
        // The inner server is gone at the end of this block, which leaves a port where nothing
        // listens and a connection is refused.
        LoopbackCddbServer gone;
        closedPort = gone.port();
    }
    LoopbackCddbServer::Reply silent;
    silent.silent = true;
    const std::string exact = LoopbackCddbServer::Http(CrLf("200 rock " + id + " A / B\n"));
    const QString notFound = "Can't get current CD's infomation from CDDB";
    // A server that gives no byte says nothing about the disc, so it is not told as unknown.
    const auto unreachable = [](int port) {
        return QString("The CDDB server 127.0.0.1:%1 refused the connection or could not be "
                       "reached.")
            .arg(port);
    };
    // A port of 0 keeps the running server. Where fewer replies are queued than the lookup needs,
    // as in "read refused", the next exchange gets no answer and the server counts as unreachable.
    const struct {
        const char* name;
        std::vector<LoopbackCddbServer::Reply> replies;
        int port;
        QString message;
    } cases[] = {
        {"not found", {{LoopbackCddbServer::Http(CrLf("202 No match found\n"))}}, 0, notFound},
        {"server error", {{LoopbackCddbServer::Http(CrLf("500 Internal error\n"))}}, 0, notFound},
        {"HTTP error page",
         {{LoopbackCddbServer::Http("<html>gone</html>", "404 Not Found")}},
         0,
         notFound},
        {"garbage", {{std::string("\x01\x02garbage\xff\r\n\r\n")}}, 0, notFound},
        {"read fails",
         {{exact}, {LoopbackCddbServer::Http(CrLf("401 rock " + id + " No such CD entry\n"))}},
         0,
         notFound},
        {"silent server", {silent}, 0, unreachable(server.port())},
        {"refused connection", {}, closedPort, unreachable(closedPort)},
        {"read refused", {{exact}}, 0, unreachable(server.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        auto window = OpenWindow();
        if (c.port != 0)
            Child<QLineEdit>(*window, "edtPort")->setText(QString::number(c.port));
        for (const auto& reply : c.replies)
            server.Enqueue(reply);
        // Taken after the window has filled its list, so any difference later comes from the
        // lookup.
        const View before = Look(*window);
        RunLookup(*window);
        // Exactly one message: a failure in either exchange must not be reported twice.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, LookupDialogs::Kind::Information);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_FALSE(dialogs.messages[0].buttonEnabled) << "enabled before the message closed";
        EXPECT_TRUE(dialogs.messages[0].onUiThread);
        EXPECT_EQ(Look(*window), before);
    }
}

// A found entry that cannot be kept in cdplayer.ini is still shown, and the failure is said.
TEST_F(CddbLookupTest, DatabaseThatCannotBeStoredIsSaid) {
    // The folder has to exist before the file can be written, and the file before its permissions
    // can be taken away.
    std::filesystem::create_directories(std::filesystem::path(LocalDatabasePath()).parent_path());
    WriteLocalDatabase("[other]\r\nkey=value\r\n");
    std::filesystem::permissions(LocalDatabasePath(), std::filesystem::perms::owner_read);
    auto window = OpenWindow(true);
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock " + id + " A / B\n")));
    server.Enqueue(ReadReply(id, Entry(kTracks)));
    RunLookup(*window);
    EXPECT_EQ(Look(*window).captions[0], "Song 1");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, LookupDialogs::Kind::Information);
    // Only the start is compared, leaving room for a reason after the path.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("The disc could not be stored in " +
                                                    QString::fromStdString(LocalDatabasePath())))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialogs.messages[0].buttonEnabled);
    // A failed store must leave the sections already in the file byte for byte as they were.
    std::ifstream file(LocalDatabasePath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "[other]\r\nkey=value\r\n");
}

TEST_F(CddbLookupTest, LocalDatabaseServesTheTickedBoxWithoutTheServer) {
    // This window serves only to work out the section name and is closed before the database is
    // written.
    auto probe = OpenWindow();
    const std::string section = LocalSection(*probe);
    probe.reset();
    WriteLocalDatabase(CrLf("[" + section +
                            "]\nEntryType=1\nartist=Local Artist\ntitle=Local Album\n"
                            "year=2001\ngenre=jazz\nnumtracks=10\n0=Here\n1=There\n"));

    // Filling the list applies the local entry, silently.
    auto window = OpenWindow(true);
    Child<QPushButton>(*window, "btnRefresh")->click();
    View v = Look(*window);
    EXPECT_EQ(v.captions.mid(0, 3), QStringList({"Here", "There", "Track 3"}));
    EXPECT_EQ(v.artist, "Local Artist");
    EXPECT_EQ(v.album, "Local Album");
    EXPECT_EQ(v.year, "2001");
    EXPECT_EQ(v.genre, "Jazz");
    EXPECT_TRUE(dialogs.messages.empty());

    // The CDDB button with the box ticked reads the same entry without a connection.
    Child<QPushButton>(*window, "btnRefresh")->click();
    // Cleared so that the artist can only come back through the lookup.
    Child<QLineEdit>(*window, "edtArtist")->clear();
    RunLookup(*window);
    EXPECT_EQ(Look(*window).artist, "Local Artist");
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // Unticked, the server is asked.
    Child<QCheckBox>(*window, "chbUseCDPlayerIni")->setChecked(false);
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock " + id + " S / T\n")));
    server.Enqueue(ReadReply(id, Entry(kTracks, "DTITLE=Server / Names\n")));
    RunLookup(*window);
    // One connection for the query and one for the read.
    EXPECT_EQ(server.ConnectionCount(), 2);
    EXPECT_EQ(Look(*window).artist, "Server");

    // The module keeps the last lookup's choice: a fill with the box ticked again does not
    // consult the file until the next lookup with it ticked.
    Child<QCheckBox>(*window, "chbUseCDPlayerIni")->setChecked(true);
    Child<QPushButton>(*window, "btnRefresh")->click();
    // The default caption shows that the fill did not read the file, although the box is ticked.
    EXPECT_EQ(Look(*window).captions[0], "Track1");
    RunLookup(*window);
    EXPECT_EQ(Look(*window).captions[0], "Here");
    EXPECT_EQ(server.ConnectionCount(), 2);
}

// The match line is cut at 79 characters; what is stored, and shown by the next local
// lookup, is the entry's own title.
TEST_F(CddbLookupTest, ServerEntryIsStoredWithItsWholeTitleAndServesTheNextFill) {
    // With an eight-digit id the match line is 32 characters plus these 57, so 89, well past the
    // cut at 79.
    const std::string album = "A Rather Long Album Title That The Match Line Cannot Hold";
    auto window = OpenWindow(true);
    server.Enqueue(
        LoopbackCddbServer::Http(CrLf("200 rock " + id + " Some Artist / " + album + "\n")));
    server.Enqueue(ReadReply(id, Entry(kTracks, "DTITLE=Some Artist / " + album + "\n")));
    RunLookup(*window);
    ASSERT_EQ(Look(*window).album, QString::fromStdString(album));

    // No reply is queued for this window. Its names must come from the stored entry, and the
    // connection count of 2 below confirms it.
    auto again = OpenWindow(true);
    const View v = Look(*again);
    EXPECT_EQ(v.album, QString::fromStdString(album));
    EXPECT_EQ(v.artist, "Some Artist");
    EXPECT_EQ(v.captions[9], "Song 10");
    EXPECT_EQ(server.ConnectionCount(), 2);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CddbLookupTest, WhatCannotWorkIsRefusedBeforeAnyLookup) {
    const QString portMessage = "The HTTP port is not valid. Enter a number from 1 to 65535.";
    const QString mailMessage = "Your e-mail address is not valid. CDDB servers need one of the "
                                "form name@example.org, without spaces.";
    // Each case breaks one field and keeps the other valid, so the expected message names the
    // field at fault.
    const struct {
        const char* port;
        const char* email;
        const QString& message;
    } cases[] = {
        {"", "user@example.org", portMessage},
        {"0", "user@example.org", portMessage},
        {"65536", "user@example.org", portMessage},
        {"99999999999", "user@example.org", portMessage},
        {"8880", "", mailMessage},
        {"8880", "user", mailMessage},
        {"8880", "user @example.org", mailMessage},
        {"8880", "user@example.org ", mailMessage},
        {"8880", "a@b@example.org", mailMessage},
        {"8880", "@example.org", mailMessage},
        {"8880", "user@", mailMessage},
        {"8880", "us+er@example.org", mailMessage},
        {"8880", "us&er@example.org", mailMessage},
        {"8880", "j\xc3\xbcrgen@example.org", mailMessage},
    };
    auto window = OpenWindow();
    auto* button = Child<QPushButton>(*window, "btnCDDB");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.email);
        dialogs.messages.clear();
        Child<QLineEdit>(*window, "edtPort")->setText(c.port);
        Child<QLineEdit>(*window, "edtEMail")->setText(QString::fromUtf8(c.email));
        button->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, LookupDialogs::Kind::Information);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        // Checked straight after the click, with no events handled: a refusal does not start a
        // lookup, so the button stays enabled.
        EXPECT_TRUE(button->isEnabled());
    }
    // Gives a lookup started by mistake the chance to run before connections are counted.
    QApplication::processEvents();
    EXPECT_EQ(server.ConnectionCount(), 0);

    // A port at the top of the range is taken.
    Child<QLineEdit>(*window, "edtEMail")->setText("user@example.org");
    Child<QLineEdit>(*window, "edtPort")->setText(QString::number(server.port()));
    dialogs.messages.clear();
    // "No match" ends the lookup after the query, hence a single connection below.
    server.Enqueue(LoopbackCddbServer::Http(CrLf("202 No match\n")));
    RunLookup(*window);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(CddbLookupTest, EmptyTrackListAsksForADisc) {
    auto window = OpenWindow();
    drives::VirtualEject(image.cue.string());
    Child<QPushButton>(*window, "btnRefresh")->click();
    ASSERT_EQ(window->TrackCount, 0);
    // Clicked directly, since the refusal is shown within the click and there is no lookup to wait
    // for.
    Child<QPushButton>(*window, "btnCDDB")->click();
    // Loaded again before the assertions on the message, which may leave the test early.
    drives::VirtualLoad(image.cue.string());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Insert a Audio CD,Then Try Again!");
    EXPECT_TRUE(Child<QPushButton>(*window, "btnCDDB")->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(server.ConnectionCount(), 0);
}

// Lets the remains of a lookup that outlived its window end and be deleted.
void SettleAbandonedLookup(std::chrono::milliseconds span) {
    QElapsedTimer timer;
    timer.start();
    // Runs for the whole span: an abandoned lookup gives no sign of its end to wait for.
    while (timer.elapsed() < span.count()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents leaves deferred deletions alone, so they are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
}

TEST_F(CddbLookupTest, ClosingDuringAnExchangeNeitherHangsNorShowsAnything) {
    LoopbackCddbServer::Reply silent;
    silent.silent = true;
    server.Enqueue(silent);
    // A step longer than closing waits (2 s), so the exchange outlives the window.
    SetCddbNetworkBounds({3000ms, 10s});
    auto window = OpenWindow();
    Child<QPushButton>(*window, "btnCDDB")->click();
    QElapsedTimer timer;
    timer.start();
    // No events are handled while waiting; the connection is made without the window's thread
    // taking part.
    while (server.ConnectionCount() == 0 && timer.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_EQ(server.ConnectionCount(), 1);

    timer.restart();
    window.reset();
    // The 2 s that closing waits plus some slack, yet below the 3 s step, so a close that waited
    // for the exchange would fail here.
    EXPECT_LT(timer.elapsed(), 2600) << "closing waited past its bound";
    // The exchange ends on its own step bound; nothing of it may reach the gone window.
    SettleAbandonedLookup(3500ms);
    EXPECT_TRUE(dialogs.messages.empty());

    // The module is not left wedged: the next window looks up as usual.
    auto next = OpenWindow();
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock " + id + " A / B\n")));
    server.Enqueue(ReadReply(id, Entry(kTracks)));
    RunLookup(*next);
    EXPECT_EQ(Look(*next).captions[0], "Song 1");
}

TEST_F(CddbLookupTest, ClosingWhileAStepWaitsForTheWindowDropsIt) {
    server.Enqueue(LoopbackCddbServer::Http(CrLf("202 No match found\n")));
    auto window = OpenWindow();
    Child<QPushButton>(*window, "btnCDDB")->click();
    // No events are handled, so the lookup ends up waiting with its message step.
    QElapsedTimer timer;
    timer.start();
    while (server.ConnectionCount() == 0 && timer.elapsed() < 5000)
        QThread::msleep(10);
    // The connection is counted before the reply has been handled; this pause lets the lookup
    // reach its message step.
    QThread::msleep(300);

    timer.restart();
    window.reset();
    // Far below the 2 s bound: a step waiting for the window must be dropped at once, not waited
    // out.
    EXPECT_LT(timer.elapsed(), 1000);
    SettleAbandonedLookup(200ms);
    EXPECT_TRUE(dialogs.messages.empty());
}

// No route at all: only a fresh network namespace gives that. The check runs in a new run of
// this test program (a forked copy of a process with threads may hang), which enters the
// namespace before it opens a window.
TEST_F(CddbLookupTest, NoConnectionShowsTheWarningBeforeTheButtonReturns) {
    // True only in the child run started below, which reports through its exit code and does not
    // return to the test framework.
    if (std::getenv("KORVALA_TEST_NO_NETWORK") != nullptr) {
        // Creating a namespace needs a privilege the user may lack; 99 tells the parent to skip
        // rather than fail.
        if (unshare(CLONE_NEWNET) != 0)
            _exit(99);
        auto window = OpenWindow();
        // A numeric address from the range reserved for documentation, so no name lookup comes
        // into it.
        Child<QLineEdit>(*window, "edtServer")->setText("198.51.100.7");
        RunLookup(*window);
        const bool ok = dialogs.messages.size() == 1 &&
                        dialogs.messages[0].kind == LookupDialogs::Kind::Warning &&
                        dialogs.messages[0].text == "Don't have a internet connection currently!" &&
                        !dialogs.messages[0].buttonEnabled;
        _exit(ok ? 0 : 1);
    }
    // Limits the child to this one test. The name is taken from the running test, so renaming it
    // does not break the filter.
    std::string filter =
        "--gtest_filter=" +
        std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::vector<std::string> environment = {"KORVALA_TEST_NO_NETWORK=1"};
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    // Collected once `environment` is complete, because a growing vector may move its strings and
    // leave these pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    // execve expects both arrays to end in a null pointer.
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // Every string and array is ready before the fork. In a process with threads the child may
    // call only async-signal-safe functions until it execs, so it must not allocate.
    const pid_t child = fork();
    if (child == 0) {
        execve("/proc/self/exe", argv, envp.data());
        // Reached only when execve fails; 98 then fails the final expectation.
        _exit(98);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means the warning appeared as expected, 1 that it did not, and 99 that no namespace could
    // be made.
    if (WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "network namespaces are not available here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace korvala
