// The read offset search from the "Reading" group: a virtual drive that reads shifted, a
// loopback AccurateRip server that knows the disc, and the window's Find offset button.
#include "accuraterip/result_file.h"
#include "app/main_window.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "image_result_file.h"
#include "loopback_cddb_server.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <fstream>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::LoopbackCddbServer;
using test::RecordingDialogs;

template <typename T> T* Child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class OffsetWindowTest : public ::testing::Test {
protected:
    // A three-track disc on a virtual drive that reads `offset` samples shifted, and a window
    // on it asking `database`.
    void OpenWindow(int offset) {
        image = tools::WriteDiscImage(home.path().toStdString() + "/find.cue", {300, 450, 375});
        std::ofstream(drives::VirtualDrivesFile())
            << image.cue.string() << " offset=" << offset << "\n";
        window = std::make_unique<TfrmMain>(dialogs);
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        if (physical > 0) {
            auto* box = Child<QComboBox>(*window, "cbDevice");
            box->setCurrentIndex(physical);
            emit box->activated(physical);
        }
        accuraterip::DatabaseServer server;
        server.host = "127.0.0.1";
        server.port = database.port();
        window->SetAccurateRipServer(server);
    }

    // Clicks Find offset; the window keeps its event loop while the search runs, and the
    // button comes back when it has ended.
    void FindOffset() {
        auto* button = Child<QPushButton>(*window, "btnFindOffset");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->accessibleName(), "Find offset");
        const std::size_t before = dialogs.messages.size();
        button->click();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(Child<QWidget>(*window, "btnExtract")->isEnabled());
        QElapsedTimer timer;
        timer.start();
        while (dialogs.messages.size() == before && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(dialogs.messages.size(), before + 1) << "the search did not end";
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(Child<QWidget>(*window, "btnExtract")->isEnabled());
    }

    int ShownOffset() const { return Child<QSpinBox>(*window, "spnReadOffset")->value(); }

    test::TempHome home;
    RecordingDialogs dialogs;
    LoopbackCddbServer database; // stands in for the AccurateRip server
    tools::DiscImage image;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(OffsetWindowTest, FindsTheDrivesOffsetAndShowsTheMatches) {
    for (const int offset : {667, -1164}) {
        SCOPED_TRACE(offset);
        OpenWindow(offset);
        database.Enqueue(LoopbackCddbServer::Http(tools::ImageResultFile(image)));
        FindOffset();
        EXPECT_EQ(ShownOffset(), offset);
        const RecordingDialogs::Message& told = dialogs.messages.back();
        EXPECT_EQ(told.kind, RecordingDialogs::Kind::Information);
        const QString sign = offset > 0 ? "+" : "";
        EXPECT_TRUE(told.text.startsWith("Read offset found: " + sign + QString::number(offset) +
                                         " samples.\n\n" + sign + QString::number(offset) +
                                         ": 2 of 2 tracks match (confidence 6)\n"))
            << told.text.toStdString();
        EXPECT_TRUE(told.text.endsWith("OK on this page keeps it for Virtual CD find.cue."))
            << told.text.toStdString();
        window.reset();
    }
}

TEST_F(OffsetWindowTest, SaysWhyNoOffsetWasFoundAndLeavesTheBox) {
    struct Case {
        const char* name;
        std::string reply; // empty: the connection closes without an answer
        QString says;
    };
    const Case cases[] = {
        {"unknown disc", LoopbackCddbServer::Http("", "404 Not Found"),
         "The AccurateRip database does not know this disc"},
        {"no answer", "", "The AccurateRip database could not be asked: "},
        // The database knows the disc, under sums no offset of this drive gives.
        {"other sums", "", "No read offset from -2940 to +2940 gives the database's checksums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(30);
        if (std::string(c.name) == "other sums") {
            accuraterip::Pressing pressing;
            pressing.ids = window->engine().Disc().AccurateRipIds();
            for (int i = 0; i < 3; ++i)
                pressing.tracks.push_back({2, 0x12345678u + uint32_t(i), 0});
            database.Enqueue(LoopbackCddbServer::Http(accuraterip::BuildResultFile({pressing})));
        } else if (!c.reply.empty()) {
            database.Enqueue(c.reply);
        }
        const int shown = ShownOffset();
        FindOffset();
        EXPECT_EQ(ShownOffset(), shown);
        EXPECT_EQ(dialogs.messages.back().kind, RecordingDialogs::Kind::Warning);
        EXPECT_TRUE(dialogs.messages.back().text.startsWith(c.says))
            << dialogs.messages.back().text.toStdString();
        window.reset();
    }
}

TEST_F(OffsetWindowTest, ClosingDuringTheSearchNeitherWaitsForTheDatabaseNorCrashes) {
    // A database that never answers: the close must not wait for its time-out.
    OpenWindow(6);
    database.Enqueue(LoopbackCddbServer::Reply{"", 0, std::chrono::milliseconds(0), true});
    Child<QPushButton>(*window, "btnFindOffset")->click();
    QElapsedTimer timer;
    timer.start();
    window.reset();
    EXPECT_LT(timer.elapsed(), 2000);
    // One that answers at once: the close may come while the drive is read.
    for (const int pause : {0, 50, 200}) {
        SCOPED_TRACE(pause);
        OpenWindow(6);
        database.Enqueue(LoopbackCddbServer::Http(tools::ImageResultFile(image)));
        Child<QPushButton>(*window, "btnFindOffset")->click();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < pause)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        timer.restart();
        window.reset();
        EXPECT_LT(timer.elapsed(), 5000);
    }
    QCoreApplication::processEvents(); // nothing of a closed window's search arrives
}

} // namespace
} // namespace korvala
