// The session's CDDB lookup, the one both front ends use, against a loopback CDDB server and a
// generated disc in a virtual drive.

#include "cddb/cddb_module.h"
#include "core/session.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "recording_dialogs.h"
#include "settings/settings_store.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::CrLf;
using test::LoopbackCddbServer;

// Drives the session's CDDB lookup from request to metadata, both by the blocking call and as a
// task on a worker thread. The fixture puts a three-track disc in a virtual drive, reads it, and
// points the settings at a loopback server that serves its queued replies in order. Replies have
// to be queued before a lookup is started, two for a full match and one when the query finds
// nothing. The tests then compare the result with the session's metadata, the requests the server
// recorded and the text shown on failure. The last test needs no drive and checks the settings
// page alone.
class SessionLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCddbModule();
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {300, 450, 600});
        // The drives are listed when the session starts.
        session = std::make_unique<Session>(dialogs);
        int physical = 0;
        for (const auto& d : drives::ListDrives())
            physical += d.kind == drives::DriveKind::Physical;
        // Virtual drives come after the physical ones, so the number of physical drives is the
        // index of the one virtual drive.
        session->SelectDrive(physical);
        ASSERT_TRUE(session->ReadDisc());
        // The id in the replies must be the disc's own in eight hex digits; for this disc plain
        // hex gives seven, "b001203", and is padded to "0b001203".
        id = QString::number(session->CurrentDisc().CddbId(), 16)
                 .rightJustified(8, '0')
                 .toStdString();
        settings.server = "127.0.0.1";
        settings.port = server.port();
        settings.cgi = "/~cddb/cddb.cgi";
        settings.email = "user@example.org";
    }

    // The query's reply comes first, then the entry. The entry names two of the three tracks,
    // which leaves the third to show what a missing title does.
    void EnqueueExactMatch() {
        server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock " + id + " Artist / Album\n")));
        server.Enqueue(
            LoopbackCddbServer::Http(CrLf("210 rock " + id +
                                          " entry follows\nDTITLE=Artist / Album\nDYEAR=1994\n"
                                          "DGENRE=Rock\nTTITLE0=One\nTTITLE1=Two\n.\n")));
    }

    test::TempHome home;
    LoopbackCddbServer server;
    test::RecordingDialogs dialogs;
    std::unique_ptr<Session> session;
    tools::DiscImage image;
    std::string id;
    CddbLookupSettings settings;
};

