// The window as the desktop meets it: its icon, the rename key, labels that name their boxes for
// screen readers, and the help page opened through xdg-open or reported with its path.
#include "app/help_page.h"
#include "app/main_window.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

namespace korvala {
namespace {

using test::RecordingDialogs;

// Puts an xdg-open of the test's making first on PATH for the object's lifetime.
class FakeOpener {
public:
    // The fake records its arguments in `argsFile` and ends with `exitStatus`.
    FakeOpener(const QString& folder, int exitStatus) : oldPath_(qgetenv("PATH")) {
        argsFile = folder + "/opener-args";
        QFile script(folder + "/xdg-open");
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the test never reads the list half written.
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.new' && mv '%1.new' '%1'\n"
                             "echo 'xdg-open: no method available for opening' >&2\nexit %2\n")
                         .arg(argsFile)
                         .arg(exitStatus)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder.toUtf8() + ":" + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }

    QString argsFile;

private:
    QByteArray oldPath_;
};

bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 10000);
}

class DesktopTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmMain> OpenWindowOnDisc(const std::vector<int>& frames) {
        tools::AddVirtualDisc(home.path().toStdString() + "/d.cue", frames);
        auto window = std::make_unique<TfrmMain>(dialogs);
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        auto* box = window->findChild<QComboBox*>("cbDevice");
        box->setCurrentIndex(physical);
        emit box->activated(physical);
        return window;
    }

    test::TempHome home;
    RecordingDialogs dialogs;
};

TEST_F(DesktopTest, WindowCarriesTheProgramIconAtEverySize) {
    TfrmMain window(dialogs);
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size));
    }
}

TEST_F(DesktopTest, F2RenamesTheSelectedTrackAndSpaceTicksIt) {
    auto window = OpenWindowOnDisc({75, 150, 225});
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* list = window->findChild<QTreeWidget*>("lvTrack");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // The row picked by its time column: F2 still edits the name.
    list->setCurrentItem(list->topLevelItem(1), 2);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 opened no editor";
    EXPECT_EQ(editor->text(), "Track2");
    editor->selectAll();
    QTest::keyClicks(editor, "Intermezzo");
    EXPECT_EQ(editor->text(), "Intermezzo");
    QTest::keyClick(editor, Qt::Key_Return); // the list takes the text when events are next run
    EXPECT_TRUE(WaitFor([&] { return list->topLevelItem(1)->text(0) == "Intermezzo"; }));
    EXPECT_EQ(list->topLevelItem(1)->text(2), "00:02:00");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Track1");
    // Space ticks the selected track, as the help page tells.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
}

TEST_F(DesktopTest, EveryBoxIsNamedByExactlyOneLabelOfItsPage) {
    TfrmMain window(dialogs);
    std::map<QWidget*, int> labelsOf;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            ++labelsOf[label->buddy()];
            // A screen reader finds the label through the box's accessible relations.
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(label->buddy());
            ASSERT_NE(box, nullptr);
            bool named = false;
            for (const auto& [other, relation] : box->relations(QAccessible::Label))
                named = named || other->object() == label;
            EXPECT_TRUE(named) << label->objectName().toStdString();
        } else {
            // Only texts that name no box go without one: the version, the About text, the
            // banner and the unit after the ABR box.
            EXPECT_FALSE(label->text().trimmed().endsWith(':'))
                << label->objectName().toStdString() << " names no box";
        }
    }
    for (QWidget* box : window.findChildren<QWidget*>()) {
        if (!qobject_cast<QComboBox*>(box) && !qobject_cast<QLineEdit*>(box) &&
            !qobject_cast<QAbstractSpinBox*>(box))
            continue;
        if (box->parent() != nullptr && (qobject_cast<QComboBox*>(box->parent()) ||
                                         qobject_cast<QAbstractSpinBox*>(box->parent())))
            continue; // the line edit inside an editable combo box or a spin box
        EXPECT_EQ(labelsOf[box], 1) << box->objectName().toStdString();
    }
}

TEST(HelpPage, FoundBesideTheProgramOrInItsInstallation) {
    test::TempHome home;
    const QString root = home.path();
    QDir().mkpath(root + "/build/bin/help");
    QDir().mkpath(root + "/usr/bin");
    QDir().mkpath(root + "/usr/share/korvala/help");
    QFile(root + "/build/bin/help/index.html").open(QIODevice::WriteOnly);
    QFile(root + "/usr/share/korvala/help/index.html").open(QIODevice::WriteOnly);
    EXPECT_EQ(FindHelpPage(root + "/build/bin"), root + "/build/bin/help/index.html");
    EXPECT_EQ(FindHelpPage(root + "/usr/bin"), root + "/usr/share/korvala/help/index.html");
    EXPECT_EQ(FindHelpPage(root + "/elsewhere"), QString());
}

