/*
 * Walks the user's languages in order, loads the first program translation found and adds Qt's own
 * for the same language. The application holds pointers to the two member translators, so they are
 * taken out before each new choice and on destruction.
 */
#include "common/translators.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace korvala {

QLocale UserLocale() {
    const QString chosen = qEnvironmentVariable("KORVALA_LOCALE");
    return chosen.isEmpty() ? QLocale::system() : QLocale(chosen);
}

QStringList PreferredLanguages(const QLocale& locale) {
    QStringList languages;
    if (locale.language() == QLocale::C)
        return languages;
    // "de-DE", "de", "en-US", "fr" gives "de_DE" and "de": the loop ends at the first English
    // entry.
    for (QString name : locale.uiLanguages()) {
        name.replace('-', '_');
        const QString language = name.section('_', 0, 0);
        if (language == "en" || language == "C")
            break;
        languages << name;
    }
    return languages;
}

QStringList TranslationFolders(const QString& programDir) {
    return {programDir + "/translations",
            QDir::cleanPath(programDir + "/../share/korvala/translations")};
}

UiTranslators::~UiTranslators() {
    Remove();
}

void UiTranslators::Remove() {
    if (programInstalled_)
        QCoreApplication::removeTranslator(&program_);
    if (qtInstalled_)
        QCoreApplication::removeTranslator(&qt_);
    // Cleared flags make a repeated call harmless.
    programInstalled_ = qtInstalled_ = false;
}

QString UiTranslators::Install(const QLocale& locale, const QString& programDir) {
    Remove();
    const QStringList folders = TranslationFolders(programDir);
    // Languages are the outer loop, so a preferred language in the second folder beats a later one
    // in the first.
    for (const QString& name : PreferredLanguages(locale)) {
        for (const QString& folder : folders) {
            if (!program_.load("korvala_" + name, folder))
                continue;
            programInstalled_ = QCoreApplication::installTranslator(&program_);
            // Qt's translation is optional: if it fails to load, the program's own stays
            // installed.
            qtInstalled_ =
                qt_.load("qtbase_" + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                QCoreApplication::installTranslator(&qt_);
            return program_.language();
        }
    }
    return {};
}

} // namespace korvala
