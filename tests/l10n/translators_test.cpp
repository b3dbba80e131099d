// The window's texts in the user's language: German captions from the built translation, the
// original texts, every one of them, under C and English locales and where no translation
// exists, and the installed layout found as well as the build tree's.
#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "common/translators.h"
#include "jobs/rip_log.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace korvala {
namespace {

// Every text a widget of `root` shows, in a fixed order, each tagged with where it is.
QStringList Texts(const QWidget& root) {
    QStringList texts{"title: " + root.windowTitle()};
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        const QString at = w->objectName() + " (" + w->metaObject()->className() + ") ";
        if (!w->toolTip().isEmpty())
            texts << at + "tip: " + w->toolTip();
        // The checks below are independent, not an else chain, because one widget can add several
        // entries, such as a tip and a caption. findChildren also reaches Qt's own inner widgets,
        // so the line edit inside a spin box is listed too.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            texts << at + label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            texts << at + button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(w))
            texts << at + group->title();
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            texts << at + edit->text();
        if (const auto* spin = qobject_cast<const QSpinBox*>(w))
            texts << at + spin->prefix() + "|" + spin->suffix() + "|" + spin->specialValueText();
        if (const auto* bar = qobject_cast<const QProgressBar*>(w))
            texts << at + bar->format();
        // Tab captions, combo items and column headings are not widgets that findChildren would
        // return with their text, so they are read by index through their owner.
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << at + "tab: " + tabs->tabText(i);
        if (const auto* box = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << at + "item: " + box->itemText(i);
        if (const auto* tree = qobject_cast<const QTreeWidget*>(w))
            for (int c = 0; c < tree->columnCount(); ++c)
                texts << at + "column: " + tree->headerItem()->text(c);
    }
    return texts;
}

// The texts of `actual` that differ from `expected`, one line each (empty: the same).
std::string Differences(const QStringList& actual, const QStringList& expected) {
    QStringList lines;
    // The loop runs to the longer list, and value() gives an empty string past an end. With 3
    // expected and 2 actual entries, i = 2 yields the expected text, the arrow and nothing after
    // it. Entries carry a tag, so a real one is never empty.
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = actual.value(i), e = expected.value(i);
        if (a != e)
            lines << e + "  ->  " + a;
    }
    return lines.join('\n').toStdString();
}

class TranslatorsTest : public ::testing::Test {
protected:
    // The main window and the progress dialog, as the program builds them at start.
    QStringList WindowTexts() {
        // New windows are built at each call, so the texts are those of the translation installed
        // at that moment. progress is declared after the window it is given and so is destroyed
        // before it.
        TfrmMain window(dialogs);
        TfrmConvert progress(dialogs, &window);
        return Texts(window) + Texts(progress);
    }

    template <typename T> static QString Text(const QWidget& root, const char* name) {
        // findChild matches both the name and the type T, so a widget that changed its class is
        // not found either. The failure is recorded with EXPECT, since ASSERT cannot be used in a
        // function returning a value, and the empty string lets the test go on without a null
        // access.
        const T* widget = root.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget ? widget->text() : QString();
    }

    static QString ProgramDir() { return QCoreApplication::applicationDirPath(); }

    test::TempHome home;
    test::RecordingDialogs dialogs;
    // One object serves the whole test: several tests call Install on it repeatedly and expect the
    // new call to replace the language of the one before.
    UiTranslators translators;
};

TEST_F(TranslatorsTest, CAndEnglishLocalesAndUntranslatedLanguagesKeepEveryText) {
    WindowTexts(); // the first window to close stores the settings' defaults (the e-mail)
    const QStringList original = WindowTexts();
    // Guards the baseline: were it empty or already translated, the comparisons below would prove
    // little.
    ASSERT_TRUE(original.contains("btnExtract (QPushButton) Extract"));
    // Finnish stands for a language without a translation. English in Germany shows that the
    // language, not the country, decides.
    for (const QLocale& locale :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Finnish),
          QLocale(QLocale::English, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(translators.Install(locale, ProgramDir()), "");
        EXPECT_EQ(Differences(WindowTexts(), original), "");
    }
}

