// The window's "Look Up" (the sources in the page's order) and "Other matches…" through the
// dialog seam, against a loopback MusicBrainz over HTTPS and a loopback CDDB server; the CDDB
// button stays CDDB's alone.
#include "app/main_window.h"
#include "cddb/cddb_module.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "loopback_https_server.h"
#include "recording_dialogs.h"
#include "settings/metadata_source_settings.h"
#include "temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::CrLf;
using test::HttpsAnswer;
using test::LoopbackCddbServer;
using namespace std::chrono_literals;

// Builds one release as MusicBrainz JSON with three tracks, as many as SetUp's virtual disc has;
// the title "First" gives "First 1" to "First 3". Date, artist, label and format are fixed, so
// title and country are what tell two releases apart in the chooser.
std::string Release(const std::string& id, const std::string& title, const std::string& country) {
    std::string tracks;
    for (int t = 1; t <= 3; ++t)
        tracks += (t > 1 ? "," : "") + std::string(R"({"position":)") + std::to_string(t) +
                  R"(,"title":")" + title + " " + std::to_string(t) + R"("})";
    return R"({"id":")" + id + R"(","title":")" + title + R"(","date":"2003","country":")" +
           country + R"(","artist-credit":[{"name":"Band"}],"label-info":[{"label":{"name":)" +
           R"("Label"}}],"media":[{"position":1,"format":"CD","track-count":3,"tracks":[)" +
           tracks + "]}]}";
}

class MatchesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCddbModule();
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {300, 450, 600});
        // Virtual drives are listed after the physical ones, so the number of physical drives is
        // the index of the virtual disc: 0 on a machine without a drive, 1 on a machine with one.
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        MetadataSourceState sources;
        sources.caFile = QString::fromStdString(mb.CaFile());
        ASSERT_TRUE(ApplyMetadataSources(sources));
        window = std::make_unique<TfrmMain>(dialogs);
        if (physical > 0) {
            auto* box = Child<QComboBox>("cbDevice");
            // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so
            // the signal is sent by hand for the window to act on the new drive.
            box->setCurrentIndex(physical);
            emit box->activated(physical);
        }
        Child<QLineEdit>("edtServer")->setText("127.0.0.1");
        Child<QLineEdit>("edtPort")->setText(QString::number(cddb.port()));
        Child<QLineEdit>("edtEMail")->setText("user@example.org");
        Child<QCheckBox>("chbUseCDPlayerIni")->setChecked(false);
        Child<QLineEdit>("edtMusicBrainzServer")->setText(QString::fromStdString(mb.BaseUrl()));
        mbAnswer = HttpsAnswer::Of(
            200, R"({"releases":[)" +
                     Release("11111111-0000-0000-0000-000000000000", "First", "NL") + "," +
                     Release("22222222-0000-0000-0000-000000000000", "Second", "JP") + "]}");
    }

    template <typename T> T* Child(const char* name) const {
        T* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Runs one lookup to its end. The button is disabled while the lookup runs, so the loop serves
    // events until it is enabled again or 30 seconds have passed; a button that the click leaves
    // enabled ends the loop at once.
    void Click(const char* name) {
        auto* button = Child<QPushButton>(name);
        button->click();
        QElapsedTimer timer;
        timer.start();
        while (!button->isEnabled() && timer.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QApplication::processEvents();
        ASSERT_TRUE(button->isEnabled()) << "the lookup never ended";
    }

    QStringList Captions() const {
        QStringList captions;
        auto* list = Child<QTreeWidget>("lvTrack");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }

    // The order of the members matters: mb takes its path from home, and the window, declared last
    // and so destroyed first, is gone before the dialogs and servers it uses.
    test::TempHome home;
    HttpsAnswer mbAnswer;
    // The handler reads mbAnswer through `this` when it is called, so SetUp can fill it after the
    // server has been built. Paths other than the disc id lookup get a 404.
    test::LoopbackHttpsServer mb{home.path().toStdString(), [this](const std::string& target) {
                                     return target.starts_with("/ws/2/discid/")
                                                ? mbAnswer
                                                : HttpsAnswer::Of(404, "{}");
                                 }};
    LoopbackCddbServer cddb;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    std::unique_ptr<TfrmMain> window;
};

// The button for other matches is disabled before a lookup and enabled after one that found two
// releases. The first release is applied without asking; the chooser opens on that button.
TEST_F(MatchesWindow, LookUpAppliesTheFirstAndOtherMatchesAnother) {
    auto* other = Child<QPushButton>("btnOtherMatches");
    EXPECT_FALSE(other->isEnabled());
    EXPECT_EQ(other->text(), QString::fromUtf8("Other matches…"));
    auto* order = Child<QComboBox>("cbLookupOrder");
    order->setCurrentIndex(order->findData("musicbrainz"));

    Click("btnLookUp");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Captions(), (QStringList{"First 1", "First 2", "First 3"}));
    EXPECT_EQ(Child<QLineEdit>("edtAlbum")->text(), "First");
    EXPECT_EQ(Child<QLineEdit>("edtArtist")->text(), "Band");
    EXPECT_EQ(cddb.ConnectionCount(), 0);
    ASSERT_TRUE(other->isEnabled());

    // Cancelled: nothing changes.
    other->click();
    ASSERT_EQ(dialogs.itemLists.size(), 1u);
    EXPECT_EQ(dialogs.itemLists[0], (QStringList{"Band - First (2003, NL, Label, CD)",
                                                 "Band - Second (2003, JP, Label, CD)"}));
    EXPECT_EQ(Child<QLineEdit>("edtAlbum")->text(), "First");

    // Answer 1 is the zero-based row in the chooser, hence the second release. With no answer
    // queued, as above, the dialog counts as cancelled.
    dialogs.itemAnswers = {1};
    other->click();
    EXPECT_EQ(Captions(), (QStringList{"Second 1", "Second 2", "Second 3"}));
    EXPECT_EQ(Child<QLineEdit>("edtAlbum")->text(), "Second");
}