TEST_F(SessionLookup, FoundEntryBecomesTheMetadataAndIsKeptLocally) {
    EnqueueExactMatch();
    const LookupResult result = session->LookUp(settings);
    ASSERT_TRUE(result.found()) << result.message.toStdString();
    EXPECT_FALSE(result.local());
    EXPECT_EQ(result.match.Category, "rock");
    EXPECT_TRUE(result.storeProblem.isEmpty());
    const DiscMetadata& metadata = session->Metadata();
    EXPECT_EQ(metadata, result.metadata);
    EXPECT_EQ(metadata.artist, "Artist");
    EXPECT_EQ(metadata.album, "Album");
    EXPECT_EQ(metadata.year, "1994");
    EXPECT_EQ(metadata.genre.text, "Rock");
    EXPECT_EQ(metadata.TrackCaption(1, "x"), "Two");
    // The entry has no TTITLE2, so the caption passed in is returned.
    EXPECT_EQ(metadata.TrackCaption(2, "Track3"), "Track3");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // After the track count come the starts with 150 frames added: tracks of 300, 450 and 600
    // frames start at 0, 300 and 750, sent as 150, 450 and 900.
    EXPECT_NE(requests[0].find("cmd=cddb+query+" + id + "+3+150+450+900+"), std::string::npos);
    // The mail address is sent as two words, user and host, parted at the "@".
    EXPECT_NE(requests[0].find("&hello=user+example.org+Korvala+1.0&proto=5"), std::string::npos);

    // The next lookup of the disc is served by cdplayer.ini, without the network.
    session->Metadata() = {};
    // The metadata was emptied just before, so the album checked below can only come from this
    // local lookup. The connection count stays at the two of the first one.
    const LookupResult local = session->LookUp(settings, true);
    ASSERT_TRUE(local.found());
    EXPECT_TRUE(local.local());
    EXPECT_EQ(local.metadata.album, "Album");
    EXPECT_EQ(session->Metadata().album, "Album");
    EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST_F(SessionLookup, FailuresSayWhyAndLeaveTheMetadata) {
    // The server is destroyed at the end of the block and only its port number is kept, so nothing
    // listens there and a connection is refused.
    int closedPort = 0;
    {
        LoopbackCddbServer gone;
        closedPort = gone.port();
    }
    const QString notFound = kNotFoundMessage;
    const struct {
        const char* name;
        std::vector<std::string> replies;
        // 0 stands for the fixture's own server; any other value replaces its port.
        int port;
        bool localOnly;
        LookupStatus status;
        QString message;
    } cases[] = {
        {"no match", {CrLf("202 No match\n")}, 0, false, LookupStatus::NotFound, notFound},
        {"read refused",
         {CrLf("200 rock " + id + " A / B\n"), CrLf("401 no such entry\n")},
         0,
         false,
         LookupStatus::NotFound,
         notFound},
        {"local only, nothing stored", {}, 0, true, LookupStatus::NotFound, notFound},
        {"connection refused",
         {},
         closedPort,
         false,
         LookupStatus::Unreachable,
         QString("The CDDB server 127.0.0.1:%1 refused the connection or could not be reached.")
             .arg(closedPort)},
    };
    // Set once, before all the cases, so a failure that cleared or overwrote the metadata would
    // show in its own case and in those after it.
    session->Metadata().album = "Kept";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case queues just the replies its lookup uses up, since one left over would answer
        // the next case. The local and the refused cases reach no server and queue none.
        for (const std::string& reply : c.replies)
            server.Enqueue(LoopbackCddbServer::Http(reply));
        CddbLookupSettings s = settings;
        if (c.port != 0)
            s.port = c.port;
        const LookupResult result = session->LookUp(s, c.localOnly);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(session->Metadata().album, "Kept");
    }
}

TEST_F(SessionLookup, DatabaseThatCannotBeStoredIsSaid) {
    const std::string path = LocalDatabasePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written before the next line makes it read-only.
    std::ofstream(path) << "[other]\r\nkey=value\r\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EnqueueExactMatch();
    const LookupResult result = session->LookUp(settings);
    // Failing to store the disc does not fail the lookup: the entry is found and the problem is
    // told in a field of its own.
    ASSERT_TRUE(result.found());
    EXPECT_TRUE(result.storeProblem.startsWith(
        QString::fromStdString("The disc could not be stored in " + path)))
        << result.storeProblem.toStdString();
}

TEST_F(SessionLookup, NoDiscIsRefusedBeforeAnyLookup) {
    drives::VirtualEject(image.cue.string());
    EXPECT_FALSE(session->ReadDisc());
    QString message;
    // Without a disc, starting a task gives a null pointer and puts the reason in the message,
    // while the blocking call below carries the same text in its result.
    EXPECT_EQ(session->StartLookup(settings, false, message), nullptr);
    EXPECT_EQ(message, kInsertDiscMessage);
    EXPECT_EQ(session->LookUp(settings).message, kInsertDiscMessage);
    EXPECT_EQ(server.ConnectionCount(), 0);
    drives::VirtualLoad(image.cue.string());
}