TEST_F(TranslatorsTest, GermanLocaleShowsTheGermanCaptions) {
    const QStringList original = WindowTexts();
    ASSERT_EQ(translators.Install(QLocale(QLocale::German, QLocale::Germany), ProgramDir()),
              "de_DE");
    TfrmMain window(dialogs);
    TfrmConvert progress(dialogs, &window);
    const auto* tabs = window.findChild<QTabWidget*>("pcMain");
    ASSERT_NE(tabs, nullptr);
    QStringList tabTexts;
    for (int i = 0; i < tabs->count(); ++i)
        tabTexts << tabs->tabText(i);
    // In a Qt tab caption "&&" stands for a single visible ampersand, and tabText returns it still
    // doubled.
    EXPECT_EQ(tabTexts, QStringList({"Titel auslesen", "Wav zu Mp3", "Kodierung", "CDDB && ID3-Tag",
                                     "Über"}));
    EXPECT_EQ(Text<QPushButton>(window, "btnExtract"), "Auslesen");
    EXPECT_EQ(Text<QPushButton>(window, "btnSelectAll"), "Alle wählen");
    EXPECT_EQ(Text<QCheckBox>(window, "chbSecureReading"), "Sicheres Lesen (2 gleiche Lesungen)");
    EXPECT_EQ(Text<QPushButton>(progress, "btnSkip"), "Überspringen");
    EXPECT_EQ(window.findChild<QTreeWidget*>("lvTrack")->headerItem()->text(0), "Titelname");
    // Values the settings read back and the window's title stay as they are.
    EXPECT_EQ(window.windowTitle(), "Korvala ");
    EXPECT_EQ(Text<QLineEdit>(window, "edtServer"), "gnudb.gnudb.org");
    const QStringList german = Texts(window) + Texts(progress);
    ASSERT_EQ(german.size(), original.size());
    // These values must survive translation, so their entries are counted in both lists: a
    // translated "128kbps" would make the German count lower. The filter is case-sensitive, so the
    // tab "Wav zu Mp3" does not count for "mp3".
    for (const char* value : {"128kbps", "44100Hz", "176000", "mp3"})
        EXPECT_EQ(german.filter(value).size(), original.filter(value).size()) << value;
}

// Under a German translator the job's final message is German, while the rip log, which other
// tools parse, keeps its English lines word for word.
TEST_F(TranslatorsTest, TheRipLogKeepsItsEnglishWhileTheMessageIsGerman) {
    RipLog log;
    log.lookup.status = accuraterip::LookupStatus::NotInDatabase;
    const QString english = FormatRipLog(log);
    ASSERT_TRUE(english.section('\n', 2).contains("AccurateRip: the disc is not in the database"));
    ASSERT_EQ(translators.Install(QLocale(QLocale::German), ProgramDir()), "de_DE");
    EXPECT_EQ(FormatRipLog(log).section('\n', 2), english.section('\n', 2)); // after the date
    EXPECT_EQ(AccurateRipSummary(log), "AccurateRip: the disc is not in the database");
    EXPECT_EQ(AccurateRipSummary(log, SummaryFor::User),
              "AccurateRip: die CD ist nicht in der Datenbank");
}

TEST_F(TranslatorsTest, QtsOwnTextsFollowTheWindowsLanguageWhereTheSystemHasThem) {
    translators.Install(QLocale(QLocale::German), ProgramDir());
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's German translation is not installed (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    translators.Install(QLocale::c(), ProgramDir());
    // translate() returns its source text when no installed translator knows it, so "Cancel" here
    // means that Qt's German texts were taken out again.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST_F(TranslatorsTest, TheInstalledLayoutIsFoundAndAMissingOneLeavesTheTexts) {
    const QString qm = ProgramDir() + "/translations/korvala_de.qm";
    ASSERT_TRUE(QFile::exists(qm)) << "the build puts the translations beside the program";
    const QString prefix = home.path() + "/usr";
    ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
    ASSERT_TRUE(QDir().mkpath(prefix + "/share/korvala/translations"));
    ASSERT_TRUE(QFile::copy(qm, prefix + "/share/korvala/translations/korvala_de.qm"));

    // Given usr/bin as the program's folder, Install has to find the file under usr/share, which
    // is reached by going one level up.
    EXPECT_EQ(translators.Install(QLocale(QLocale::German), prefix + "/bin"), "de_DE");
    EXPECT_EQ(Text<QPushButton>(TfrmMain(dialogs), "btnExtract"), "Auslesen");
    // The home folder itself has no translation in either layout, so this call has to drop the
    // German installed before as well as report that nothing was found.
    EXPECT_EQ(translators.Install(QLocale(QLocale::German), home.path()), "");
    EXPECT_EQ(Text<QPushButton>(TfrmMain(dialogs), "btnExtract"), "Extract");
}

// Run by ctest with LC_ALL, LANGUAGE and KORVALA_LOCALE set, as a user's session sets them; the
// language the window must come up in is in KORVALA_EXPECTED_LANGUAGE (empty: the original
// English).
TEST(UserLocale, TheWindowFollowsTheUsersLocale) {
    // Set but empty is a valid expectation, so the test asks whether the variable is set and not
    // whether it has a value.
    if (!qEnvironmentVariableIsSet("KORVALA_EXPECTED_LANGUAGE"))
        GTEST_SKIP() << "run by ctest under a given locale";
    const QString expected = qEnvironmentVariable("KORVALA_EXPECTED_LANGUAGE");
    test::TempHome home;
    test::RecordingDialogs dialogs;
    UiTranslators translators;
    EXPECT_EQ(translators.Install(UserLocale(), QCoreApplication::applicationDirPath()), expected);
    TfrmMain window(dialogs);
    const auto* extract = window.findChild<QPushButton*>("btnExtract");
    ASSERT_NE(extract, nullptr);
    // Any non-empty expectation is taken to mean German; a further language needs its own caption
    // here.
    EXPECT_EQ(extract->text(), expected.isEmpty() ? "Extract" : "Auslesen");
}

} // namespace
} // namespace korvala