TEST_F(MatchesWindow, CddbButtonAsksCddbAloneAndItsMatchesCanBeChosen) {
    const std::string id = "22001503"; // whatever the server calls it; the reply decides
    // One click asks twice, so two replies wait in this order: the 211 list of close matches, then
    // the 210 entry for its first line. A lone dot ends each.
    cddb.Enqueue(LoopbackCddbServer::Http(
        CrLf("211 close matches\nrock " + id + " Band / One\nsoul 0a0b0c03 Other / Two\n.\n")));
    cddb.Enqueue(LoopbackCddbServer::Http(
        CrLf("210 rock " + id + " entry\nDTITLE=Band / One\nTTITLE0=Uno\n.\n")));
    Click("btnCDDB");
    EXPECT_EQ(Child<QLineEdit>("edtAlbum")->text(), "One");
    EXPECT_TRUE(mb.Seen().empty());
    auto* other = Child<QPushButton>("btnOtherMatches");
    ASSERT_TRUE(other->isEnabled());

    // The second match's entry is queued only now, because the window reads it from the server
    // when it is chosen.
    cddb.Enqueue(LoopbackCddbServer::Http(
        CrLf("210 soul 0a0b0c03 entry\nDTITLE=Other / Two\nDYEAR=2001\nTTITLE1=Dos\n.\n")));
    dialogs.itemAnswers = {1};
    other->click();
    ASSERT_EQ(dialogs.itemLists.size(), 1u);
    EXPECT_EQ(dialogs.itemLists[0][1], "Other - Two");
    EXPECT_EQ(Child<QLineEdit>("edtAlbum")->text(), "Two");
    EXPECT_EQ(Child<QLineEdit>("edtYear")->text(), "2001");
    // TTITLE numbers count from zero, so TTITLE1 is the second row.
    EXPECT_EQ(Captions()[1], "Dos");
}

} // namespace
} // namespace korvala