// The page in the user's language, chosen as the translator is: the user's languages in order
// up to the first English one, with the country dropped when only the language has a page.
TEST(HelpPage, AGermanLocaleGetsTheGermanPage) {
    test::TempHome home;
    const QString root = home.path();
    for (const QString& page :
         {root + "/build/bin/help/index.html", root + "/build/bin/help/de/index.html",
          root + "/usr/share/korvala/help/index.html",
          root + "/usr/share/korvala/help/de/index.html"}) {
        QDir().mkpath(QFileInfo(page).path());
        QFile(page).open(QIODevice::WriteOnly);
    }
    QDir().mkpath(root + "/usr/bin");
    const struct {
        QLocale locale;
        const char* page;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "help/de/index.html"},
        {QLocale(QLocale::German, QLocale::Austria), "help/de/index.html"},
        {QLocale(QLocale::German, QLocale::Switzerland), "help/de/index.html"},
        {QLocale::c(), "help/index.html"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "help/index.html"},
        {QLocale(QLocale::English, QLocale::Germany), "help/index.html"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "help/index.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(FindHelpPage(root + "/build/bin", c.locale), root + "/build/bin/" + c.page);
        EXPECT_EQ(FindHelpPage(root + "/usr/bin", c.locale), root + "/usr/share/korvala/" + c.page);
    }
    // Without a German page the English one is opened.
    QFile::remove(root + "/build/bin/help/de/index.html");
    EXPECT_EQ(FindHelpPage(root + "/build/bin", QLocale(QLocale::German)),
              root + "/build/bin/help/index.html");
}

// The build puts the German page beside the English one, and it covers the same sections.
TEST(HelpPage, TheGermanPageHasEverySectionOfTheEnglishOne) {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString german = FindHelpPage(dir, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(german.endsWith("/help/de/index.html")) << german.toStdString();
    const auto ids = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        QStringList found;
        for (const auto& match :
             QRegularExpression(R"re((?:id|href)="#?([a-z]+)")re").globalMatch(text))
            found << match.captured(1);
        return found;
    };
    const QStringList english = ids(FindHelpPage(dir, QLocale::c()));
    ASSERT_GT(english.size(), 20);
    EXPECT_EQ(ids(german), english);
}

TEST(HelpPage, OpenerFailureIsReportedWithThePathAndNothingOnTheTerminal) {
    struct Case {
        int exitStatus;
        bool reported;
    };
    for (const Case c : {Case{0, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.exitStatus);
        test::TempHome home;
        RecordingDialogs dialogs;
        FakeOpener opener(home.path(), c.exitStatus);
        HelpViewer viewer(dialogs);
        const QString page = home.path() + "/my help/index.html";
        viewer.Open(page);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(opener.argsFile); }));
        QTest::qWait(200); // the exit status arrives after the arguments were written
        QFile args(opener.argsFile);
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        EXPECT_EQ(args.readAll(), page.toUtf8() + "\n");
        if (c.reported) {
            ASSERT_TRUE(WaitFor([&] { return !dialogs.messages.empty(); }));
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Information);
            EXPECT_TRUE(dialogs.messages[0].text.endsWith("\n" + page));
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
}

TEST(HelpPage, NoOpenerAtAllAndNoPageAreReported) {
    test::TempHome home;
    RecordingDialogs dialogs;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", home.path().toUtf8()); // nothing to run here
    {
        HelpViewer viewer(dialogs);
        viewer.Open(home.path() + "/index.html");
        WaitFor([&] { return !dialogs.messages.empty(); });
    }
    qputenv("PATH", oldPath);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(home.path() + "/index.html"));

    HelpViewer viewer(dialogs);
    viewer.Open(QString());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[1].text.contains("not installed"));
}

TEST_F(DesktopTest, HelpButtonOpensTheBuiltPage) {
    FakeOpener opener(home.path(), 0);
    TfrmMain window(dialogs);
    window.findChild<QPushButton*>("btnHelp")->click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(opener.argsFile); }));
    QFile args(opener.argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(args.readAll()).trimmed();
    EXPECT_EQ(page, QDir(QApplication::applicationDirPath()).canonicalPath() + "/help/index.html");
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("virtual-drives"));
}

} // namespace
} // namespace korvala