// The worker's result reaches the thread that started it through its event loop; an abandoned
// task says nothing.
TEST_F(SessionLookup, ResultReachesTheStartingThreadQueued) {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, and it
    // outlives this test, so these have to be static.
    static int argc = 1;
    static char name[] = "core_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv); // kept for the process, as Qt expects
    EnqueueExactMatch();
    QString message;
    // Preparing gives a task that is not running yet, which leaves room to connect to its signal
    // before the start.
    const std::unique_ptr<LookupTask> task = session->PrepareLookup(settings, false, message);
    ASSERT_NE(task, nullptr);
    QEventLoop loop;
    QThread* deliveredOn = nullptr;
    QObject receiver;
    // The receiver belongs to this thread, so a signal sent from the worker is queued for it and
    // the lambda runs here, once the event loop does. Without the receiver as context it would run
    // on the sending thread.
    QObject::connect(task.get(), &LookupTask::Done, &receiver, [&] {
        deliveredOn = QThread::currentThread();
        loop.quit();
    });
    // Connected before it starts, so even the quickest lookup is told.
    task->start();
    // If the signal never comes, the loop still ends after ten seconds, with the thread pointer
    // null, and the test fails instead of hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    ASSERT_TRUE(task->Result().found());
    EXPECT_EQ(task->Result().metadata.album, "Album");

    // A prepared lookup asks nobody until it is started.
    const std::unique_ptr<LookupTask> idle = session->PrepareLookup(settings, false, message);
    const std::size_t asked = server.Requests().size();
    // Gives a lookup started by mistake the time to reach the server before the requests are
    // counted again.
    QThread::msleep(200);
    EXPECT_FALSE(idle->isRunning());
    EXPECT_EQ(server.Requests().size(), asked);

    server.Enqueue(LoopbackCddbServer::Http(CrLf("202 No match\n")));
    const std::unique_ptr<LookupTask> abandoned = session->StartLookup(settings, false, message);
    bool said = false;
    QObject::connect(abandoned.get(), &LookupTask::Done, &receiver, [&] { said = true; });
    // Abandoned before this thread's event loop has run again, so a signal already on its way must
    // be held back as well.
    abandoned->Abandon();
    ASSERT_TRUE(abandoned->Wait(std::chrono::milliseconds(10000)));
    // Delivers whatever is queued for this thread. Without it the flag would stay false simply
    // because nothing had been handed over.
    QCoreApplication::processEvents();
    EXPECT_FALSE(said);
}

// The ports sit on both sides of the limits: 65535 is taken, 0 and 65536 are refused. The
// addresses refused lack an "@" or hold a space or a percent sign.
TEST(SessionLookupSettings, PagesThatCannotWorkAreRefusedWithTheWindowsTexts) {
    const struct {
        int port;
        const char* email;
        const char* message; // nullptr: taken
    } cases[] = {
        {80, "user@example.org", nullptr},
        {65535, "a@b", nullptr},
        {-1, "user@example.org", kBadPortMessage},
        {0, "user@example.org", kBadPortMessage},
        {65536, "user@example.org", kBadPortMessage},
        {80, "user", kBadEmailMessage},
        {80, "us er@example.org", kBadEmailMessage},
        {80, "us%er@example.org", kBadEmailMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + " " + c.email);
        CddbTagSettings page;
        // In UTF-8 the accented letter takes two bytes, c3 a9. The settings must hold it as the
        // single byte e9, so passing the bytes on unchanged would fail.
        page.server = QString::fromUtf8("caf\xc3\xa9.example.org");
        page.port = c.port;
        page.email = c.email;
        // This switch of the page becomes the lookup's useLocalDatabase, which is checked below.
        page.useCdPlayerIni = false;
        QString message;
        // A refused page gives an empty optional and a message; an accepted one gives the
        // settings.
        const auto settings = CddbLookupSettingsOf(page, message);
        if (c.message == nullptr) {
            ASSERT_TRUE(settings);
            EXPECT_EQ(settings->port, c.port);
            EXPECT_EQ(settings->server, "caf\xe9.example.org"); // the module's ISO-8859-1
            EXPECT_FALSE(settings->useLocalDatabase);
        } else {
            EXPECT_FALSE(settings);
            EXPECT_EQ(message, c.message);
        }
    }
}

} // namespace
} // namespace korvala
